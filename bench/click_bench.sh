#!/usr/bin/env bash
# "Start Generating" seen from outside on a real X server: Xvfb with openbox,
# the program as a whole process, the amount typed and the button clicked
# with xdotool; the time from the click to the results window mapped.
# Usage: bench/click_bench.sh [build folder, default build-rel] [runs, default 9] [display, default :18]
# Prints one line per amount: "click <amount> <median ms> <best ms>".
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-9}
display=${3:-:18}

# Set-up of the benchmark itself: an X server, a window manager, xdotool.
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v openbox >/dev/null || need+=(openbox)
command -v xdotool >/dev/null || need+=(xdotool)
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_BUILD_BENCH=OFF
cmake --build "$build" --target quillfen quillfen_namesdb >/dev/null
program=$PWD/$build/bin/quillfen

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY=$display
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# A home of its own: the settings of earlier runs do not come along.
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
mkdir -p "$work/Desktop"
"$program" >/dev/null 2>&1 &
app=$!
pids+=("$app")
main=$(xdotool search --sync --onlyvisible --pid "$app" | head -1)
sleep 0.5

now_ms() { awk -v t="$EPOCHREALTIME" 'BEGIN {printf "%.3f", t * 1000}'; }

# Times one click for an amount; the window ids visible before the click are
# skipped so the results window is the one waited for.
click_once() {
    local amount=$1
    xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
    # The amount box, then the button (window coordinates of the layout).
    xdotool mousemove --window "$main" 267 253 click --repeat 3 1
    xdotool key --clearmodifiers ctrl+a type "$amount"
    xdotool mousemove --window "$main" 268 676
    sleep 0.2
    local start end
    start=$(now_ms)
    xdotool click 1
    local shown="" deadline=$((SECONDS + 20))
    while [ -z "$shown" ]; do
        shown=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$main" || true)
        [ "$SECONDS" -lt "$deadline" ] || { echo "no results window after the click" >&2; exit 1; }
    done
    end=$(now_ms)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f\n", b - a}'
    # Back to the main window (Esc on the results window).
    xdotool windowactivate --sync "$shown" >/dev/null 2>&1 || true
    xdotool key Escape
    deadline=$((SECONDS + 20))
    while xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qvx "$main"; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "the results window stays open" >&2; exit 1; }
        sleep 0.02
    done
    sleep 0.3
}

for amount in 1 1000000; do
    click_once "$amount" >/dev/null # the results window is made on first use
    times=()
    for ((i = 0; i < runs; i++)); do times+=("$(click_once "$amount")"); done
    printf '%s\n' "${times[@]}" | sort -g |
        awk -v n="$amount" '{a[NR]=$1} END {printf "click %s %.1f %.1f\n", n, a[int((NR+1)/2)], a[1]}'
done

#!/usr/bin/env bash
# 20,000,000 unique weighted names to a file, as a whole process: wall time
# and peak resident memory (GNU time), against their targets.
# Usage: bench/unique_bench.sh [build folder, default build-rel] [count, default 20000000]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
count=${2:-20000000}

if [ ! -x /usr/bin/time ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y -qq --no-install-recommends time
fi
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_BUILD_BENCH=OFF
cmake --build "$build" --target quillfen quillfen_namesdb >/dev/null
program=$PWD/$build/bin/quillfen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/time -v "$program" generate --unique --weighted -n "$count" --seed 5 -o "$work/out.txt" \
    2>"$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$work/time.txt")
peak_kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.txt")
lines=$(wc -l <"$work/out.txt")
load=$(cut -d' ' -f1 /proc/loadavg)

printf '\n%-58s %10s\n' "quillfen generate --unique --weighted -n $count" "$lines lines"
printf '%-58s %8.2f s    (target <= 10 s)\n' "wall time" "$wall"
printf '%-58s %7.1f MB   (target <= 128 MB)\n' "peak resident memory" "$(awk -v k="$peak_kb" 'BEGIN {print k / 1024}')"
printf '%-58s %10s\n' "load average (1 min) after the run" "$load"

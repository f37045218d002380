#!/usr/bin/env bash
# A million names through the windows, side by side with the limit: a minimal
# C++ program (bench/limit.cpp, built here) that reads the two built-in lists
# from names.db, draws a million uniform pairs and writes one buffer. Every
# figure comes from the same run; ratios are against the limit where the
# row compares with it.
# Usage: bench/speed_bench.sh [build folder, default build-rel] [runs, default 9] [display, default :18]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-9}
display=${3:-:18}

[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target quillfen quillfen_namesdb bench_generate bench_save bench_import bench_refill >/dev/null
db=$build/bin/names.db

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -o "$work/limit" bench/limit.cpp -lsqlite3
g++ -O2 -std=c++20 -o "$work/xlsx_floor" bench/xlsx_floor.cpp -lxlsxwriter

median() { sort -g | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The limit, as a whole process and its draw loop alone.
whole=()
draw=()
for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    d=$("$work/limit" "$db" "$work/limit.txt" 1000000 draw | awk '{print $2}')
    end=$EPOCHREALTIME
    whole+=("$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) * 1000}')")
    draw+=("$d")
done
limit_whole=$(printf '%s\n' "${whole[@]}" | median)
limit_draw=$(printf '%s\n' "${draw[@]}" | median)
# libxlsxwriter alone, the limit's million names into a two-cell workbook.
floor=()
for ((i = 0; i < 3; i++)); do
    floor+=("$("$work/xlsx_floor" "$work/limit.txt" "$work/floor.xlsx" "${TMPDIR:-/tmp}" | awk '{print $2}')")
done
book_floor=$(printf '%s\n' "${floor[@]}" | median)

# In-process figures, on the offscreen platform.
(cd "$build/bench" && ./bench_generate) >"$work/generate.txt"
(cd "$build/bench" && ./bench_save) >"$work/save.txt"
(cd "$build/bench" && ./bench_import) >"$work/import.txt"
(cd "$build/bench" && ./bench_refill) >"$work/refill.txt"
# The same refill held to one processor: what the second thread buys.
(cd "$build/bench" && taskset -c 0 ./bench_refill) >"$work/refill1.txt"
field() { grep -F "$2" "$1" | head -1 | sed -E 's/.*median +([0-9.]+) ms.*/\1/'; }
click=$(field "$work/generate.txt" "click to results window shown")
loop=$(field "$work/generate.txt" "bare generation loop")
memory=$(grep -F "process growth" "$work/generate.txt" | sed -E 's/.*: ([0-9.]+) MiB.*/\1/')
text=$(field "$work/save.txt" "to results.txt")
book=$(field "$work/save.txt" "two-cell workbook")
book_inside=$(field "$work/save.txt" "libxlsxwriter alone in this process")
import=$(field "$work/import.txt" "import of a 1,000,000-line file")
refill=$(field "$work/refill.txt" "refill of a 1,000,000-name user list")
refill_one=$(field "$work/refill1.txt" "refill of a 1,000,000-name user list")
refill_floor=$(field "$work/refill.txt" "floor: the same refill")
refill_phases=$(grep -F "floor: the same refill" "$work/refill.txt" | sed -E 's/.*\((.*)\)/\1/')

# From outside, on an X server.
bench/click_bench.sh "$build" "$runs" "$display" >"$work/click.txt"
outside_one=$(awk '$2 == 1 {print $3}' "$work/click.txt")
outside=$(awk '$2 == 1000000 {print $3}' "$work/click.txt")
bench/startup.sh "$build" "$runs" "$display" >"$work/startup.txt"
startup=$(grep -F "process start to main window mapped" "$work/startup.txt" | sed -E 's/.*median ([0-9.]+) ms.*/\1/')

row() { printf '%-56s %10s %10s %10s   %s\n' "$@"; }
# A row with a target: the figure, its ratio to the limit, and whether it is met.
met() { awk -v v="$1" -v t="$2" 'BEGIN {print (v + 0 <= t + 0) ? "met" : "NOT met"}'; }
target() { row "$1" "$2" "$(ratio "$2" "$3")" "$(met "$2" "$4")" "<= $4 ms"; }
printf '\n1,000,000 names (medians of %s runs; ratio = row / limit, the whole process unless said)\n' "$runs"
row "" "ms" "ratio" "" "target"
row "limit: whole process" "$limit_whole" "1.00" "" ""
row "limit: draw loop" "$limit_draw" "" "" ""
target "click -> results window shown, offscreen, in-process" "$click" "$limit_whole" 60
target "click -> results window mapped, Xvfb + openbox" "$outside" "$limit_whole" 250
row "  (the same for 1 name)" "$outside_one" "" "" ""
loop_ratio=$(ratio "$loop" "$limit_draw")
row "bare generation loop (ratio to the limit's draw loop)" "$loop" "$loop_ratio" "$(met "$loop_ratio" 1.5)" "<= 1.5x"
target "save results.txt (atomic replace, synced)" "$text" "$limit_whole" 30
target "import of a 1,000,000-line file" "$import" "$limit_whole" 800
target "refill of a 1,000,000-name user list" "$refill" "$limit_whole" 500
row "  the same on one core (taskset -c 0; two / one)" "$refill_one" "$(ratio "$refill" "$refill_one")" "" ""
row "  floor: SQLite + ICU alone, one core (refill / it)" "$refill_floor" "$(ratio "$refill" "$refill_floor")" "" ""
row "    ($refill_phases)" "" "" "" ""
target "process start to main window mapped (built-in lists)" "$startup" "$limit_whole" 250
target "two-cell workbook" "$book" "$limit_whole" 3000
row "  libxlsxwriter alone, own process (workbook / it)" "$book_floor" "$(ratio "$book" "$book_floor")" "" ""
row "  libxlsxwriter alone, program's process (workbook / it)" "$book_inside" "$(ratio "$book" "$book_inside")" "" ""
load=$(cut -d' ' -f1 /proc/loadavg)
row "memory held for the results (MiB)" "$memory" "" "$(met "$memory" 24)" "<= 24 MiB"
printf 'load average at the end: %s\n' "$load"
if awk -v a="$load" 'BEGIN {exit !(a > 1)}'; then
    printf 'WARNING: load average above 1: run again on a quiet machine\n'
fi

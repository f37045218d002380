#!/usr/bin/env bash
# The command line from outside, as whole processes, side by side in one run:
#   - 1,000,000 names against a minimal C++ program (built here) that reads
#     the same two lists from names.db, draws the same way and writes one
#     buffer, and against shuf -r on the same lists joined by paste;
#   - 100,000,000 names to a file: peak resident memory;
#   - --unique against the plain run;
#   - --weighted (Census figures) against the plain run, and one name of the
#     0.000 tail counted in 100,000,000 weighted last names.
# Usage: bench/cli_bench.sh [build folder, default build-rel] [runs, default 9]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-9}

# Set-up of the benchmark itself: GNU time for the peak memory.
if [ ! -x /usr/bin/time ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y -qq --no-install-recommends time
fi
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_BUILD_BENCH=OFF
cmake --build "$build" --target quillfen quillfen_namesdb >/dev/null
program=$PWD/$build/bin/quillfen
db=$PWD/$build/bin/names.db

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The limit: no framework, the same selects, proper case, byte order, the
# same xoshiro256** draw, one buffer, one write.
g++ -O2 -std=c++20 -o "$work/limit" bench/limit.cpp -lsqlite3

"$program" list --first >"$work/first.txt"
"$program" list --last >"$work/last.txt"

# Median wall time in milliseconds of a command line, over $runs runs.
median_ms() {
    local times=()
    for ((i = 0; i < runs; i++)); do
        local start=$EPOCHREALTIME
        eval "$1" >/dev/null
        local end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) * 1000}')")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]}'
}

# Median wall times of two command lines run in turn, so that a busy machine
# slows both alike: "msA msB".
paired_ms() {
    local a=() b=()
    for ((i = 0; i < runs; i++)); do
        local start=$EPOCHREALTIME
        eval "$1" >/dev/null
        local mid=$EPOCHREALTIME
        eval "$2" >/dev/null
        local end=$EPOCHREALTIME
        a+=("$(awk -v x="$start" -v y="$mid" 'BEGIN {printf "%.3f", (y - x) * 1000}')")
        b+=("$(awk -v x="$mid" -v y="$end" 'BEGIN {printf "%.3f", (y - x) * 1000}')")
    done
    local ma mb
    ma=$(printf '%s\n' "${a[@]}" | sort -g | awk '{v[NR]=$1} END {printf "%.1f", v[int((NR+1)/2)]}')
    mb=$(printf '%s\n' "${b[@]}" | sort -g | awk '{v[NR]=$1} END {printf "%.1f", v[int((NR+1)/2)]}')
    echo "$ma $mb"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

cd "$work"
limit=$(median_ms "./limit '$db' limit.txt 1000000")
plain=$(median_ms "'$program' generate -n 1000000 --seed 7 -o out.txt")
shuf=$(median_ms "paste -d ' ' <(shuf -r -n 1000000 first.txt) <(shuf -r -n 1000000 last.txt) >shuf.txt")
unique=$(median_ms "'$program' generate -n 1000000 --seed 7 --unique -o unique.txt")
read -r plain_paired weighted < <(paired_ms "'$program' generate -n 1000000 --seed 7 -o out.txt" \
    "'$program' generate -n 1000000 --seed 7 --weighted -o weighted.txt")

# Both draw the same way from the same byte-ordered lists: the same names.
if cmp -s limit.txt out.txt; then same=yes; else same=NO; fi

peak_kb=$(/usr/bin/time -v "$program" generate -n 100000000 --seed 7 -o big.txt 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
big_lines=$(wc -l <big.txt)
rm -f big.txt
# Aalderink is the last of the 69,960 names rounded to 0.000: 10.893 % over
# them all, about 172 in 100,000,000.
tail_name=$("$program" generate -n 100000000 --seed 7 --weighted --part last | grep -c '^Aalderink$' || true)

printf '\n%-58s %10s\n' "1,000,000 names, whole process (median of $runs)" "ms"
printf '%-58s %10s\n' "minimal C++ program (same lists, same draw, one write)" "$limit"
printf '%-58s %10s\n' "quillfen generate -n 1000000 -o out.txt" "$plain"
printf '%-58s %10s\n' "shuf -r -n 1000000 (both lists) | paste" "$shuf"
printf '%-58s %10s\n' "quillfen generate -n 1000000 --unique -o out.txt" "$unique"
printf '%-58s %10s\n' "quillfen generate -n 1000000 --weighted (plain in turn)" "$weighted"
printf '%-58s %10s\n' "same names from both (seed 7)" "$same"
printf '\n%-58s %10s   (target <= 1.5)\n' "quillfen / minimal program" "$(ratio "$plain" "$limit")"
printf '%-58s %10s   (target < 1)\n' "quillfen / shuf + paste" "$(ratio "$plain" "$shuf")"
printf '%-58s %10s   (target <= 2)\n' "--unique / plain" "$(ratio "$unique" "$plain")"
printf '%-58s %10s   (target <= 1.2; plain run in turn: %s ms)\n' "--weighted / plain" \
    "$(ratio "$weighted" "$plain_paired")" "$plain_paired"
printf '%-58s %10s   (expected about 172)\n' "Aalderink in 100,000,000 weighted last names" "$tail_name"
printf '%-58s %7.1f MB   (target < 64 MB; %s lines)\n' "100,000,000 names to a file: peak resident memory" \
    "$(awk -v k="$peak_kb" 'BEGIN {print k / 1024}')" "$big_lines"

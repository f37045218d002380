#!/usr/bin/env bash
# The command line from outside, as whole processes, side by side in one run:
#   - 1,000,000 names, plain and --weighted, against a minimal C++ program
#     (built here) that reads the same two lists from names.db, draws the same
#     way and writes one buffer: paired alternating runs (A B A B ...), the
#     median of the per-pair ratios and their spread; and against shuf -r on
#     the same lists joined by paste;
#   - --locale de against the plain run, paired the same way;
#   - 100,000,000 names to a file: peak resident memory;
#   - --unique against the plain run;
#   - 20,000,000 unique weighted names: time and peak memory;
#   - one name of the 0.000 tail counted in 100,000,000 weighted last names.
# Ratios only mean something on a quiet machine: a loaded one slows the short
# minimal program most and flatters the slower one. The script warns when the
# load average is above 1.
# Usage: bench/cli_bench.sh [build folder, default build-rel] [pairs, default 11]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-11}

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

# Two command lines run in turn, A B A B ..., so that a drifting machine slows
# both alike: "medianA medianB ratio-median ratio-min ratio-max", the ratios
# A/B taken pair by pair.
paired() {
    local a=() b=() r=()
    eval "$1" >/dev/null
    eval "$2" >/dev/null
    for ((i = 0; i < runs; i++)); do
        local start=$EPOCHREALTIME
        eval "$1" >/dev/null
        local mid=$EPOCHREALTIME
        eval "$2" >/dev/null
        local end=$EPOCHREALTIME
        local x y
        x=$(awk -v s="$start" -v e="$mid" 'BEGIN {printf "%.3f", (e - s) * 1000}')
        y=$(awk -v s="$mid" -v e="$end" 'BEGIN {printf "%.3f", (e - s) * 1000}')
        a+=("$x")
        b+=("$y")
        r+=("$(awk -v x="$x" -v y="$y" 'BEGIN {printf "%.4f", x / y}')")
    done
    local med='{v[NR]=$1} END {printf "%.1f", v[int((NR+1)/2)]}'
    printf '%s %s %s %s\n' "$(printf '%s\n' "${a[@]}" | sort -g | awk "$med")" \
        "$(printf '%s\n' "${b[@]}" | sort -g | awk "$med")" \
        "$(printf '%s\n' "${r[@]}" | sort -g | awk '{v[NR]=$1} END {printf "%.2f", v[int((NR+1)/2)]}')" \
        "$(printf '%s\n' "${r[@]}" | sort -g | awk 'NR == 1 {lo=$1} {hi=$1} END {printf "%.2f-%.2f", lo, hi}')"
}

load() { cut -d' ' -f1 /proc/loadavg; }
met() { awk -v v="$1" -v t="$2" 'BEGIN {print (v + 0 <= t + 0) ? "met" : "NOT met"}'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

cd "$work"
load_before=$(load)
read -r plain limit plain_ratio plain_spread < <(paired "'$program' generate -n 1000000 --seed 7 -o out.txt" \
    "./limit '$db' limit.txt 1000000")
read -r weighted limit_w weighted_ratio weighted_spread < <(paired \
    "'$program' generate -n 1000000 --seed 7 --weighted -o weighted.txt" "./limit '$db' limit.txt 1000000")
read -r locale plain_l locale_ratio locale_spread < <(paired \
    "'$program' generate -n 1000000 --seed 7 --locale de -o locale.txt" \
    "'$program' generate -n 1000000 --seed 7 -o out.txt")
load_after=$(load)
shuf=$(median_ms "paste -d ' ' <(shuf -r -n 1000000 first.txt) <(shuf -r -n 1000000 last.txt) >shuf.txt")
unique=$(median_ms "'$program' generate -n 1000000 --seed 7 --unique -o unique.txt")

# Both draw the same way from the same byte-ordered lists: the same names.
if cmp -s limit.txt out.txt; then same=yes; else same=NO; fi

peak_kb=$(/usr/bin/time -v "$program" generate -n 100000000 --seed 7 -o big.txt 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
big_lines=$(wc -l <big.txt)
rm -f big.txt
# Aalderink is the last of the 69,960 names rounded to 0.000: 10.893 % over
# them all, about 172 in 100,000,000.
tail_name=$("$program" generate -n 100000000 --seed 7 --weighted --part last | grep -c '^Aalderink$' || true)

uw_start=$EPOCHREALTIME
uw_kb=$(/usr/bin/time -v "$program" generate -n 20000000 --seed 7 --unique --weighted -o uw.txt 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
uw_end=$EPOCHREALTIME
uw_s=$(awk -v s="$uw_start" -v e="$uw_end" 'BEGIN {printf "%.1f", e - s}')
uw_mb=$(awk -v k="$uw_kb" 'BEGIN {printf "%.1f", k / 1024}')
uw_lines=$(wc -l <uw.txt)
rm -f uw.txt

row() { printf '%-52s %9s %9s %7s %11s %8s   %s\n' "$@"; }
printf '\n1,000,000 names, whole process: %s pairs run in turn (A B A B ...), medians\n' "$runs"
row "" "ms" "floor ms" "ratio" "spread" "" "target"
row "quillfen generate -n 1000000 -o out.txt" "$plain" "$limit" "$plain_ratio" "$plain_spread" \
    "$(met "$plain_ratio" 1.5)" "<= 1.5x the minimal program"
row "quillfen generate -n 1000000 --weighted" "$weighted" "$limit_w" "$weighted_ratio" "$weighted_spread" \
    "$(met "$weighted_ratio" 1.5)" "<= 1.5x the minimal program"
row "quillfen generate -n 1000000 --locale de" "$locale" "$plain_l" "$locale_ratio" "$locale_spread" \
    "$(met "$locale_ratio" 1.2)" "<= 1.2x the plain run"
printf '(floor: the minimal C++ program, same lists, same draw, one write, or for --locale the\n'
printf ' plain run; ratio: median of the per-pair ratios, spread: their lowest and highest;\n'
printf ' load average %s before, %s after)\n' \
    "$load_before" "$load_after"
if awk -v a="$load_before" -v b="$load_after" 'BEGIN {exit !(a > 1 || b > 1)}'; then
    printf 'WARNING: load average above 1: these ratios flatter the slower program; run again on a quiet machine\n'
fi

printf '\n%-58s %10s\n' "other runs (median of $runs)" "ms"
printf '%-58s %10s\n' "shuf -r -n 1000000 (both lists) | paste" "$shuf"
printf '%-58s %10s\n' "quillfen generate -n 1000000 --unique -o out.txt" "$unique"
printf '%-58s %10s\n' "same names from quillfen and the minimal program (seed 7)" "$same"
printf '\n%-58s %10s   (target < 1)\n' "quillfen / shuf + paste" "$(ratio "$plain" "$shuf")"
printf '%-58s %10s   (target <= 2)\n' "--unique / plain" "$(ratio "$unique" "$plain")"
printf '%-58s %10s   (expected about 172)\n' "Aalderink in 100,000,000 weighted last names" "$tail_name"
printf '%-58s %7.1f MB   (target < 64 MB; %s lines)\n' "100,000,000 names to a file: peak resident memory" \
    "$(awk -v k="$peak_kb" 'BEGIN {print k / 1024}')" "$big_lines"
printf '%-58s %8s s   %s (target <= 10 s; %s lines)\n' "--unique --weighted -n 20000000: whole process" "$uw_s" \
    "$(met "$uw_s" 10)" "$uw_lines"
printf '%-58s %7s MB   %s (target <= 128 MB)\n' "--unique --weighted -n 20000000: peak resident memory" "$uw_mb" \
    "$(met "$uw_mb" 128)"

#!/usr/bin/env bash
# The core's speed of two builds measured alternately in one run, so that the
# machine's load falls on both alike: BM_Ticks (live ticks per second) and
# BM_Catchup8h (the 8-hour catch-up) of each sim_bench in turn, ROUNDS times,
# then the median of each and the ratios. Build the older commit's sim_bench
# first (for example in a second worktree) and copy it aside.
#
#   bash bench/compare_core.sh OLD/sim_bench NEW/sim_bench [ROUNDS]
set -euo pipefail
old="$1"
new="$2"
rounds="${3:-5}"
declare -a old_ticks old_catch new_ticks new_catch
measure() {  # prints "ticks_per_second catch_up_ms"
  local t c
  t=$("$1" --benchmark_filter='BM_Ticks$' --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_Ticks"/ { print $7 }')
  c=$("$1" --benchmark_filter='BM_Catchup8h' --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_Catchup8h/ { print ($5 == "ms") ? $4 : $4 / 1e6 }')
  echo "$t $c"
}
for ((r = 0; r < rounds; r++)); do
  read -r t c < <(measure "$old"); old_ticks+=("$t"); old_catch+=("$c")
  read -r t c < <(measure "$new"); new_ticks+=("$t"); new_catch+=("$c")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ot=$(median "${old_ticks[@]}"); nt=$(median "${new_ticks[@]}")
oc=$(median "${old_catch[@]}"); nc=$(median "${new_catch[@]}")
awk -v ot="$ot" -v nt="$nt" -v oc="$oc" -v nc="$nc" -v r="$rounds" 'BEGIN {
  printf "live ticks/s   old %.0f  new %.0f  ratio %.2f (median of %d)\n", ot, nt, nt / ot, r
  printf "8-h catch-up   old %.1f ms  new %.1f ms  ratio %.2f\n", oc, nc, nc / oc }'

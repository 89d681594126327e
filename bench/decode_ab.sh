#!/usr/bin/env bash
# decode_ab.sh: two builds of decode_bench compared case by case, run in turn (A, B, A, B...)
# so that both see the same load; prints each case's median time over the rounds and the
# decode's result in each build.
#
#   bench/decode_ab.sh OLD/bench/decode_bench NEW/bench/decode_bench [ROUNDS] [FILTER]
#
# The cases are those of B (the second binary) that match FILTER (a regular expression, as
# --benchmark_filter takes it); ROUNDS is 3 unless given.
set -euo pipefail
if [ "$#" -lt 2 ]; then
  echo "usage: $0 A/decode_bench B/decode_bench [ROUNDS] [FILTER]" >&2
  exit 2
fi
a=$1
b=$2
rounds=${3:-3}
filter=${4:-.}

# One decode of case $2 by binary $1: "milliseconds result".
run_case() {
  local pattern
  pattern=$(printf '%s' "$2" | sed 's/[]^$.*+?(){}|[\\]/\\&/g')
  "$1" --benchmark_filter="^${pattern}/" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 != "" { gsub(/"/, "", $8); printf "%.1f %s\n", $3, $8; exit }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-40s %12s  %-14s %12s  %-14s\n' case "A (ms)" "A result" "B (ms)" "B result"
"$b" --benchmark_list_tests --benchmark_filter="$filter" | sed 's|/iterations:.*||' | awk '!seen[$0]++' |
  while read -r name; do
    times_a=() times_b=() result_a=- result_b=-
    for _ in $(seq "$rounds"); do
      read -r t r <<<"$(run_case "$a" "$name")" || true
      [ -n "${t:-}" ] && times_a+=("$t") && result_a=$r
      read -r t r <<<"$(run_case "$b" "$name")" || true
      [ -n "${t:-}" ] && times_b+=("$t") && result_b=$r
      t=
    done
    ma=-
    mb=-
    [ "${#times_a[@]}" -gt 0 ] && ma=$(printf '%s\n' "${times_a[@]}" | median)
    [ "${#times_b[@]}" -gt 0 ] && mb=$(printf '%s\n' "${times_b[@]}" | median)
    printf '%-40s %12s  %-14s %12s  %-14s\n' "$name" "$ma" "$result_a" "$mb" "$result_b"
  done

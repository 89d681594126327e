#!/usr/bin/env bash
# startup.sh: the whole program from its start to its first presented frame, on a virtual
# display, and its peak memory; for reference, llvmpipe's time to its first headless frame.
#
# Usage: bench/startup.sh [BUILD_DIR]     (or BUILD_DIR=... bench/startup.sh; default: build)
#        RUNS=30 WARMUP=5 bench/startup.sh build-perf
#
# What it does:
#   - starts Xvfb on a free display (stopped again on exit), with -noreset as a desktop's
#     server is: without it Xvfb resets when its last client leaves, and every run would also
#     time the server's re-initialisation (its keymap compile), about 50 ms;
#   - runs `VCL_EXIT_AFTER_FIRST_PAINT=1 BUILD_DIR/app/demo` in assets/ (the program reads j.bmp
#     from its current folder) under hyperfine, WARMUP warm-up runs then RUNS timed runs, and
#     prints the median: the program ends right after the main form's first OnPaint, which has
#     presented the frame, so each run is start -> first presented frame -> exit;
#   - runs it MEMRUNS times under /usr/bin/time -v and prints the median (and largest) "Maximum
#     resident set size", and of the same runs the minor page faults: the pages the start
#     first touches (ones made present in one madvise count too), microseconds each on a
#     virtual machine;
#   - runs BUILD_DIR/bench/startup_timeline over TIMELINE_RUNS more starts (default 30): the
#     program's own steps (VCL_STARTUP_TIMELINE=1), medians since its start. Its "first paint:
#     end" is the start to the first presented frame proper; hyperfine's time also holds the
#     program's end (its finalisation and the process's exit, about 5 ms). The table goes to
#     standard output in Markdown;
#   - the same for BUILD_DIR/bench/llvmpipe_first_frame (an OSMesa context, one demo frame
#     read back), when it was built with OSMesa.
# Needs the Debian packages hyperfine, time, xvfb and jq (installed by scripts/deps.sh when
# missing).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-${BUILD_DIR:-build}}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs="${RUNS:-30}"
warmup="${WARMUP:-5}"
memruns="${MEMRUNS:-9}"
timeline_runs="${TIMELINE_RUNS:-30}"

demo="$build/app/demo"
peer="$build/bench/llvmpipe_first_frame"
timeline="$build/bench/startup_timeline"
if [ ! -x "$demo" ]; then
  echo "startup.sh: $demo not found; build it first: cmake --build $build --target demo" >&2
  exit 1
fi

"$root/scripts/deps.sh" hyperfine time xvfb jq

# shellcheck source=common/xvfb.sh
. "$here/common/xvfb.sh"
tmp="$(mktemp -d)"
cleanup() {
  stop_xvfb
  rm -rf "$tmp"
}
trap cleanup EXIT
start_xvfb startup.sh
export VCL_EXIT_AFTER_FIRST_PAINT=1

cd "$root/assets"
if ! "$demo"; then echo "startup.sh: $demo failed on the virtual display" >&2; exit 1; fi

# median and largest of the integers on standard input
median_max() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "- -"; exit }
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[NR] }'; }

mb() { awk -v k="$1" 'BEGIN { print k / 1024 }'; }

# time_it NAME COMMAND: hyperfine, then the median in milliseconds.
time_it() {
  local name="$1"; shift
  hyperfine -N --warmup "$warmup" --runs "$runs" --export-json "$tmp/$name.json" "$*" >&2
  jq -r '.results[0] | "\(.median * 1000) \(.min * 1000) \(.max * 1000)"' "$tmp/$name.json"
}

# peak_kb COMMAND: "median largest" maximum resident set size over memruns runs, in kB; the
# page faults of the same runs go to $tmp/faults, one run a line.
peak_kb() {
  : >"$tmp/faults"
  for _ in $(seq "$memruns"); do
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: -v faults="$tmp/faults" '
      /Maximum resident set size/ { print $2 + 0 }
      /Minor \(reclaiming a frame\) page faults/ { print $2 + 0 >>faults }'
  done | median_max
}

read -r demo_ms demo_min demo_max < <(time_it demo "$demo")
read -r demo_kb demo_kb_max < <(peak_kb "$demo")
# Page faults: unlike times they hardly move with the machine's load, so a cut that touches
# less memory shows here even on a busy machine.
read -r demo_faults demo_faults_max < <(median_max <"$tmp/faults")

timeline_table=""
first_frame_ms=""
if [ -x "$timeline" ]; then
  timeline_table="$("$timeline" --runs "$timeline_runs" --markdown "$demo")"
  first_frame_ms="$(awk -F'|' '$2 ~ /first paint: end/ { gsub(/ /, "", $3); print $3 }' <<<"$timeline_table")"
fi

peer_line="llvmpipe first frame: not built with OSMesa (libosmesa6-dev), skipped"
if [ -x "$peer" ] && "$peer" 2>/dev/null; then
  read -r peer_ms peer_min peer_max < <(time_it llvmpipe_first_frame "$peer")
  read -r peer_kb peer_kb_max < <(peak_kb "$peer")
  peer_line=$(printf 'llvmpipe first frame (headless, %s threads): median %.2f ms (min %.2f, max %.2f); peak RSS median %.1f MB (max %.1f MB)' \
    "${LP_NUM_THREADS:-default}" "$peer_ms" "$peer_min" "$peer_max" \
    "$(mb "$peer_kb")" "$(mb "$peer_kb_max")")
fi

echo
echo "--- start-up ($(date -u +%Y-%m-%d), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')) ---"
printf 'demo, start to its end after the first presented frame (hyperfine, Xvfb, %s runs): median %.2f ms (min %.2f, max %.2f)\n' \
  "$runs" "$demo_ms" "$demo_min" "$demo_max"
if [ -n "$first_frame_ms" ]; then
  printf 'demo, start to first presented frame (startup_timeline, %s runs): median %s ms\n' "$timeline_runs" "$first_frame_ms"
fi
printf 'demo, peak resident memory (%s runs): median %.1f MB (max %.1f MB)\n' \
  "$memruns" "$(mb "$demo_kb")" "$(mb "$demo_kb_max")"
printf 'demo, minor page faults per start (%s runs): median %s (max %s)\n' "$memruns" "$demo_faults" "$demo_faults_max"
echo "$peer_line"
if [ -n "$timeline_table" ]; then
  echo
  echo "demo, start-up timeline (startup_timeline, medians of $timeline_runs runs, ms since the program was started):"
  echo "$timeline_table"
fi

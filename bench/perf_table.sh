#!/usr/bin/env bash
# perf_table.sh: one run of every performance figure, printed as the Markdown table of README.md's
# "Performance" section and bench/README.md, with the machine and its load.
#
# Usage: bench/perf_table.sh [BUILD_DIR]     (or BUILD_DIR=...; default: build)
#
# Runs, in this order: frame_bench (every target but the pinned one), frame_bench again with
# FRAME_BENCH_PIN_CPUS=2 and --benchmark_filter=DemoFrame/870 (the pinned target), then
# bench/startup.sh (start-up and memory). The full outputs are kept in OUT_DIR (default: a new
# folder under /tmp, printed); the table goes to standard output. About six minutes.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-${BUILD_DIR:-build}}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
out="${OUT_DIR:-$(mktemp -d /tmp/perf_table.XXXXXX)}"
mkdir -p "$out"
for exe in bench/frame_bench bench/startup_timeline app/demo; do
  if [ ! -x "$build/$exe" ]; then
    echo "perf_table.sh: $build/$exe not found; build it first (cmake --build $build)" >&2
    exit 1
  fi
done

load() { cut -d' ' -f1-3 /proc/loadavg; }
model="$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
cpus="$(nproc)"
load_before="$(load)"
date="$(date -u +%Y-%m-%d)"

echo "perf_table.sh: frame_bench ..." >&2
"$build/bench/frame_bench" >"$out/frame_bench.txt" 2>&1
echo "perf_table.sh: frame_bench pinned to 2 CPUs ..." >&2
FRAME_BENCH_PIN_CPUS=2 "$build/bench/frame_bench" --benchmark_filter='DemoFrame/870' >"$out/frame_bench_pinned.txt" 2>&1
echo "perf_table.sh: startup.sh ..." >&2
"$here/startup.sh" "$build" >"$out/startup.txt" 2>"$out/startup.err"
load_after="$(load)"

# target "<text of a frame_bench target line>": its figure, target and verdict as table cells.
target() {
  awk -v what="$1" 'index($0, what) == 3 {
      line = substr($0, 3 + length(what));
      n = split(line, f, " ");
      if (f[1] == "-") { print "not measured | " f[3] " " f[4] " | -"; exit }
      print f[1] " | " f[3] " " f[4] " | " f[5]; exit }' "$2"
}
# figure "<text>" FILE: the rest of the first line that starts with it.
figure() { grep -m1 -F "$1" "$2" | sed "s/^.*$1//"; }

frame="$out/frame_bench.txt"
pinned="$out/frame_bench_pinned.txt"
startup="$out/startup.txt"
peer="$(figure 'peer: ' "$frame")"
floor_line="$(grep -m1 '^demo frame  870x640   ours' "$frame" || true)"
first_ms="$(sed -n 's/^demo, start to first presented frame (startup_timeline, [0-9]* runs): median \([0-9.]*\) ms.*/\1/p' "$startup")"
end_ms="$(sed -n 's/^demo, start to its end after the first presented frame .*median \([0-9.]*\) ms.*/\1/p' "$startup")"
rss="$(sed -n 's/^demo, peak resident memory ([0-9]* runs): median \([0-9.]*\) MB.*/\1/p' "$startup")"
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { if (v == "") print "-"; else print (v + 0 <= t + 0) ? "MET" : "MISSED" }'; }

echo "$date, $model, $cpus CPUs; load average (1, 5, 15 min) $load_before before, $load_after after."
echo "Peer: $peer. Outputs: $out."
echo
echo "| measure | figure | target | |"
echo "| --- | ---: | ---: | --- |"
echo "| demo frame 870 x 640 / single-threaded floor | $(target 'demo frame 870x640 / single-threaded floor' "$frame") |"
echo "| demo frame 870 x 640 / llvmpipe render-only, all threads | $(target 'demo frame 870x640 / llvmpipe render-only, all threads' "$frame") |"
echo "| demo frame 1920 x 1080 / llvmpipe | $(target 'demo frame 1920x1080 / llvmpipe' "$frame") |"
echo "| demo frame 3840 x 2160 / llvmpipe | $(target 'demo frame 3840x2160 / llvmpipe' "$frame") |"
echo "| one more 8 x 8 quad / llvmpipe per draw | $(target 'one more 8x8 quad / llvmpipe per draw (4096 -> 65536)' "$frame") |"
echo "| one more 32 x 32 quad / llvmpipe per draw | $(target 'one more 32x32 quad / llvmpipe per draw (4096 -> 65536)' "$frame") |"
echo "| pinned to 2 CPUs: demo frame / llvmpipe pinned | $(target 'pinned to 2 CPUs: demo frame / llvmpipe pinned' "$pinned") |"
echo "| time in 8 px quads: slope 4096->65536 / 256->4096 | $(target 'time linear in 8px quads: slope 4096->65536 / 256->4096' "$frame") |"
echo "| time in 32 px quads: slope 4096->65536 / 256->4096 | $(target 'time linear in 32px quads: slope 4096->65536 / 256->4096' "$frame") |"
echo "| start to first presented frame (ms) | ${first_ms:--} | <= 30 | $(verdict "$first_ms" 30) |"
echo "| start to the end after it, hyperfine (ms) | ${end_ms:--} | | |"
echo "| peak memory of the program (MB) | ${rss:--} | < 40 | $(verdict "$rss" 39.999) |"
echo
echo "Times behind the ratios (medians):"
echo
echo '```'
[ -n "$floor_line" ] && echo "$floor_line"
grep -E '^demo frame (1920|3840)|^demo frame  870x640   ours .*llvmpipe|^one more|^floor, |^  [A-Z][a-zA-Z]+ +[a-z]|^  in a row' "$frame" || true
grep -E '^demo frame  870x640 .*llvmpipe' "$pinned" | sed 's/^/pinned: /' || true
grep -E '^demo, |^llvmpipe first frame' "$startup" | grep -v 'timeline (' || true
echo '```'

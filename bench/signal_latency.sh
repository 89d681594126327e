#!/usr/bin/env bash
# signal_latency.sh: SIGTERM to the end of the program, at random moments of its life, on a
# virtual display: percentiles over RUNS runs (default 50).
#
# Usage: bench/signal_latency.sh [BUILD_DIR]     (default: build)
#        RUNS=200 SEED=1 bench/signal_latency.sh build
#
# Starts Xvfb on a free display (stopped again on exit; common/xvfb.sh) and runs BUILD_DIR/bench/signal_latency on it: half the runs with assets/j.bmp, half with a
# picture that takes a good part of a second to load, each sent SIGTERM at a moment drawn at
# random from its start to well after its first frame (bench/signal_latency.cpp says how).
# Needs xvfb (installed by scripts/deps.sh when missing).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-${BUILD_DIR:-build}}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs="${RUNS:-50}"

demo="$build/app/demo"
tool="$build/bench/signal_latency"
for f in "$demo" "$tool"; do
  if [ ! -x "$f" ]; then
    echo "signal_latency.sh: $f not found; build it first: cmake --build $build" >&2
    exit 1
  fi
done

"$root/scripts/deps.sh" xvfb

# shellcheck source=common/xvfb.sh
. "$here/common/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb signal_latency.sh
unset WAYLAND_DISPLAY

seed=()
[ -n "${SEED:-}" ] && seed=(--seed "$SEED")
echo "$(date +%F), $(nproc) CPUs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$tool" --runs "$runs" "${seed[@]}" "$demo" "$root/assets"

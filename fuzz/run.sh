#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang with AddressSanitizer, UndefinedBehavior-
# Sanitizer and libFuzzer) and runs each for a short, bounded time over its seed corpus.
# Exits non-zero when a target finds a fault: the crashing input is left as
# build-fuzz/fuzz-findings/<target>/crash-* (or leak-, timeout-, oom-) and libFuzzer's report
# is printed.
# Needs (Debian 12): clang libclang-rt-14-dev, with the project's usual build packages.
#
#   fuzz/run.sh                 every target, about 20 s each
#   FUZZ_SECONDS=600 fuzz/run.sh device_fuzz
#
# The seed corpora in fuzz/corpus/ are only read: new inputs go to a scratch folder of each
# target's own, made for the run and removed after it, so the tree stays as it was and every
# run takes the same time (libFuzzer first runs the whole corpus, before its time limit counts).
# The two image targets share one seed folder, fuzz/corpus/images; the others have
# fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(device_fuzz image_decode_fuzz image_loader_fuzz form_reader_fuzz)
if [ "$#" -gt 0 ]; then targets=("$@"); fi
seconds=${FUZZ_SECONDS:-20}

# As scripts/run.sh: every core, at most 8, so a shared machine keeps some for others.
# JOBS=N sets another count.
jobs=${JOBS:-$(nproc)}
[ -z "${JOBS:-}" ] && [ "$jobs" -gt 8 ] && jobs=8
build=build-fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Built quietly: the build's own output is shown only when it fails.
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"; } \
    >"$scratch/build.log" 2>&1; then
  grep -v -E '^\[ *[0-9]+%\] (Building|Linking|Built target)' "$scratch/build.log" || true
  echo "fuzz: the fuzz targets did not build" >&2
  exit 2
fi
failed=()
# The seed folder of a target.
corpus_of() {
  case "$1" in
    image_decode_fuzz | image_loader_fuzz) echo fuzz/corpus/images ;;
    *) echo "fuzz/corpus/$1" ;;
  esac
}

for target in "${targets[@]}"; do
  corpus=$(corpus_of "$target")
  findings=$build/fuzz-findings/$target
  rm -rf "$findings"
  mkdir -p "$scratch/$target" "$findings"
  log=$build/fuzz-findings/$target.log
  printf '== %s: %s s over %s: ' "$target" "$seconds" "$corpus"
  set +e
  # A scratch corpus first: new inputs go there; the seeds are read from the second folder.
  "$build/fuzz/$target" "$scratch/$target" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  status=$?
  set -e
  inputs=$(sed -n -E 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ] || ls "$findings" | grep -qE '^(crash|leak|timeout|oom)-'; then
    failed+=("$target")
    echo "a fault found; libFuzzer's report:"
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED|DONE)' "$log" | tail -n 60
  else
    echo "${inputs:-?} inputs run, no fault"
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: faults found by: ${failed[*]}"
  exit 1
fi
if [ "${#targets[@]}" -eq 1 ]; then
  echo "fuzz: the target ran clean"
else
  echo "fuzz: all ${#targets[@]} targets ran clean"
fi

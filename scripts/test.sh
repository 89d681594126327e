#!/usr/bin/env bash
# Builds everything and runs every test: the release build's suite (unit, device, framework and
# end-to-end tests under Xvfb), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the suites that run the device's threads (rasterizer, device, dx
# layer, the program in-process) under ThreadSanitizer, and a short run of each fuzz target over
# its corpus.
# Installs what it needs on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2046
scripts/deps.sh $(cat scripts/build-packages.txt scripts/test-packages.txt)

# As scripts/run.sh: every core, at most 8, so a shared machine keeps some for others.
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
summary=()

passed=0
failed=0

quietly() {  # quietly LOG COMMAND...: the command's output into LOG, all of it shown if it fails
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "failed: $*" >&2
    return 1
  fi
}

run_suite() {  # run_suite PRESET: configure, build and run the preset's whole suite
  local preset=$1 log status
  log=$(mktemp)
  echo "== $preset: configuring and building (-j $jobs)"
  if ! quietly "$log" cmake --preset "$preset" || ! quietly "$log" cmake --build --preset "$preset" -j "$jobs"; then
    summary+=("$preset: the build failed")
    failed=$((failed + 1))
    rm -f "$log"
    return 0
  fi
  # The build's warnings, if any: the tree is meant to build without them.
  grep -E 'warning:' "$log" || true
  echo "== $preset: running the tests"
  set +e
  ctest --preset "$preset" -j "$jobs" >"$log" 2>&1
  status=$?
  set -e
  # Everything but the lines of tests that passed: failures with their output, and the totals.
  grep -v -E '^ +Start +[0-9]+: |Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log" || true
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
  summary+=("$preset: ${line:-no test ran}")
  rm -f "$log"
  if [ "$status" -ne 0 ] && [ "${bad:-0}" -eq 0 ]; then failed=$((failed + 1)); fi
  return 0
}

run_suite release
run_suite asan
run_suite tsan
if [ -x fuzz/run.sh ]; then
  # Built here first, quietly, so that what fuzz/run.sh prints is the runs.
  echo "== fuzz: configuring and building (-j $jobs)"
  fuzz_log=$(mktemp)
  quietly "$fuzz_log" cmake --preset fuzz && quietly "$fuzz_log" cmake --build --preset fuzz -j "$jobs" || true
  rm -f "$fuzz_log"
  if fuzz/run.sh; then
    summary+=("fuzz: every target ran clean over its corpus")
  else
    summary+=("fuzz: a target found a fault (see above)")
    failed=$((failed + 1))
  fi
fi

echo
echo "Summary:"
printf '  %s\n' "${summary[@]}"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

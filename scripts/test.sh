#!/usr/bin/env bash
# Builds everything and runs every test, in this order:
#   1. the format check (scripts/format.sh --check);
#   2. the release build's suite: unit, device, framework and end-to-end tests under Xvfb;
#   3. the same suite under AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. the suites that run the device's threads (rasterizer, device, dx layer, the program
#      in-process) under ThreadSanitizer;
#   5. a short run of each fuzz target over its corpus (fuzz/run.sh);
#   6. the dev preset built with warnings as errors (its tests are the release suite's, so they
#      are not run again).
# Installs what it needs on Debian 12. Prints one line per step, a line per skipped test with
# its reason, whatever failed with its output, and the totals; exits non-zero when anything
# failed. About 10 minutes on 15 CPUs, 21 on 2; building the five configurations takes most of it.
set -euo pipefail
cd "$(dirname "$0")/.."
began=$SECONDS

# shellcheck disable=SC2046
scripts/deps.sh $(cat scripts/build-packages.txt scripts/test-packages.txt)

# As scripts/run.sh: every core, at most 8, so a shared machine keeps some for others.
# JOBS=N sets another count.
jobs=${JOBS:-$(nproc)}
[ -z "${JOBS:-}" ] && [ "$jobs" -gt 8 ] && jobs=8
summary=()

passed=0
failed=0
skipped=0

# What a user reads of a build log: the compiler's and CMake's messages, not the progress.
build_messages() {
  grep -v -E '^\[ *[0-9]+%\] (Building|Linking|Built target|Generating)|^Consolidate compiler generated' "$1" || true
}

# build PRESET: configures and builds the preset quietly; on failure prints the build's
# messages and says so. The build's warnings, if any, are printed either way: the tree is meant
# to build without them.
build() {
  local preset=$1 log
  log=$(mktemp)
  echo "== $preset: configuring and building (-j $jobs)"
  if ! cmake --preset "$preset" >"$log" 2>&1 || ! cmake --build --preset "$preset" -j "$jobs" >>"$log" 2>&1; then
    build_messages "$log"
    rm -f "$log"
    echo "$preset: the build failed"
    return 1
  fi
  grep -E 'warning:' "$log" || true
  rm -f "$log"
}

# skip_reasons JUNIT: "  skipped: <test>: <reason>" for each test the JUnit report of ctest
# says was skipped; the reason is what the test gave GTEST_SKIP.
skip_reasons() {
  awk '
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
      gsub(/&amp;/, "\\&", s); return s
    }
    /<testcase / {
      name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
      sub(/  # GetParam\(\) = .*/, "", name); name = unescape(name); skip = 0; grab = 0
    }
    /<skipped / { skip = 1; reason = "" }
    skip && /: Skipped$/ { grab = 1; next }
    grab && /^\[  SKIPPED \]/ { grab = 0; skip = 0; print "  skipped: " name ": " (reason == "" ? "no reason given" : reason); next }
    grab { reason = reason (reason == "" ? "" : " ") unescape($0) }
  ' "$1"
}

# run_suite PRESET: builds the preset and runs its whole suite.
run_suite() {
  local preset=$1 log junit status
  if ! build "$preset"; then
    summary+=("$preset: the build failed")
    failed=$((failed + 1))
    return 0
  fi
  echo "== $preset: running the tests"
  log=$(mktemp)
  junit=$(mktemp)
  set +e
  ctest --preset "$preset" -j "$jobs" --output-junit "$junit" >"$log" 2>&1
  status=$?
  set -e
  # What is left of ctest's report once the lines of tests that passed or were skipped, and its
  # own totals, are taken out: failures with their output, and the list of failed tests (their
  # names' padding of dots cut).
  grep -v -E '^ +Start +[0-9]+: |Test +#[0-9]+: .*(Passed|\*\*\*Skipped) +[0-9.]+ sec$|tests passed, [0-9]+ tests failed out of|^Test project |^Label Time Summary:|^[A-Za-z0-9_]+ += +[0-9.]+ sec\*proc|^Total Test time|^The following tests did not run:|^'$'\t'' *[0-9]+ - .* \((Skipped|Disabled)\)$|^$' "$log" |
    sed -E 's/ \.{3,}/ /' || true
  skip_reasons "$junit"
  local line total bad off
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  off=$(grep -c -E '^'$'\t'' *[0-9]+ - .* \((Skipped|Disabled)\)$' "$log" || true)
  rm -f "$log" "$junit"
  if [ -z "$line" ]; then
    summary+=("$preset: no test ran")
    failed=$((failed + 1))
    return 0
  fi
  passed=$((passed + total - bad - off))
  failed=$((failed + bad))
  skipped=$((skipped + off))
  summary+=("$preset: $((total - bad - off)) passed, $bad failed, $off skipped")
  if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then failed=$((failed + 1)); fi
  return 0
}

echo "== format: scripts/format.sh --check"
if scripts/format.sh --check; then
  summary+=("format: every file formatted")
else
  summary+=("format: files to format (above; scripts/format.sh formats them)")
  failed=$((failed + 1))
fi

run_suite release
run_suite asan
run_suite tsan
if [ -x fuzz/run.sh ]; then
  # Built here first, so that a build that fails is said to be one, and what fuzz/run.sh prints
  # is the runs.
  if ! build fuzz; then
    summary+=("fuzz: the build failed")
    failed=$((failed + 1))
  elif fuzz/run.sh; then
    summary+=("fuzz: every target ran clean over its corpus")
  else
    summary+=("fuzz: a target found a fault (above)")
    failed=$((failed + 1))
  fi
fi
# With -Werror (CMAKE_COMPILE_WARNING_AS_ERROR): a warning fails this build.
if build dev; then
  summary+=("dev: built with warnings as errors")
else
  summary+=("dev: the build failed (warnings are errors there)")
  failed=$((failed + 1))
fi

elapsed=$((SECONDS - began))
echo
echo "Summary:"
printf '  %s\n' "${summary[@]}"
echo "time: $((elapsed / 60)) min $((elapsed % 60)) s"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]

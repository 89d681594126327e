#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2046
scripts/deps.sh $(cat scripts/build-packages.txt) xvfb xauth x11-utils imagemagick

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

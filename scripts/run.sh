#!/usr/bin/env bash
# Builds the program and runs it. Installs what it needs on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck disable=SC2046
scripts/deps.sh $(cat scripts/build-packages.txt)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
echo "The program is not built yet: this command builds the libraries and will run it once it exists."

#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/deps.sh PACKAGE...   (apt-get as root, through sudo otherwise)
#
# Quiet: one line per step. apt's own output goes to a log, which is printed only when a step
# fails.
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT

step() {  # step MESSAGE COMMAND...: runs the command into the log; on failure prints the log
  local message=$1
  shift
  echo "$message"
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $*" >&2
    cat "$log" >&2
    exit 1
  fi
}

step "Updating the package lists" "${sudo[@]}" apt-get update
step "Installing: ${missing[*]}" "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

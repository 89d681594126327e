#!/usr/bin/env bash
# Formats the tracked C and C++ files with clang-format and the tree's .clang-format.
# Usage: scripts/format.sh           rewrite every tracked .h, .c, .cpp, .cc file in place
#        scripts/format.sh --check   change nothing; list the files that would change and exit 1
#                                    if there are any
# Needs: clang-format 14 or newer (Debian 12: apt-get install clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null; then
  echo "format.sh: clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.h' '*.c' '*.cpp' '*.cc')
if ! $check; then
  clang-format -i --style=file -- "${files[@]}"
  echo "format.sh: formatted ${#files[@]} files"
  exit 0
fi

changed=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror --style=file -- "$f" >/dev/null 2>&1; then changed+=("$f"); fi
done
if [ "${#changed[@]}" -gt 0 ]; then
  printf '%s\n' "${changed[@]}"
  echo "format.sh: ${#changed[@]} of ${#files[@]} files would change (scripts/format.sh formats them)" >&2
  exit 1
fi
echo "format.sh: all ${#files[@]} files are formatted"

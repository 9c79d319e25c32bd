#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format (.clang-format at the top).
#   scripts/format.sh           reformat every tracked source in place
#   scripts/format.sh --check   change nothing; list the files that are not formatted, exit 1 if any
#   scripts/format.sh FILE...   reformat just these files
set -euo pipefail
cd "$(dirname "$0")/.."

sources() { git ls-files -- '*.cpp' '*.h' ':!:build*'; }

if [ "${1:-}" = "--check" ]; then
  bad=()
  while IFS= read -r file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then bad+=("$file"); fi
  done < <(sources)
  if [ ${#bad[@]} -gt 0 ]; then
    echo "Not formatted (run scripts/format.sh):"
    printf '  %s\n' "${bad[@]}"
    exit 1
  fi
  echo "All sources formatted."
  exit 0
fi

if [ $# -gt 0 ]; then
  clang-format -i "$@"
else
  sources | xargs -r clang-format -i
fi

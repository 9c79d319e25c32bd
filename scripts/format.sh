#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format (.clang-format at the top).
#   scripts/format.sh           reformat every tracked source in place
#   scripts/format.sh --check   change nothing; list the files that are not formatted, exit 1 if any
#   scripts/format.sh FILE...   reformat just these files
set -euo pipefail
cd "$(dirname "$0")/.."

sources() { git ls-files -- '*.cpp' '*.h' ':!:build*'; }

if [ "${1:-}" = "--check" ]; then
  # One clang-format process reads the whole list: starting one per file cost minutes on CI.
  if report="$(sources | xargs -r clang-format --dry-run --Werror 2>&1)"; then
    echo "All sources formatted."
    exit 0
  fi
  # Each violation reads "FILE:LINE:COLUMN: error: code should be clang-formatted [...]".
  bad="$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    | sort -u)"
  if [ -z "$bad" ]; then
    # clang-format failed for another reason (an unreadable file, a broken .clang-format).
    printf '%s\n' "$report" >&2
    exit 1
  fi
  echo "Not formatted (run scripts/format.sh):"
  printf '%s\n' "$bad" | sed 's/^/  /'
  exit 1
fi

if [ $# -gt 0 ]; then
  clang-format -i "$@"
else
  sources | xargs -r clang-format -i
fi

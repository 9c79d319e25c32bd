#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer in build/sanitize
# and runs every test there. Exits non-zero on a failed test or a sanitizer report.
#   scripts/sanitize.sh [ctest arguments...]   e.g. scripts/sanitize.sh -R School
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

jobs="${KT_JOBS:-4}"
# Warnings are not errors here: GCC's flow analysis under the sanitizers reports uninitialised
# values inside std::optional that the normal build (with -Werror in CI) does not see.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_SANITIZE=ON -DKT_WERROR=OFF \
  -DKT_BUILD_BENCH=OFF
cmake --build build/sanitize --parallel "$jobs"
cd build/sanitize
# A sanitizer report ends the test program with an error, so ctest counts it as a failure.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$root/scripts/asan.supp}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 1200 "$@"

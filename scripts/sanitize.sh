#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer in build/sanitize and runs tests
# there. Exits non-zero on a failed test or a sanitizer report.
#   scripts/sanitize.sh                          every test, through CTest
#   scripts/sanitize.sh -R School                CTest arguments: the tests they select
#   scripts/sanitize.sh kt_ui_tests ['Filter*']  one test program (built alone), with a gtest filter
# A change to the ownership of widgets runs it over kt_ui_tests; one of model objects, over
# kt_core_tests. KT_JOBS sets the build's and CTest's parallelism (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

jobs="${KT_JOBS:-4}"
program=""
if [[ "${1:-}" =~ ^(kt_[a-z]+_tests|ktsolver_tests)$ ]]; then
  program="$1"
  filter="${2:-*}"
fi

# Warnings are not errors here: GCC's flow analysis under the sanitizers reports uninitialised
# values inside std::optional that the normal build (with -Werror in CI) does not see.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_SANITIZE=ON -DKT_WERROR=OFF \
  -DKT_BUILD_BENCH=OFF
cmake --build build/sanitize --parallel "$jobs" ${program:+--target "$program"}
cd build/sanitize
# A sanitizer report ends the test program with an error, so it counts as a failure.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$root/scripts/asan.supp}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
if [ -n "$program" ]; then
  exec "bin/$program" --gtest_filter="$filter"
fi
ctest --output-on-failure --parallel "$jobs" --timeout 1200 "$@"

#!/usr/bin/env bash
# Fuzzes one importer with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh <target> <minutes>      e.g. scripts/fuzz.sh fet 10
#
# Installs clang and libclang-rt-14-dev when they are missing (as root, or through sudo), builds
# bin/<target>_fuzz with clang in build/fuzz, and runs it for the given minutes, seeded from
# tests/fixtures/import/<target>/. The inputs it finds worth keeping grow build/fuzz/corpus/<target>/
# across runs; a finding (crash, sanitizer report, uncaught exception, time-out, memory blow-up)
# is saved under build/fuzz/artifacts/<target>/ and ends the run with a non-zero status. Fuzzing
# is an acceptance run for an importer, not part of CI or ./test.sh.
#
# A new target is one file, tests/fuzz/<target>_fuzz.cpp, like fet_fuzz.cpp (CMake finds it):
#   #include "fuzz_import.h"
#   #include "kt01/import_export/<format>/<format>_converter_service.h"
#   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#   {
#       return kt::fuzz::runImport(data, size, QStringLiteral("/fuzz/input.<ext>"),
#           <the format's import_conversion::PrepareFromBytes, the step its converter runs>);
#   }
# with its seeds in tests/fixtures/import/<target>/. A dictionary of the format's words,
# tests/fuzz/<target>.dict, is used when it exists.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh <target> <minutes>   (targets: $(ls tests/fuzz | sed -n 's/_fuzz\.cpp$//p' | tr '\n' ' '))" >&2
  exit 2
fi
target="$1"
minutes="$2"
if [ ! -f "tests/fuzz/${target}_fuzz.cpp" ]; then
  echo "no fuzz target '$target': tests/fuzz/${target}_fuzz.cpp does not exist" >&2
  exit 2
fi
seeds="tests/fixtures/import/$target"
if [ ! -d "$seeds" ]; then
  echo "no seeds for '$target': $seeds does not exist" >&2
  exit 2
fi

# clang with its runtime (libFuzzer and the sanitizers); only this script needs them.
missing=()
for pkg in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs="${KT_JOBS:-4}"
build="build/fuzz"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKT_SANITIZE=ON -DKT_FUZZ=ON -DKT_WERROR=OFF -DKT_BUILD_BENCH=OFF
cmake --build "$build" --target "${target}_fuzz" --parallel "$jobs"

corpus="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
options=(
  -max_total_time=$((minutes * 60))
  # An import of a file this size takes well under a second; far longer is a hang.
  -timeout=30
  -rss_limit_mb=4096
  -max_len=65536
  -print_final_stats=1
  -artifact_prefix="$artifacts/"
)
if [ -f "tests/fuzz/$target.dict" ]; then
  options+=(-dict="tests/fuzz/$target.dict")
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:suppressions=$root/scripts/asan.supp}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

echo "Fuzzing '$target' for $minutes minute(s); seeds $seeds, corpus $corpus"
status=0
"$build/bin/${target}_fuzz" "${options[@]}" "$corpus" "$seeds" || status=$?
if [ "$status" -eq 0 ]; then
  echo "fuzz.sh: '$target' ran $minutes minute(s) and found nothing; corpus: $(ls "$corpus" | wc -l) inputs"
else
  echo "fuzz.sh: '$target' found a problem (exit status $status); the input is in $artifacts/" >&2
fi
exit "$status"

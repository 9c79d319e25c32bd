#!/usr/bin/env bash
# Drives the real application through the main user path on a virtual 1600x1000 X display, with
# a screenshot of the whole screen after every step, and checks the saved document afterwards.
# The path ends on a generated school of 1,000 sessions whose Check is double-clicked.
#
# Usage: scripts/e2e/run.sh [build folder]   (default: build/test, the folder ./test.sh builds)
# KT_E2E_OUT chooses another output folder, so that runs can go side by side. KT_E2E_PATH=all walks
# every path below, one after another, each with its output in <output folder>/<path>/.
# KT_E2E_PATH=toolbar walks the toolbar's New and Open instead of the main path; KT_E2E_PATH=courses
# opens a course's optional lectures and a lecture's configuration; KT_E2E_PATH=import imports a
# FET file of Debian's fet-data through the toolbar's import wizard and sees its window open;
# KT_E2E_PATH=lists adds a teacher, a room and a course from their lists; KT_E2E_PATH=wishes marks a
# teacher's wish through the value menu of its Wishes tab in a saved school, sees closing the
# window ask about it, and creates a teacher profile;
# KT_E2E_PATH=export exports the teachers' timetables through the Reports dialog as PDF files
# (opened with pdfinfo when poppler-utils is installed) and as a web bundle;
# KT_E2E_PATH=settings opens the school's Time Collections and Statistics tabs and a course's Options;
# KT_E2E_PATH=relations adds a relation between two lectures and sees it listed on both;
# KT_E2E_PATH=language switches the interface to German and back from the account menu, offline;
# KT_E2E_PATH=newschool makes a school from the welcome screen's New Document, names it, adds a
# teacher, a room, a course, a group and a lecture, checks, solves and prints it as one PDF whose
# title must be the school's name, once in English and once in German.
#
# Widgets are found by their accessible names over the accessibility bus and driven with real X
# input events. The program runs with a private HOME, XDG and temporary folder, English and the
# light theme, so the user's own settings are never read or touched. Screenshots, the program's
# console output and summary.txt end up in <build folder>/e2e/.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT="$(pwd)"

./scripts/install-deps.sh

BUILD_DIR="${1:-build/test}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKT_WERROR=ON
fi
cmake --build "$BUILD_DIR" --target Kestrune_Timetable App ktsolver generate_school
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"

OUT="${KT_E2E_OUT:-$BUILD_DIR/e2e}"
rm -rf "$OUT"
mkdir -p "$OUT"

# Walks one path in a fresh private home, so that no path sees what another left behind.
walk() {
  local path_name="$1" out="$2" scratch status=0
  scratch="$(mktemp -d)"
  # The documents folder lies outside the temporary folder: a document under it counts as never saved.
  mkdir -p "$scratch"/home "$scratch"/config/Kestrune "$scratch"/data "$scratch"/cache "$scratch"/state \
    "$scratch"/runtime "$scratch"/tmp "$scratch"/documents "$out"
  chmod 700 "$scratch/runtime"
  printf '{"theme_mode": "light"}\n' >"$scratch/config/Kestrune/Kestrune Timetable.json"
  # The larger school whose Check the main path double-clicks at its end.
  "$BUILD_DIR/bin/generate_school" "$scratch/documents" 1000 >/dev/null
  (
    export HOME="$scratch/home"
    export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
    export XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp"
    export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
    unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS DBUS_SESSION_BUS_ADDRESS
    xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24 -nolisten tcp" \
      dbus-run-session -- /usr/bin/python3 "$ROOT/scripts/e2e/driver.py" \
      --program "$BUILD_DIR/bin/Kestrune_Timetable" --out "$out" --documents "$scratch/documents" \
      --path "$path_name" --larger-school "$scratch/documents/generated-1000.ktt"
  ) || status=$?
  rm -rf "$scratch"
  return "$status"
}

PATH_NAME="${KT_E2E_PATH:-main}"
if [ "$PATH_NAME" != all ]; then
  walk "$PATH_NAME" "$OUT"
  exit
fi

# Every path, one after another, each into a folder of its own; a failed path does not stop the rest.
failed=()
for path_name in $(/usr/bin/python3 "$ROOT/scripts/e2e/driver.py" --list-paths); do
  echo "=== end-to-end path: $path_name"
  walk "$path_name" "$OUT/$path_name" || failed+=("$path_name")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "End-to-end paths that failed: ${failed[*]} (their steps and screenshots are in $OUT/<path>/)" >&2
  exit 1
fi
echo "Every end-to-end path passed."

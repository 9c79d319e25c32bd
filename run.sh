#!/usr/bin/env bash
# Installs what is missing, builds Kestrune Timetable (Release) and starts it.
# Usage: ./run.sh [file.ktt]
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target Kestrune_Timetable

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Run it under a virtual display:  xvfb-run ./run.sh"
  echo "or without any window:                            QT_QPA_PLATFORM=offscreen ./run.sh"
  exit 1
fi
exec build/release/bin/Kestrune_Timetable "$@"

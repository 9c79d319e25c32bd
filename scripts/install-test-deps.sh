#!/usr/bin/env bash
# Installs the Debian 12 programs the tests only use to check what the application writes: a real
# browser for the web timetable viewer, the office suite for the workbook and the template, and the
# QR decoder for the two-factor enrolment code. ./test.sh calls it after install-deps.sh; ./run.sh
# does not, so that running the program stays lean. A tool is looked for by its command, so a
# machine that has it from another package installs nothing.
set -euo pipefail

# command:package pairs; the office suite without its GUI is all a headless conversion needs.
TOOLS=(
  chromium:chromium
  soffice:libreoffice-calc-nogui
  zbarimg:zbar-tools
)

missing=()
for tool in "${TOOLS[@]}"; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
# A Chinese font (the smallest in Debian, 5 MB) for the test that reads CJK names back from the
# PDF's text layer; fc-list finds one any package installed.
if ! fc-list :lang=zh-cn family 2>/dev/null | grep -q .; then
  missing+=(fonts-wqy-microhei)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing test tools: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# A tool that cannot be had leaves its tests skipping with a message; it never fails the run.
if ! { $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; }; then
  echo "Could not install ${missing[*]}: the tests that need them skip" >&2
fi

#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the application need.
# Does nothing when all of them are present already; otherwise runs apt-get update once first.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev libzip-dev
  libprotobuf-dev protobuf-compiler libicu-dev libcadical-dev
  libqrencode-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev
  fonts-roboto-unhinted fonts-material-design-icons-iconfont
  poppler-utils xvfb xauth fet-data python3 clang-format openssl qt6-translations-l10n
  xdotool imagemagick at-spi2-core dbus-daemon python3-pyatspi python3-xlib
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

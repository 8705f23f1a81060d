#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need; only those that are missing.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build ccache lld pkg-config
  # user interface
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-image-formats-plugins qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  # icons of the commands (a freedesktop theme and the SVG support to draw it), language flags
  breeze-icon-theme libqt6svg6 famfamfam-flag-png
  # fonts
  fonts-noto-core fonts-noto-cjk
  # report fonts: "Arial" and "Times New Roman" measured alike on every machine
  fonts-liberation2
  # database
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  # pictures, compression, workbook, network, scanner
  libjpeg-dev libpng-dev zlib1g-dev libxlsxwriter-dev libcurl4-openssl-dev libsane-dev sane-utils
  # reference data
  iso-codes
  # tests
  libgtest-dev libgmock-dev libcpp-httplib-dev python3 python3-pyftpdlib xvfb xauth imagemagick poppler-utils
  # a read-only file or folder for the super-user, who ignores permission bits
  e2fsprogs
  # independent readers of exported report files
  python3-xlrd python3-odf python3-dbf unrtf
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

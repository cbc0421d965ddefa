#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages needed to build, run and test the application; skips what is present.
set -euo pipefail

packages=(
    cmake g++ make pkgconf
    qtbase5-dev qttools5-dev qttools5-dev-tools
    libhidapi-dev
    clang libclang-rt-14-dev
    libqt5charts5-dev
    xvfb xauth fonts-dejavu-core fonts-wqy-microhei
    python3-xlrd python3-xlwt libfreexl-dev
    qttranslations5-l10n
    libsqlite3-dev sqlite3
    libmosquitto-dev mosquitto mosquitto-clients openssl
    dpkg-dev fakeroot lintian desktop-file-utils appstream file
    imagemagick twm
    librsvg2-bin python3-pyatspi at-spi2-core dbus-daemon x11-utils xdotool
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages needed to build, run and test the application; skips what is present.
# The build's own list is the source package's Build-Depends (debian/control), so the package
# and a developer's machine never disagree; below it, the tools of the checks that run outside
# the package build (fuzzers, benchmarks with their peer baselines and the profilers their
# figures are explained with, the package check, screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."

# Build-Depends, one package a line: continuation lines joined, versions and build profiles
# dropped, debhelper-compat (a virtual package of debhelper) named as what provides it.
build_depends() {
    sed -n '/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://;/^[^ ]/d;p}' debian/control |
        tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/<[^>]*>//g' -e 's/[[:space:]]//g' |
        sed -e 's/^debhelper-compat$/debhelper/' -e '/^$/d'
}
mapfile -t packages < <(build_depends)
packages+=(
    build-essential devscripts fakeroot lintian
    ninja-build
    clang libclang-rt-14-dev
    python3-xlwt libqt5charts5-dev
    xvfb xauth imagemagick twm
    python3-pyatspi at-spi2-core dbus-daemon x11-utils xdotool file
    mmdebstrap uidmap
    linux-perf strace
)

# One query for all: a run of dpkg-query per package costs seconds on a busy machine.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
    awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')
missing=()
for p in "${packages[@]}"; do
    found=0
    for i in "${installed[@]}"; do
        if [ "$i" = "$p" ]; then
            found=1
            break
        fi
    done
    if [ "$found" -eq 0 ]; then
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

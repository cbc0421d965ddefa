#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the README's screenshots, docs/screenshots/*.png, from the real window connected to the
# virtual meter on a virtual X display: the main window with readings, the chart zoomed, the
# statistics with a fitted value axis and limits, and the main window in Chinese.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

./scripts/install-deps.sh
# A new tree is made for Ninja, as by run.sh; a configured one keeps its generator.
CMAKE_GENERATOR=Ninja cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j3 --target DV215340 dv215340meter translations manual

out=$source_dir/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() { # language, then the arguments of screenshots.py
    local language=$1
    shift
    # A copy of the application directory keeps the build's own settings out of the pictures.
    rm -rf "$work/app" "$work/config"
    cp -r build/bin "$work/app"
    rm -f "$work/app/options.xml"
    if [ "$language" = OTHER ]; then
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<options>\n    <Language>OTHER</Language>\n</options>\n' \
            >"$work/app/options.xml"
    fi
    (cd "$work/app" && env DV215340_SIMULATION=1 XDG_CONFIG_HOME="$work/config" \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_XCB_GL_INTEGRATION=none \
        dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
        /usr/bin/python3 "$source_dir/scripts/screenshots.py" --program ./DV215340 \
        --ts "$source_dir/translations/OTHER.ts" "$@" 2> >(grep -v 'dbus-daemon\|SpiRegistry' >&2))
}

shoot EN --window "$out/main-window.png" --zoomed "$out/chart-zoomed.png"
shoot EN --seconds 8 --window "$work/unused.png" --instrument "$out/instrument.png"
shoot OTHER --chinese --window "$out/main-window-chinese.png"
ls -l "$out"

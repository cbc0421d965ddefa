#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a configured build directory (default build/) and checks it
# for real: lintian, installed on this machine, the installed programs used as an unprivileged
# user would, and removed again, leaving nothing behind but that user's settings.
# Installs and purges the package "dv215340": needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
package=dv215340
user=nobody
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "== Package"
(cd "$build" && cpack -G DEB >/dev/null)
# Named where packaging/CMakeLists.txt names it, rather than worked out a second time here.
deb_name=$(sed -n 's/^set(CPACK_DEBIAN_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$deb_name" ] || { echo "FAIL: no CPACK_DEBIAN_FILE_NAME in $build/CPackConfig.cmake"; exit 1; }
deb="$build/$deb_name"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

echo "== lintian"
lintian --fail-on error "$deb"

work=$(mktemp -d)
cleanup() {
    $sudo dpkg --purge "$package" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

# A leftover from an earlier run goes first, so that it cannot hide what this run installs.
$sudo dpkg --purge "$package" >/dev/null 2>&1 || true
ours() { find /usr /etc -iname "*$package*" 2>/dev/null | sort; }
ours >"$work/before"

echo "== Install"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "$deb" >/dev/null
dpkg -L "$package" | sort >"$work/files"

app_dir=/usr/lib/$package
for f in /usr/bin/dv215340 "$app_dir/Lib/libdv215340meter.so" "$app_dir/OTHER.qm" \
    "$app_dir/Software User Manual.pdf" /usr/share/applications/dv215340.desktop \
    /usr/lib/udev/rules.d/70-dv215340-bridge.rules /usr/share/man/man1/dv215340.1.gz \
    /usr/share/icons/hicolor/256x256/apps/dv215340.png; do
    [ -e "$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
desktop-file-validate /usr/share/applications/dv215340.desktop
appstreamcli validate --no-net --pedantic /usr/share/metainfo/*dv215340*.metainfo.xml

# The unprivileged user's own folders, outside the application directory and the source tree.
home="$work/home"
mkdir -p "$home/.config/DV215340" "$work/run" "$work/bin" "$work/xdg-runtime"
cat >"$home/.config/DV215340/options.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<options>
    <Language>OTHER</Language>
</options>
XML
chown -R "$user" "$home" "$work/run" "$work/xdg-runtime"
chmod 700 "$work/xdg-runtime"
as_user() {
    (cd "$work/run" && runuser -u "$user" -- env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_RUNTIME_DIR="$work/xdg-runtime" PATH="$work/bin:/usr/bin:/bin" LANG=C.UTF-8 "$@")
}
if as_user test -w "$app_dir"; then
    echo "FAIL: $user can write to $app_dir"
    exit 1
fi

echo "== Installed logger"
as_user dv215340-log --simulate --count 20 --output "$work/run/readings.csv"
# A CSV file: one header line of column names, then a line a reading.
head -n 1 "$work/run/readings.csv" | grep -q '^time,' || { echo "FAIL: no CSV header"; exit 1; }
readings=$(($(wc -l <"$work/run/readings.csv") - 1))
echo "readings written: $readings"
[ "$readings" -eq 20 ] || { echo "FAIL: 20 readings expected"; exit 1; }

echo "== Installed window, Chinese, as $user from $work/run"
# The window opens its manual with the desktop's document opener; this one stands in for
# the PDF viewer and only records what it was asked to open.
cat >"$work/bin/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$1" >"$work/run/opened"
SH
chmod 755 "$work/bin/xdg-open"
translation() { # the Chinese text of the main window for a source text and its comment
    /usr/bin/python3 -c 'import sys; sys.path.insert(0, "tests/package")
from window_driver import translation; print(translation(*sys.argv[1:]))' \
        translations/OTHER.ts Widget "$@"
}
connect=$(translation Connect)
manual=$(translation Manual "the user manual")
close=$(translation Close)
cp tests/package/window_check.py tests/package/window_driver.py "$work/"
as_user QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_XCB_GL_INTEGRATION=none \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/bin/python3 "$work/window_check.py" --program /usr/bin/dv215340 --title DV215340 \
    --expect "$connect" "$manual" "$close" --absent Connect Options \
    --manual-button "$manual" --close-button "$close" \
    --opened-record "$work/run/opened" --manual "$app_dir/Software User Manual.pdf"
settings="$home/.config/DV215340/options.xml"
grep -q '<Geometry>' "$settings" || { echo "FAIL: the window did not write $settings"; exit 1; }
grep -q '<Language>OTHER</Language>' "$settings" || { echo "FAIL: $settings lost the language"; exit 1; }
echo "settings written to $settings"

echo "== Remove"
$sudo dpkg --purge "$package" >/dev/null
left=$(while read -r f; do if [ -f "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done <"$work/files")
[ -z "$left" ] || { echo "FAIL: left behind:"; echo "$left"; exit 1; }
ours | diff "$work/before" - || { echo "FAIL: removal left files named $package behind"; exit 1; }
[ -f "$settings" ] || { echo "FAIL: removal took the user's settings"; exit 1; }
echo "package check passed"

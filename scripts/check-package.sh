#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages from the source tree twice (dpkg-buildpackage, as
# an ordinary user with Debian's default PATH, outside the tree, in two folders) and checks
# that the two give the same .debs; lints the source and binary packages; checks the hardening
# of every program and the plug-in; then tries the package in a throw-away Debian 12 system made
# by mmdebstrap: installed with apt from the .deb alone, its autopkgtest tests, the logger's
# service, run as root without changing /usr, purged leaving nothing but the user's settings.
# The host's installed packages, dpkg database and apt lock are never used.
# DMM_PACKAGE_JOBS: the package build's parallel jobs (default 4).
# DEB_BUILD_OPTIONS=nocheck (where the test suite already ran): no build runs the tests;
# otherwise the first build runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${DMM_PACKAGE_JOBS:-4}

work=$(mktemp -d "${TMPDIR:-/tmp}/dv215340-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The tree as it is now, committed or not; build folders and other ignored files stay out.
mkdir "$work/tree"
git ls-files -z --cached --others --exclude-standard |
    (while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
    tar --null -T - -cf - | tar -xf - -C "$work/tree"
version=$(dpkg-parsechangelog -l debian/changelog -S Version)

# An ordinary user builds: root when this runs as root would hide what needs it. Root lends
# the build to nobody, with a home in the work folder.
chmod 755 "$work"
builder=()
if [ "$(id -u)" -eq 0 ]; then
    builder=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    install -d -o 65534 -g 65534 "$work/home"
else
    mkdir "$work/home"
fi

# build NAME OPTIONS: the source and binary packages in $work/NAME, from a copy of the tree
# named as dpkg-source expects it.
build() {
    local dir="$work/$1" options=$2
    mkdir "$dir"
    cp -a "$work/tree" "$dir/dv215340-$version"
    [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$dir"
    if ! (cd "$dir/dv215340-$version" &&
        "${builder[@]}" env -i HOME="$work/home" LANG=C.UTF-8 DEB_BUILD_OPTIONS="$options" \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/games dpkg-buildpackage -us -uc -j"$jobs") \
        >"$dir/build.log" 2>&1; then
        tail -n 60 "$dir/build.log"
        cp "$dir/build.log" "${TMPDIR:-/tmp}/dv215340-package-build.log"
        fail "dpkg-buildpackage failed; its whole output: ${TMPDIR:-/tmp}/dv215340-package-build.log"
    fi
}

first_options=${DEB_BUILD_OPTIONS:-}
case " $first_options " in
*" nocheck "*) echo "== Package build 1 (dpkg-buildpackage -us -uc, nocheck: the suite ran already)" ;;
*) echo "== Package build 1 (dpkg-buildpackage -us -uc, tests included)" ;;
esac
build one "$first_options"
echo "== Package build 2 (nocheck, another folder): the same .debs?"
build two "nocheck ${first_options}"
for deb in "$work"/one/*.deb; do
    name=$(basename "$deb")
    [ -f "$work/two/$name" ] || fail "$name: only the first build made it"
    if ! cmp -s "$deb" "$work/two/$name"; then
        mkdir -p "$work/diff/one" "$work/diff/two"
        dpkg-deb -R "$deb" "$work/diff/one/$name"
        dpkg-deb -R "$work/two/$name" "$work/diff/two/$name"
        diff -r "$work/diff/one/$name" "$work/diff/two/$name" | head -n 20 || true
        fail "$name differs between two builds of the same source"
    fi
    echo "$name: $(stat -c %s "$deb") bytes, the same in both builds"
done
deb=$(ls "$work"/one/dv215340_*.deb)

echo "== lintian (source and binary packages)"
lintian -I --fail-on error,warning "$work"/one/dv215340_*.changes

echo "== Hardening"
# Every program and the plug-in: BIND_NOW, RELRO, position independence and fortified calls.
# A part that calls no function with a fortified variant has none; lintian above fails on one
# that calls the plain variants only (hardening-no-fortify-functions).
dpkg-deb -x "$deb" "$work/unpacked"
for part in DV215340 dv215340-log dv215340-log-main Lib/libdv215340meter.so; do
    file="$work/unpacked/usr/lib/dv215340/$part"
    [ -f "$file" ] || fail "$part: not in the package"
    readelf -d "$file" | grep -q 'BIND_NOW' || fail "$part: no BIND_NOW"
    readelf -l "$file" | grep -q 'GNU_RELRO' || fail "$part: no RELRO"
    readelf -h "$file" | grep -q 'Type:[[:space:]]*DYN' || fail "$part: not position independent"
    chk=$(readelf --dyn-syms -W "$file" | grep -c '_chk@' || true)
    case $part in
    DV215340 | dv215340-log) [ "$chk" -gt 0 ] || fail "$part: no fortified (_chk) functions" ;;
    esac
    echo "$part: BIND_NOW, RELRO, PIE, $chk fortified functions"
done

echo "== Throw-away Debian 12 system"
if [ "$(id -u)" -eq 0 ]; then
    mode=root
elif command -v newuidmap >/dev/null && unshare --user --map-root-user true 2>/dev/null; then
    mode=unshare
else
    echo "SKIPPED: a throw-away system needs root or unprivileged user namespaces (with"
    echo "newuidmap from uidmap); neither is available here, so the installed package is not tried."
    exit 0
fi
mkdir "$work/check"
cp "$deb" debian/tests/control debian/tests/logger-sinks debian/tests/window-settings \
    tests/package/in-system-check.sh tests/package/window_check.py tests/package/window_driver.py \
    translations/OTHER.ts "$work/check/"
chmod -R a+rX "$work"
# The machine's own Debian package sources; the system lives in mmdebstrap's temporary folder
# and is removed when the check ends (the target /dev/null keeps nothing).
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
mmdebstrap --quiet --mode="$mode" --variant=apt \
    --customize-hook="copy-in '$work/check' /tmp" \
    --customize-hook='chroot "$1" sh /tmp/check/in-system-check.sh' \
    bookworm /dev/null "$sources"
echo "package check passed"

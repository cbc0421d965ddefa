#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the source tree once (dpkg-buildpackage, outside the tree),
# checks it with lintian and for its hardening, then tries it in a throw-away Debian 12 system
# made by mmdebstrap: installed with apt from the .deb alone, its autopkgtest tests, the
# logger's service, run as root without changing /usr, purged leaving nothing but the user's
# settings. The host's installed packages, dpkg database and apt lock are never used.
# DMM_PACKAGE_JOBS: the package build's parallel jobs (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${DMM_PACKAGE_JOBS:-4}

work=$(mktemp -d "${TMPDIR:-/tmp}/dv215340-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== Source package build (dpkg-buildpackage -us -uc -b, tests included)"
# The tree as it is now, committed or not; build folders and other ignored files stay out.
mkdir "$work/src"
git ls-files -z --cached --others --exclude-standard |
    (while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
    tar --null -T - -cf - | tar -xf - -C "$work/src"
if ! (cd "$work/src" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log"
    cp "$work/build.log" "${TMPDIR:-/tmp}/dv215340-package-build.log"
    fail "dpkg-buildpackage failed; its whole output: ${TMPDIR:-/tmp}/dv215340-package-build.log"
fi
deb=$(ls "$work"/dv215340_*.deb)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

echo "== lintian"
lintian -I --fail-on error,warning "$work"/dv215340_*.changes

echo "== Hardening"
dpkg-deb -x "$deb" "$work/unpacked"
for program in DV215340 dv215340-log; do
    file="$work/unpacked/usr/lib/dv215340/$program"
    readelf -d "$file" | grep -q 'BIND_NOW' || fail "$program: no BIND_NOW"
    chk=$(readelf --dyn-syms -W "$file" | grep -c '_chk@' || true)
    [ "$chk" -gt 0 ] || fail "$program: no fortified (_chk) functions"
    echo "$program: BIND_NOW, $chk fortified functions"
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

#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside a throw-away Debian 12 system as root, with the package and its autopkgtest tests
# in /tmp/check: installs the .deb alone with apt, purges it and compares the files with
# before (as piuparts does), then installs it again for the autopkgtest tests, the logger's
# service and a run as root that must leave /usr unchanged, and purges it once more.
set -eu
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
check=/tmp/check
deb=$(ls $check/dv215340_*.deb)
fail() { echo "FAIL: $*" >&2; exit 1; }
apt_get() { apt-get -qq -o Dpkg::Use-Pty=0 "$@" >/dev/null; }

# Every file and link of the system, apart from the places that change by themselves, hold
# apt's and dpkg's own records of what happened, or caches other packages' triggers rebuild.
snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
        -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \
        -o -path /var/lib/systemd -o -path /etc/ld.so.cache -o -path /usr/share/mime \) \
        -prune -o -print | sort
}
# What purging left or took: the snapshot before installing against now, apart from the
# allowed paths and files of packages still installed (apt keeps a dependency that another
# package recommends).
compare() {
    snapshot >/tmp/after
    diff "$1" /tmp/after | sed -n 's/^[<>] //p' | grep -v -x -F -f "$2" |
        while IFS= read -r path; do
            dpkg -S "$path" >/dev/null 2>&1 || echo "$path"
        done
}

echo "-- Install the .deb alone into a bare system, and purge it"
apt_get update
snapshot >/tmp/bare
apt_get install --no-install-recommends "$deb"
dv215340-log --version
apt_get purge --autoremove dv215340
# The service's system user stays, as Debian's system users do; its records are not files.
printf '%s\n' /etc/passwd- /etc/group- /etc/shadow- /etc/gshadow- /etc/subuid- /etc/subgid- \
    >/tmp/allowed
left=$(compare /tmp/bare /tmp/allowed)
[ -z "$left" ] || fail "purge left or took: $left"

echo "-- autopkgtest tests"
# The tests' own dependencies (from debian/tests/control); systemd and man-db check the unit
# and the manual page it names; an X server and the accessibility bus let a script read and
# press the window's buttons.
apt_get install --no-install-recommends systemd man-db sqlite3 mosquitto mosquitto-clients python3 \
    xvfb xauth dbus at-spi2-core python3-pyatspi x11-utils
snapshot >/tmp/before
apt_get install --no-install-recommends "$deb"
find /usr -printf '%p %s %T@ %m %u\n' | sort >/tmp/usr-before
# As an ordinary user with Debian's default PATH, which has no sbin folder.
for test in $(sed -n 's/^Tests: //p' $check/control); do
    echo "- $test"
    tmp=$(mktemp -d)
    chown nobody "$tmp"
    (cd "$tmp" && runuser -u nobody -- env -i HOME="$tmp" LANG=C.UTF-8 AUTOPKGTEST_TMP="$tmp" \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games sh "$check/$test") || fail "autopkgtest $test"
    rm -rf "$tmp"
done

echo "-- As root, with root's own settings"
# Root's own configuration folder, as a root user without a desktop has it. The window is
# closed by SIGTERM once it handles the signal (bit 15 of its caught-signals mask).
(cd / && env -i HOME=/root PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen dv215340) &
window=$!
tries=0
until mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$window/status) && [ -n "$mask" ] &&
    [ $((0x$mask >> 14 & 1)) -eq 1 ]; do
    tries=$((tries + 1))
    [ $tries -lt 600 ] || fail "the window did not start as root"
    sleep 0.1
done
kill -TERM $window
wait $window || fail "the window run as root failed"
[ -f /root/.config/DV215340/options.xml ] || fail "root's settings were not written"
(cd /tmp && dv215340-log --simulate --quiet --count 5 --output /tmp/root.csv)
find /usr -printf '%p %s %T@ %m %u\n' | sort >/tmp/usr-after
diff /tmp/usr-before /tmp/usr-after || fail "running as root changed /usr"
echo "/usr unchanged"

echo "-- The logger's service"
getent group dv215340 >/dev/null || fail "no group dv215340"
id -nG dv215340 | grep -qw dv215340 || fail "the user dv215340 is not in its group"
grep -q 'GROUP="dv215340"' /usr/lib/udev/rules.d/70-dv215340-bridge.rules ||
    fail "the udev rule does not give the bridge to the group dv215340"
cat >/etc/dv215340/check.conf <<'CONF'
DV215340_LOG_ARGS=--simulate --quiet --count 5 --output readings.csv
CONF
SYSTEMD_LOG_LEVEL=notice systemd-analyze verify dv215340-log@check.service ||
    fail "systemd-analyze verify"
echo "unit verified"
# What systemd would start, as the service's user in its state folder (no systemd runs here).
state=/var/lib/dv215340/check
install -d -o dv215340 -g dv215340 -m 750 /var/lib/dv215340 $state
args=$(sed -n 's/^DV215340_LOG_ARGS=//p' /etc/dv215340/check.conf)
command=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/dv215340-log@.service)
[ "$command" = '/usr/bin/dv215340-log $DV215340_LOG_ARGS' ] || fail "unexpected ExecStart"
# Split at white space, as systemd splits $DV215340_LOG_ARGS.
# shellcheck disable=SC2086
(cd $state && setpriv --reuid=dv215340 --regid=dv215340 --init-groups /usr/bin/dv215340-log $args)
[ "$(wc -l <$state/readings.csv)" -eq 6 ] || fail "the service's command logged nothing"
echo "the service's command logs as dv215340"
# Enabled and used as an administrator would: purge below must take the link, the state and
# the log folder with it (no systemd runs here, so enabling only makes the link).
systemctl enable dv215340-log@check.service 2>/dev/null
[ -L /etc/systemd/system/multi-user.target.wants/dv215340-log@check.service ] ||
    fail "enabling the instance made no link"
install -d -o dv215340 -g dv215340 -m 750 /var/log/dv215340
rm -f /etc/dv215340/check.conf

echo "-- The Chinese window as nobody, started from another folder"
# nobody's own folders; its settings choose the Chinese interface, whose translation and
# manual the installed program finds in /usr/share/dv215340.
home=/tmp/nobody/home
mkdir -p $home/.config/DV215340 /tmp/nobody/run /tmp/nobody/bin /tmp/nobody/xdg-runtime
cat >$home/.config/DV215340/options.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<options>
    <Language>OTHER</Language>
</options>
XML
# Stands in for the PDF viewer: records what the window asked to open, whole in one step, since
# the checker reads the record as soon as it exists.
cat >/tmp/nobody/bin/xdg-open <<'SH'
#!/bin/sh
printf '%s\n' "$1" >/tmp/nobody/run/opened.new && mv /tmp/nobody/run/opened.new /tmp/nobody/run/opened
SH
chmod 755 /tmp/nobody/bin/xdg-open
chown -R nobody /tmp/nobody
chmod 700 /tmp/nobody/xdg-runtime
translation() { # the Chinese text of the main window for a source text and its comment
    python3 -c 'import sys; sys.path.insert(0, "/tmp/check")
from window_driver import translation; print(translation(*sys.argv[1:]))' \
        $check/OTHER.ts Widget "$@"
}
connect=$(translation Connect)
manual=$(translation Manual "the user manual")
close=$(translation Close)
(cd /tmp/nobody/run && runuser -u nobody -- env -i HOME=$home XDG_CONFIG_HOME=$home/.config \
    XDG_RUNTIME_DIR=/tmp/nobody/xdg-runtime PATH=/tmp/nobody/bin:/usr/bin:/bin LANG=C.UTF-8 \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_XCB_GL_INTEGRATION=none \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    python3 $check/window_check.py --program /usr/bin/dv215340 --title DV215340 \
    --expect "$connect" "$manual" "$close" --absent Connect Options \
    --manual-button "$manual" --close-button "$close" \
    --opened-record /tmp/nobody/run/opened \
    --manual "/usr/share/dv215340/Software User Manual.pdf") || fail "the Chinese window"
grep -q '<Geometry>' $home/.config/DV215340/options.xml || fail "nobody's settings not written"
rm -rf /tmp/nobody

echo "-- Purge"
apt_get purge --autoremove dv215340
rm -f /tmp/root.csv
# Root's settings stay: they are the user's, not the package's.
printf '%s\n' /root/.config /root/.config/DV215340 /root/.config/DV215340/options.xml \
    >>/tmp/allowed
left=$(compare /tmp/before /tmp/allowed)
[ -z "$left" ] || fail "purge left or took: $left"
# /var/log is left out of the comparison: the service's log folder is looked for by name.
[ ! -e /var/log/dv215340 ] || fail "purge left /var/log/dv215340"
echo "nothing left but root's settings"

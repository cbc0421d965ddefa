#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry, the AppStream metadata and the journals' MIME type, read as a desktop reads
# them: valid, and the entry claims the journals' own type only, which the MIME file defines
# (a journal is ours; other SQLite files and CSV keep their applications).
# Usage: desktop-files.sh PACKAGING_DIR
set -eu
packaging=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$packaging/dv215340.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$packaging/com.davrin.dv215340.metainfo.xml" ||
    fail "appstreamcli validate"
claimed=$(sed -n 's/^MimeType=//p' "$packaging/dv215340.desktop")
[ "$claimed" = "application/x-dv215340-journal;" ] || fail "the entry claims: $claimed"

# A private MIME database of the system's types and ours.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/mime/packages/"
cp "$packaging/dv215340-mime.xml" "$tmp/mime/packages/dv215340.xml"
update-mime-database "$tmp/mime" 2>"$tmp/log" || fail "update-mime-database: $(cat "$tmp/log")"
grep -qx '[0-9]*:application/x-dv215340-journal:\*\.dv215340\.sqlite' "$tmp/mime/globs2" ||
    fail "no glob for journals"
grep -qx 'application/x-dv215340-journal application/vnd.sqlite3' "$tmp/mime/subclasses" ||
    fail "journals are not SQLite files to the desktop"
# Nothing else of ours: no other glob names the type.
[ "$(grep -c 'x-dv215340' "$tmp/mime/globs2")" -eq 1 ] || fail "more than one glob is ours"
echo "desktop entry, AppStream metadata and MIME type: valid, one type claimed"

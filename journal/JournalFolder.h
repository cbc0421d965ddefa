// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the window's journals: where it is, how journals are named, what it keeps.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace JournalFolder {

// $XDG_STATE_HOME/DV215340/recordings, by default ~/.local/state/DV215340/recordings.
QString path();
// The newest recordings are kept up to this size in all.
constexpr qint64 keepBytes = qint64(2) << 30;
// A new journal's name in folder, from its start: "2026-12-18_03-51-05.123.dv215340.sqlite".
QString newFileName(const QString &folder, const QDateTime &start);
// The journals in folder, oldest first.
QStringList journals(const QString &folder);
// Removes the oldest journals until the rest take at most keepBytes; never the one named keep,
// nor one another running window is writing.
void prune(const QString &folder, const QString &keep, qint64 keepBytes);

} // namespace JournalFolder

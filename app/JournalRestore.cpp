// SPDX-License-Identifier: GPL-3.0-or-later
// At start: offers back the newest journal whose window did not end it, and names the others.
#include "JournalRestore.h"

#include "JournalFile.h"
#include "JournalFolder.h"
#include "RecordingImporter.h"

#include <QMessageBox>
#include <QWidget>

namespace {

// The most further interrupted recordings the question names one by one.
constexpr int namedAtMost = 5;

QString describe(const JournalFile::Status &status)
{
    return JournalRestore::tr("%1 (%n readings)", "", int(qMin<qint64>(status.readings, INT_MAX)))
        .arg(status.started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

} // namespace

void JournalRestore::offer(const QString &folder, QWidget *window, RecordingImporter *importer)
{
    // Newest first. One that another running window still writes is locked and not ours.
    QStringList interrupted;
    QList<JournalFile::Status> statuses;
    const QStringList journals = JournalFolder::journals(folder);
    for (auto name = journals.crbegin(); name != journals.crend(); ++name) {
        const JournalFile::Status status = JournalFile::status(*name);
        if (!status.readable || status.endedCleanly)
            continue;
        if (status.readings == 0) {
            JournalFile::markEndedCleanly(*name);
            continue;
        }
        interrupted << *name;
        statuses << status;
    }
    if (interrupted.isEmpty())
        return;

    QString question =
        tr("The recording of %1 was interrupted. Restore it?").arg(describe(statuses.first()));
    if (interrupted.size() > 1) {
        QStringList others;
        for (int i = 1; i < statuses.size() && i <= namedAtMost; ++i)
            others << describe(statuses.at(i));
        if (statuses.size() - 1 > namedAtMost)
            others << tr("%n more", "", statuses.size() - 1 - namedAtMost);
        question += QStringLiteral("\n\n") +
                    tr("Also interrupted: %1. Each is offered at a later start; Import opens "
                       "any of them now.")
                        .arg(others.join(QStringLiteral("; ")));
    }
    const bool restore =
        QMessageBox::question(window, QString(), question, QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes;
    // A window closed while it asked (the session ended, Ctrl+C) gave no answer: the
    // journal is offered again at the next start.
    if (!window->isVisible())
        return;
    const QString newest = interrupted.first();
    if (restore)
        importer->open(newest, RecordingImporter::Purpose::Restore);
    JournalFile::markEndedCleanly(newest);
}

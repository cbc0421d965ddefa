// SPDX-License-Identifier: GPL-3.0-or-later
// At start: offers the newest journal back when the window that wrote it did not end it.
#include "JournalRestore.h"

#include "JournalFile.h"
#include "JournalFolder.h"
#include "RecordingImporter.h"

#include <QMessageBox>

void JournalRestore::offer(const QString &folder, QWidget *window, RecordingImporter *importer)
{
    const QStringList journals = JournalFolder::journals(folder);
    if (journals.isEmpty())
        return;
    const QString newest = journals.last();
    const JournalFile::Status status = JournalFile::status(newest);
    // Another window may still be writing it; then it is not ours to ask about.
    if (!status.readable || status.endedCleanly)
        return;
    if (status.readings == 0) {
        JournalFile::markEndedCleanly(newest);
        return;
    }
    const QString question =
        tr("The recording of %1 (%n readings) was interrupted. Restore it?", "",
           int(qMin<qint64>(status.readings, INT_MAX)))
            .arg(status.started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (QMessageBox::question(window, QString(), question, QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes)
        importer->open(newest, RecordingImporter::Purpose::Restore);
    JournalFile::markEndedCleanly(newest);
}

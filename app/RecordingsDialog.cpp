// SPDX-License-Identifier: GPL-3.0-or-later
// The list Import opens first: the window's journals by start and end, function, number of
// readings and whether they were interrupted, newest first.
#include "RecordingsDialog.h"
#include "ui_RecordingsDialog.h"

#include "JournalFile.h"
#include "JournalFolder.h"

#include <QDir>
#include <QHeaderView>
#include <QLocale>

namespace {

// An invalid time gives an empty text, so its cell stays blank.
QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

} // namespace

RecordingsDialog::RecordingsDialog(const QString &folder, QWidget *parent)
    : QDialog(parent), ui(new Ui::RecordingsDialog)
{
    // setupUi also connects the on_..._clicked slots to the buttons by object name; renaming
    // either side alone breaks the link without a compile error.
    ui->setupUi(this);
    const QStringList journals = JournalFolder::journals(folder);
    // Walked from the back: newest first relies on journals() listing the oldest first.
    for (auto name = journals.crbegin(); name != journals.crend(); ++name) {
        const JournalFile::Status status = JournalFile::status(*name);
        QString state;
        // held() is asked only about an unreadable journal, to tell one still being written from a
        // damaged one; a cleanly ended journal keeps an empty state.
        if (!status.readable)
            state = JournalFile::held(*name) ? tr("being recorded") : tr("cannot be read");
        else if (!status.endedCleanly)
            state = tr("interrupted");
        auto *item = new QTreeWidgetItem(ui->twRecordings);
        item->setText(0, timeText(status.started));
        item->setText(1, timeText(status.ended));
        item->setText(2, status.function);
        // Blank rather than 0, which would pass for an empty journal.
        item->setText(3, status.readable ? QLocale().toString(status.readings) : QString());
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(4, state);
        // on_pbOpen_clicked reads the name back from this same column and role; the tooltip's copy
        // is for display only.
        item->setData(0, Qt::UserRole, *name);
        item->setToolTip(0, QDir::toNativeSeparators(*name));
    }
    // With no journals topLevelItem(0) is null and nothing is selected.
    if (QTreeWidgetItem *newest = ui->twRecordings->topLevelItem(0))
        ui->twRecordings->setCurrentItem(newest);
    ui->twRecordings->header()->resizeSections(QHeaderView::ResizeToContents);
    connect(ui->twRecordings, &QTreeWidget::itemDoubleClicked, this,
            &RecordingsDialog::on_pbOpen_clicked);
}

RecordingsDialog::~RecordingsDialog()
{
    delete ui;
}

bool RecordingsDialog::isEmpty() const
{
    return ui->twRecordings->topLevelItemCount() == 0;
}

void RecordingsDialog::on_pbOpen_clicked()
{
    const QTreeWidgetItem *item = ui->twRecordings->currentItem();
    // Without a current row the dialog stays open, since accepting with an empty name would mean
    // another file.
    if (!item)
        return;
    m_chosen = item->data(0, Qt::UserRole).toString();
    accept();
}

void RecordingsDialog::on_pbOtherFile_clicked()
{
    m_chosen.clear();
    accept();
}

void RecordingsDialog::on_pbCancel_clicked()
{
    reject();
}

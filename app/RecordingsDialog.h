// SPDX-License-Identifier: GPL-3.0-or-later
// The list Import opens first: the window's journals by start and end, function, number of
// readings and whether they were interrupted, newest first.
#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class RecordingsDialog;
}

class RecordingsDialog : public QDialog
{
    Q_OBJECT

public:
    RecordingsDialog(const QString &folder, QWidget *parent = nullptr);
    ~RecordingsDialog() override;

    // No journal to list.
    bool isEmpty() const;
    // After Accepted: the journal to open, or empty when another file is to be chosen.
    QString chosen() const { return m_chosen; }

private slots:
    void on_pbOpen_clicked();
    void on_pbOtherFile_clicked();
    void on_pbCancel_clicked();

private:
    Ui::RecordingsDialog *ui;
    QString m_chosen;
};

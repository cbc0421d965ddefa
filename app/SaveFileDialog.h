// SPDX-License-Identifier: GPL-3.0-or-later
// The save-file dialog of the export and image actions: a typed name gets the filter's suffix.
#pragma once

#include <QFileDialog>
#include <QStringList>

class SaveFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    // suffix (without its dot) is added to a name that does not end in one of keptSuffixes
    // (lower case, compared without regard to case). The dialog starts in the folder of the
    // last save, else in Documents, with a name of the application and the present minute.
    SaveFileDialog(QWidget *parent, const QString &caption, const QString &filter,
                   const QString &suffix, const QStringList &keptSuffixes);

    // The chosen name with its suffix, or an empty name when the user cancelled.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                   const QString &suffix, const QStringList &keptSuffixes);

    // "run" and "run.2024" become "run.xls" and "run.2024.xls"; "run.xls" and "run.XLS" stay.
    static QString withSuffix(const QString &name, const QString &suffix,
                              const QStringList &keptSuffixes);

public slots:
    void accept() override;

private:
    // The suffix of the chosen filter when it is one of keptSuffixes, else suffix.
    QString filterSuffix() const;

    QString suffix;
    QStringList keptSuffixes;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The save-file dialog of the export and image actions.
#include "SaveFileDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

// Where the user saved last in this run; the next dialog of either kind starts there.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

QString startFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

SaveFileDialog::SaveFileDialog(QWidget *parent, const QString &caption, const QString &filter,
                               const QString &suffix, const QStringList &keptSuffixes)
    : QFileDialog(parent, caption, startFolder(), filter), suffix(suffix),
      keptSuffixes(keptSuffixes)
{
    setAcceptMode(AcceptSave);
    // Covers a name without any dot in the platform's own dialog too.
    setDefaultSuffix(suffix);
    // Another filter: the suggested or typed name follows it ("run.xls" becomes "run.csv").
    connect(this, &QFileDialog::filterSelected, this, [this] {
        const QString chosen = filterSuffix();
        setDefaultSuffix(chosen);
        auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        const QString name = edit->text();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0 && this->keptSuffixes.contains(name.mid(dot + 1).toLower()))
            edit->setText(name.left(dot + 1) + chosen);
    });
    // "DV215340 2026-12-18 07-30.xls": the meter and the minute, sorted by time in a folder.
    selectFile(QStringLiteral("%1 %2.%3")
                   .arg(QCoreApplication::applicationName(),
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")),
                        suffix));
}

QString SaveFileDialog::getSaveFileName(QWidget *parent, const QString &caption,
                                        const QString &filter, const QString &suffix,
                                        const QStringList &keptSuffixes)
{
    SaveFileDialog dialog(parent, caption, filter, suffix, keptSuffixes);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString name = dialog.selectedFiles().constFirst();
    if (name.isEmpty())
        return name;
    lastFolder() = QFileInfo(name).absolutePath();
    return withSuffix(name, dialog.filterSuffix(), keptSuffixes);
}

QString SaveFileDialog::withSuffix(const QString &name, const QString &suffix,
                                   const QStringList &keptSuffixes)
{
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty())
        return name;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && keptSuffixes.contains(fileName.mid(dot + 1).toLower()))
        return name;
    return name.endsWith(QLatin1Char('.')) ? name + suffix : name + QLatin1Char('.') + suffix;
}

void SaveFileDialog::accept()
{
    // The name is completed before the dialog checks it, so that replacing an existing file
    // of the completed name is asked about as usual.
    auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (edit && !edit->text().trimmed().isEmpty()) {
        const QString typed = edit->text().trimmed();
        const QString completed = withSuffix(typed, filterSuffix(), keptSuffixes);
        const QFileInfo target(QFileInfo(typed).isAbsolute() ? typed : directory().filePath(typed));
        if (completed != typed && !target.isDir())
            edit->setText(completed);
    }
    QFileDialog::accept();
}

QString SaveFileDialog::filterSuffix() const
{
    // "CSV file (*.csv)" gives "csv"; a filter of no known suffix, the dialog's own.
    const QString filter = selectedNameFilter();
    const int star = filter.indexOf(QLatin1String("*."));
    const QString named =
        star < 0 ? QString() : filter.mid(star + 2).section(QLatin1Char(')'), 0, 0).trimmed();
    return keptSuffixes.contains(named.toLower()) ? named.toLower() : suffix;
}

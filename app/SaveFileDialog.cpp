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
    return withSuffix(name, suffix, keptSuffixes);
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
        const QString completed = withSuffix(typed, suffix, keptSuffixes);
        const QFileInfo target(QFileInfo(typed).isAbsolute() ? typed : directory().filePath(typed));
        if (completed != typed && !target.isDir())
            edit->setText(completed);
    }
    QFileDialog::accept();
}

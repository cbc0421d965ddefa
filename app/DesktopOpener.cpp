// SPDX-License-Identifier: GPL-3.0-or-later
// Files opened in the desktop's application for them, and the user told when none opened them.
#include "DesktopOpener.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

namespace {

void tellNoApplication(QWidget *window)
{
    QMessageBox::information(window, QString(),
                             DesktopOpener::tr("No application is installed to open this file."),
                             QMessageBox::Ok);
}

} // namespace

void DesktopOpener::open(QWidget *window, const QString &fileName)
{
    // Qt's own opener starts xdg-open detached and so never learns that it failed.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        tellNoApplication(window);
        return;
    }
    // Owned by the window: without a desktop of its own, xdg-open waits for the application it
    // started, which outlives it when the window closes first.
    auto *process = new QProcess(window);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), window,
                     [window, process](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tellNoApplication(window);
                     });
    QObject::connect(process, &QProcess::errorOccurred, window,
                     [window, process](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         tellNoApplication(window);
                     });
    process->start(opener, {QFileInfo(fileName).absoluteFilePath()});
}

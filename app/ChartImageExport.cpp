// SPDX-License-Identifier: GPL-3.0-or-later
// The chart, or both charts in dual display, saved as images, and the user told of a failure.
#include "ChartImageExport.h"

#include "DMMChart.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

QStringList ChartImageExport::fileNames(const QString &chosen, int chartCount)
{
    if (chartCount < 2)
        return {chosen};
    const QFileInfo info(chosen);
    const QString pattern = QStringLiteral("%1/%2.%3");
    QStringList names;
    for (int chart = 1; chart <= chartCount; ++chart)
        names << pattern.arg(info.absolutePath(),
                             info.baseName() + QStringLiteral("_%1").arg(chart), info.suffix());
    return names;
}

bool ChartImageExport::save(QWidget *window, const QList<const DMMChart *> &charts,
                            const QString &chosen)
{
    const QStringList names = fileNames(chosen, charts.size());
    QStringList failed;
    for (int chart = 0; chart < charts.size(); ++chart) {
        if (!charts.at(chart)->saveImage(names.at(chart)))
            failed << QDir::toNativeSeparators(names.at(chart));
    }
    if (failed.isEmpty())
        return true;
    // A full disk, a FIFO, a folder or a device in the file's place: each file is whole or
    // absent, and the user learns which are absent.
    QMessageBox::information(
        window, QString(),
        tr("The chart image could not be saved:\n%1").arg(failed.join(QLatin1Char('\n'))),
        QMessageBox::Ok);
    return false;
}

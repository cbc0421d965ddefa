// SPDX-License-Identifier: GPL-3.0-or-later
// The chart, or both charts in dual display, saved as images, and the user told of a failure.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class DMMChart;
class QWidget;

class ChartImageExport
{
    Q_DECLARE_TR_FUNCTIONS(ChartImageExport)

public:
    // The files for chartCount charts under the chosen name: the name itself for one; for two,
    // DIR/BASE_1.SUFFIX and DIR/BASE_2.SUFFIX, BASE being the file name up to its first dot.
    static QStringList fileNames(const QString &chosen, int chartCount);

    // Saves each chart to its file; when any could not be written, window says which.
    // True when all were written.
    static bool save(QWidget *window, const QList<const DMMChart *> &charts, const QString &chosen);
};

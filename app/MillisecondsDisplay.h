// SPDX-License-Identifier: GPL-3.0-or-later
// The choice "Show milliseconds": the record table's time column and the charts' hover show
// the milliseconds of each time stamp; kept in the settings file.
#pragma once

#include <QList>
#include <QObject>

class DMMChart;
class LimitWatch;
class QCheckBox;
class QTableView;
class QXmlStreamWriter;
class TimeStampDelegate;

class MillisecondsDisplay : public QObject
{
    Q_OBJECT

public:
    // table shows a DataModel, its rows marked by limits; the stored choice is applied at once.
    MillisecondsDisplay(QTableView *table, const LimitWatch *limits,
                        const QList<DMMChart *> &charts, QObject *parent);

    bool isShown() const { return m_shown; }
    void setShown(bool on);
    // Written only when set, so that a file without the choice stays as it was.
    void writeSettings(QXmlStreamWriter &xml) const;
    // The Options dialog's check box.
    void fill(QCheckBox *box) const;
    void apply(const QCheckBox *box);

private:
    QTableView *m_table;
    TimeStampDelegate *m_delegate;
    QList<DMMChart *> m_charts;
    bool m_shown = false;
    int m_secondsWidth = 0; // the time column's width without milliseconds
};

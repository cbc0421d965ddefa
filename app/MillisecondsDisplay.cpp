// SPDX-License-Identifier: GPL-3.0-or-later
// The choice "Show milliseconds": the record table's time column and the charts' hover show
// the milliseconds of each time stamp; kept in the settings file.
#include "MillisecondsDisplay.h"

#include "DMMChart.h"
#include "DataModel.h"
#include "SettingsReader.h"
#include "TimeStampDelegate.h"

#include <QCheckBox>
#include <QStyle>
#include <QTableView>
#include <QXmlStreamWriter>

namespace {
// One flag, m_shown, governs the time column's delegate and the charts. The constructor takes it
// from the settings, and later changes, the check box's through apply() included, go through
// setShown(), which passes the flag on and then fits the column. The width from before is held
// while milliseconds show, so that switching off can bring it back.
const QString settingKey = QStringLiteral("ShowMilliseconds");
} // namespace

MillisecondsDisplay::MillisecondsDisplay(QTableView *table, const LimitWatch *limits,
                                         const QList<DMMChart *> &charts, QObject *parent)
    : QObject(parent), m_table(table), m_delegate(new TimeStampDelegate(limits, table)),
      m_charts(charts)
{
    table->setItemDelegateForColumn(DataModel::TimeColumn, m_delegate);
    bool shown = false;
    SettingsReader::readFile([&shown](const QString &key, const QString &text) {
        if (key == settingKey)
            shown = SettingsReader::toInt(text) != 0;
        return false;
    });
    // With nothing stored this returns at once, as m_shown starts out false.
    setShown(shown);
}

void MillisecondsDisplay::setShown(bool on)
{
    // Without this test a second call with true would save the widened column as m_secondsWidth,
    // and switching off could no longer narrow it.
    if (on == m_shown)
        return;
    m_shown = on;
    m_delegate->setMilliseconds(on);
    for (DMMChart *chart : qAsConst(m_charts))
        chart->setShowMilliseconds(on);
    // Wide enough for the longer stamp, and back to the width it had without.
    if (on) {
        m_secondsWidth = m_table->columnWidth(DataModel::TimeColumn);
        const int margin =
            m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1;
        // With a stamp of 150 pixels, a margin of 3 and a grid line this gives 150 + 6 + 1 = 157:
        // a column of 130 grows to 157, one of 200 stays.
        const int needed =
            m_table->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00.000")) +
            2 * margin + (m_table->showGrid() ? 1 : 0);
        m_table->setColumnWidth(DataModel::TimeColumn, qMax(m_secondsWidth, needed));
    } else if (m_secondsWidth > 0) {
        m_table->setColumnWidth(DataModel::TimeColumn, m_secondsWidth);
    }
    m_table->viewport()->update();
}

void MillisecondsDisplay::writeSettings(QXmlStreamWriter &xml) const
{
    if (m_shown)
        xml.writeTextElement(settingKey, QStringLiteral("1"));
}

void MillisecondsDisplay::fill(QCheckBox *box) const
{
    box->setChecked(m_shown);
}

void MillisecondsDisplay::apply(const QCheckBox *box)
{
    setShown(box->isChecked());
}

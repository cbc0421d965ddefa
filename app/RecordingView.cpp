// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#include "RecordingView.h"

#include "ChartPoint.h"
#include "DMMChart.h"
#include "DataModel.h"
#include "FunctionCodes.h"
#include "LoadedRecording.h"

RecordingView::RecordingView(DataModel *model, DMMChart *chart, DMMChart *chart2)
    : m_model(model), m_chart(chart), m_chart2(chart2)
{
}

bool RecordingView::isEmpty() const
{
    return m_model->rowCount() == 0;
}

void RecordingView::show(const LoadedRecording &recording)
{
    m_model->clear();
    m_chart->clearData();
    m_chart2->clearData();
    const bool dual = recording.functionCode == FunctionCodes::dualDisplay;
    m_chart2->setVisible(dual);
    const QString alternating = QStringLiteral("AC");

    std::vector<DataModel::Row> rows;
    rows.reserve(recording.readings.size());
    for (const Reading &reading : recording.readings) {
        // The time as the clock showed it where it was recorded.
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(
            reading.msecsSinceEpoch, Qt::OffsetFromUTC, reading.utcOffsetSeconds);
        rows.push_back({time, reading.function, reading.range, reading.valueText, reading.unit});
        DMMChart *target = dual && reading.coupling != alternating ? m_chart2 : m_chart;
        target->appendPoint(
            new ChartPoint(reading.value, reading.valueText, time, reading.function, reading.unit),
            0);
    }
    m_model->appendRows(std::move(rows));
    // Files of the logger keep no function code; their values are in base units, which a
    // prefix shows best.
    m_chart->setAutoPrefix(recording.functionCode < 0 ||
                           FunctionCodes::chartPrefixed(recording.functionCode));
    if (dual)
        m_chart2->setAutoPrefix(false);
}

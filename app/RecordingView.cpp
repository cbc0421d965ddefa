// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#include "RecordingView.h"

#include "DMMChart.h"
#include "DataModel.h"
#include "FunctionCodes.h"
#include "LoadedRecording.h"
#include "PackedReadings.h"

#include <QVector>
#include <thread>
#include <utility>
#include <vector>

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
    const bool dual = recording.functionCode == FunctionCodes::dualDisplay;
    const std::vector<Reading> &readings = recording.readings;

    // A table row and a chart point per reading, packed in parts side by side for a long
    // recording; the model and the charts then take them over on this thread, where the
    // first part of each is only handed over and the others are joined in bulk.
    struct Part
    {
        PackedReadings rows;
        PackedReadings points[2]; // the first chart's, the second's
        QVector<double> values[2];
    };
    const size_t count = readings.size();
    const size_t partCount = count >= 200000 ? 4 : 1;
    std::vector<Part> parts(partCount);
    auto build = [&](size_t part) {
        const size_t begin = count * part / partCount;
        const size_t end = count * (part + 1) / partCount;
        const QString alternating = QStringLiteral("AC");
        Part &out = parts[part];
        for (size_t i = begin; i < end; ++i) {
            const Reading &reading = readings[i];
            // The time as the clock showed it where it was recorded.
            const QDateTime time = QDateTime::fromMSecsSinceEpoch(
                reading.msecsSinceEpoch, Qt::OffsetFromUTC, reading.utcOffsetSeconds);
            out.rows.append(time, reading.function, reading.range, reading.valueText, reading.unit);
            const int chart = dual && reading.coupling != alternating ? 1 : 0;
            out.points[chart].append(time, reading.function, QString(), reading.valueText,
                                     reading.unit);
            out.values[chart].append(reading.value);
        }
    };
    std::vector<std::thread> threads;
    for (size_t part = 1; part < partCount; ++part)
        threads.emplace_back(build, part);
    build(0);
    for (std::thread &thread : threads)
        thread.join();

    m_model->clear();
    m_chart->clearData();
    m_chart2->clearData();
    m_chart2->setVisible(dual);
    for (Part &part : parts) {
        m_model->appendRows(std::move(part.rows));
        m_chart->appendPoints(std::move(part.points[0]), part.values[0], 0);
        m_chart2->appendPoints(std::move(part.points[1]), part.values[1], 0);
    }
    // Files of the logger keep no function code; their values are in base units, which a
    // prefix shows best.
    m_chart->setAutoPrefix(recording.functionCode < 0 ||
                           FunctionCodes::chartPrefixed(recording.functionCode));
    if (dual)
        m_chart2->setAutoPrefix(false);
}

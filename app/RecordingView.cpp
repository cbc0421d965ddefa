// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#include "RecordingView.h"

#include "DMMChart.h"
#include "DataModel.h"
#include "FunctionCodes.h"
#include "LoadedRecording.h"
#include "PackedReadings.h"

#include <QVector>
#include <functional>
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
    // recording, and the parts joined side by side too: the model and the charts then only
    // take the whole over on this thread.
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
        out.values[0].reserve(int(end - begin));
        for (size_t i = begin; i < end; ++i) {
            const Reading &reading = readings[i];
            // The time as the clock showed it where it was recorded.
            out.rows.append(reading.msecsSinceEpoch, reading.utcOffsetSeconds, reading.function,
                            reading.range, reading.valueText, reading.unit);
            const int chart = dual && reading.coupling != alternating ? 1 : 0;
            out.points[chart].append(reading.msecsSinceEpoch, reading.utcOffsetSeconds,
                                     reading.function, QString(), reading.valueText, reading.unit);
            out.values[chart].append(reading.value);
        }
    };
    auto runSideBySide = [](const std::vector<std::function<void()>> &jobs) {
        std::vector<std::thread> threads;
        for (size_t job = 1; job < jobs.size(); ++job)
            threads.emplace_back(jobs[job]);
        jobs.front()();
        for (std::thread &thread : threads)
            thread.join();
    };
    std::vector<std::function<void()>> builds;
    for (size_t part = 0; part < partCount; ++part)
        builds.emplace_back([&build, part] { build(part); });
    runSideBySide(builds);
    Part &whole = parts.front();
    runSideBySide({[&] {
                       for (size_t part = 1; part < partCount; ++part)
                           whole.rows.append(std::move(parts[part].rows));
                   },
                   [&] {
                       for (int chart = 0; chart < 2; ++chart) {
                           for (size_t part = 1; part < partCount; ++part) {
                               whole.points[chart].append(std::move(parts[part].points[chart]));
                               whole.values[chart] += parts[part].values[chart];
                               parts[part].values[chart] = QVector<double>();
                           }
                       }
                   }});

    m_model->clear();
    m_chart->clearData();
    m_chart2->clearData();
    m_chart2->setVisible(dual);
    m_model->appendRows(std::move(whole.rows));
    m_chart->appendPoints(std::move(whole.points[0]), whole.values[0], 0);
    m_chart2->appendPoints(std::move(whole.points[1]), whole.values[1], 0);
    // Files of the logger keep no function code; their values are in base units, which a
    // prefix shows best.
    m_chart->setAutoPrefix(recording.functionCode < 0 ||
                           FunctionCodes::chartPrefixed(recording.functionCode));
    if (dual)
        m_chart2->setAutoPrefix(false);
}

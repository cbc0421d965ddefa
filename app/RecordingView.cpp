// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#include "RecordingView.h"

#include "DMMChart.h"
#include "DataModel.h"
#include "FunctionCodes.h"
#include "PackedRecording.h"

#include <QObject>
#include <memory>
#include <thread>
#include <utility>

RecordingView::RecordingView(DataModel *model, DMMChart *chart, DMMChart *chart2)
    : m_model(model), m_chart(chart), m_chart2(chart2)
{
}

RecordingView::Prepared RecordingView::prepare(std::vector<PackedRecording> &&parts,
                                               int functionCode)
{
    Prepared prepared;
    prepared.functionCode = functionCode;
    // The table's rows, and each chart's points and value blocks, side by side.
    auto joinRows = [&] {
        for (PackedRecording &part : parts)
            prepared.rows.append(std::move(part.rows));
    };
    auto joinChart = [&](size_t chart) {
        QVector<double> values;
        for (PackedRecording &part : parts) {
            prepared.points[chart].append(std::move(part.points[chart]));
            if (values.isEmpty())
                values.swap(part.values[chart]);
            else
                values += part.values[chart];
            part.values[chart] = QVector<double>();
        }
        prepared.values[chart].append(std::move(values));
    };
    std::thread rows(joinRows);
    std::thread second(joinChart, size_t(1));
    joinChart(0);
    second.join();
    rows.join();
    parts.clear();
    return prepared;
}

bool RecordingView::isEmpty() const
{
    return m_model->rowCount() == 0;
}

void RecordingView::show(Prepared &&recording, const std::function<void()> &shown)
{
    const bool dual = recording.functionCode == FunctionCodes::dualDisplay;
    m_model->clear();
    m_chart->clearData();
    m_chart2->clearData();
    m_chart2->setVisible(dual);
    // Until the last slice of rows is shown; gone with the model.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(m_model, &DataModel::rowsShown, m_model, [waiting, shown] {
        QObject::disconnect(*waiting);
        shown();
    });
    m_model->appendRows(std::move(recording.rows));
    if (!m_model->showingRows() && *waiting) {
        QObject::disconnect(*waiting);
        shown();
    }
    m_chart->appendPoints(std::move(recording.points[0]), std::move(recording.values[0]), 0);
    m_chart2->appendPoints(std::move(recording.points[1]), std::move(recording.values[1]), 0);
    // Files of the logger keep no function code; their values are in base units, which a
    // prefix shows best.
    m_chart->setAutoPrefix(recording.functionCode < 0 ||
                           FunctionCodes::chartPrefixed(recording.functionCode));
    if (dual)
        m_chart2->setAutoPrefix(false);
}

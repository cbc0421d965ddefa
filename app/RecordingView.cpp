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

RecordingView::Prepared RecordingView::prepare(PackedRecording &&recording, int functionCode)
{
    Prepared prepared;
    prepared.functionCode = functionCode;
    prepared.rows = std::move(recording.rows);
    // Each chart's value blocks side by side.
    auto fill = [&](size_t chart) {
        prepared.points[chart] = std::move(recording.points[chart]);
        prepared.values[chart].append(std::move(recording.values[chart]));
    };
    std::thread second(fill, size_t(1));
    fill(0);
    second.join();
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#include "RecordingView.h"

#include "DMMChart.h"
#include "DataModel.h"
#include "FunctionCodes.h"
#include "PackedRecording.h"

#include <utility>

RecordingView::RecordingView(DataModel *model, DMMChart *chart, DMMChart *chart2)
    : m_model(model), m_chart(chart), m_chart2(chart2)
{
}

bool RecordingView::isEmpty() const
{
    return m_model->rowCount() == 0;
}

void RecordingView::show(PackedRecording &&recording, int functionCode)
{
    const bool dual = functionCode == FunctionCodes::dualDisplay;
    // The recording was packed where it was read: the model and the charts, emptied first,
    // take it over whole.
    m_model->clear();
    m_chart->clearData();
    m_chart2->clearData();
    m_chart2->setVisible(dual);
    m_model->appendRows(std::move(recording.rows));
    m_chart->appendPoints(std::move(recording.points[0]), recording.values[0], 0);
    m_chart2->appendPoints(std::move(recording.points[1]), recording.values[1], 0);
    recording.values = {};
    // Files of the logger keep no function code; their values are in base units, which a
    // prefix shows best.
    m_chart->setAutoPrefix(functionCode < 0 || FunctionCodes::chartPrefixed(functionCode));
    if (dual)
        m_chart2->setAutoPrefix(false);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#pragma once

class DataModel;
class DMMChart;
struct PackedRecording;

class RecordingView
{
public:
    RecordingView(DataModel *model, DMMChart *chart, DMMChart *chart2);

    bool isEmpty() const;
    // Replaces the table's and the charts' contents with the recording, routed and scaled as
    // it was when recorded under the meter's functionCode; recording is empty afterwards.
    void show(PackedRecording &&recording, int functionCode);

private:
    DataModel *m_model;
    DMMChart *m_chart;
    DMMChart *m_chart2;
};

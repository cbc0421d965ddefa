// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#pragma once

#include "MinMaxBlocks.h"
#include "PackedReadings.h"

#include <array>
#include <functional>

class DataModel;
class DMMChart;
struct PackedRecording;

class RecordingView
{
public:
    // A recording made ready on any thread for the window to take over whole.
    struct Prepared
    {
        PackedReadings rows;
        std::array<PackedReadings, 2> points;
        std::array<MinMaxBlocks, 2> values;
        int functionCode = -1;
    };

    RecordingView(DataModel *model, DMMChart *chart, DMMChart *chart2);

    // Touches no widget: runs on the thread that read the recording, recorded under the meter's
    // functionCode. recording is empty afterwards.
    static Prepared prepare(PackedRecording &&recording, int functionCode);

    bool isEmpty() const;
    // Replaces the table's and the charts' contents with the recording, routed and scaled as
    // it was when recorded; recording is empty afterwards. The table shows its rows over the
    // next turns of the event loop; shown is called once it shows them all, or they are gone.
    void show(Prepared &&recording, const std::function<void()> &shown);

private:
    DataModel *m_model;
    DMMChart *m_chart;
    DMMChart *m_chart2;
};

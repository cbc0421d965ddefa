// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded data as the window shows it: the table model and the two charts.
#pragma once

#include "MinMaxBlocks.h"
#include "PackedReadings.h"

#include <array>
#include <functional>
#include <vector>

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

    // Joins the parts of a recording recorded under the meter's functionCode; touches no
    // widget, so runs on the thread that read it. parts are empty afterwards.
    static Prepared prepare(std::vector<PackedRecording> &&parts, int functionCode);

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

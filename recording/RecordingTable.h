// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own table in a journal: the function the recording was made under.
#pragma once

namespace RecordingTable {

// The table "recording": one row a journal, the meter's function code of its readings (the
// dual display routes its readings to two charts by it, the chart scales by it).
extern const char schema[];
extern const char insert[]; // run_id, function_code
extern const char select[]; // function_code

} // namespace RecordingTable

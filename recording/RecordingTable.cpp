// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own table in a journal: the function the recording was made under.
#include "RecordingTable.h"

namespace RecordingTable {

const char schema[] = "CREATE TABLE IF NOT EXISTS recording ("
                      "run_id TEXT PRIMARY KEY REFERENCES runs(run_id),"
                      "function_code INTEGER NOT NULL);";
const char insert[] = "INSERT INTO recording (run_id, function_code) VALUES (?, ?)";
const char select[] = "SELECT function_code FROM recording LIMIT 1";

} // namespace RecordingTable

// SPDX-License-Identifier: GPL-3.0-or-later
// A reading as the logger publishes it to a broker, read back: the reading, its run and number.
#pragma once

#include "Reading.h"
#include "ReadingParser.h"
#include "RunInfo.h"

#include <QByteArray>

struct ReadingMessage
{
    Reading reading;
    qint64 seq = 0;
    // The run as far as the message tells it; what it leaves out is filled in by run().
    RunInfo run;

    // Members are taken by name and unknown ones left aside, so that publishers that add
    // members stay readable. False for a payload that is not a reading with a run id, a device
    // and a sequence number of 1 or more.
    bool parse(const QByteArray &payload);

private:
    ReadingParser m_parser;
};

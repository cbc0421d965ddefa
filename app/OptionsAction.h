// SPDX-License-Identifier: GPL-3.0-or-later
// The Options action: the dialog filled from the meter's sampling options, the language, the
// lab broker and the choice of milliseconds, and what the user accepted applied to them.
#pragma once

#include <QString>

class IMyDmm;
class LabBrokerSetup;
class MillisecondsDisplay;
class QWidget;

namespace OptionsAction {

// language ("EN" or "OTHER") changes only when the dialog is accepted; with fixedLanguage the
// dialog offers no language choice.
void run(QWidget *window, IMyDmm &myDmm, LabBrokerSetup &labBroker,
         MillisecondsDisplay &milliseconds, bool fixedLanguage, QString &language);

} // namespace OptionsAction

// SPDX-License-Identifier: GPL-3.0-or-later
// The Options action: the dialog filled from the meter's sampling options, the language, the
// lab broker and the choice of milliseconds, and what the user accepted applied to them.
#include "OptionsAction.h"

#include "IMyDmm.h"
#include "LabBrokerSetup.h"
#include "MillisecondsDisplay.h"
#include "OptionDialog.h"

#include <QCheckBox>
#include <QSpinBox>

void OptionsAction::run(QWidget *window, IMyDmm &myDmm, LabBrokerSetup &labBroker,
                        MillisecondsDisplay &milliseconds, bool fixedLanguage, QString &language)
{
    OptionDialog dialog(fixedLanguage, window);
    dialog.spbSamplePoints->setValue(myDmm.samplePoints());
    dialog.chkInfinite->setChecked(myDmm.infinite());
    dialog.spbSampleRate->setValue(myDmm.sampleRate());
    dialog.chkSkipRepeat->setChecked(myDmm.skipRepeat());
    dialog.spbSamplePoints->setEnabled(!myDmm.infinite());
    dialog.setLanguageIndex(language == QLatin1String("OTHER") ? 1 : 0);
    labBroker.fill(dialog.grpLabBroker);
    milliseconds.fill(dialog.chkShowMilliseconds);
    if (dialog.exec() != QDialog::Accepted)
        return;
    labBroker.apply(dialog.grpLabBroker);
    milliseconds.apply(dialog.chkShowMilliseconds);
    myDmm.setSampleRate(dialog.spbSampleRate->value());
    myDmm.setInfinite(dialog.chkInfinite->isChecked());
    myDmm.setSkipRepeat(dialog.chkSkipRepeat->isChecked());
    myDmm.setSamplePoints(dialog.spbSamplePoints->value());
    language = dialog.languageIndex() == 0 ? QStringLiteral("EN") : QStringLiteral("OTHER");
}

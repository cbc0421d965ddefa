// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog for the interface language and the meter's sampling options.
#pragma once

#include <QDialog>

class LabBrokerGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

class OptionDialog : public QDialog
{
    Q_OBJECT

public:
    // With fixedLanguage the language choice is left out.
    explicit OptionDialog(bool fixedLanguage, QWidget *parent = nullptr);

    // 0 stands for English, 1 for the second language.
    void setLanguageIndex(int index);
    int languageIndex() const { return currentLanguageIndex; }

public slots:
    void slotBtnClicked();
    void on_infinite_toggled(bool checked);

private slots:
    void on_cbbLanguage_currentIndexChanged(int index);

private:
    bool fixedLanguage;
    int initialLanguageIndex = 0;
    int currentLanguageIndex = 0;

public:
    // Filled and read by the caller around exec().
    QSpinBox *spbSamplePoints;
    QSpinBox *spbSampleRate;
    QCheckBox *chkSkipRepeat;
    QCheckBox *chkInfinite;
    QCheckBox *chkShowMilliseconds;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QComboBox *cbbLanguage;
    LabBrokerGroup *grpLabBroker;
};

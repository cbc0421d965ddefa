// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog for the interface language and the meter's sampling options.
#include "OptionDialog.h"

#include "LabBrokerGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

// Lays out the option widgets and keeps their state, but applies nothing itself: the caller sets
// the values, runs the dialog and reads the widgets back once it is accepted. Both buttons end in
// slotBtnClicked(), which turns the click into accept or reject. The language is held as two
// indices, the one the dialog opened with and the one now chosen, and the restart message depends
// on their difference.
OptionDialog::OptionDialog(bool fixedLanguage, QWidget *parent)
    : QDialog(parent), fixedLanguage(fixedLanguage), spbSamplePoints(new QSpinBox(this)),
      spbSampleRate(new QSpinBox(this)), chkSkipRepeat(new QCheckBox(this)),
      chkInfinite(new QCheckBox(tr("Infinite"), this)), chkShowMilliseconds(new QCheckBox(this)),
      btnOk(new QPushButton(tr("Ok"), this)), btnCancel(new QPushButton(tr("Cancel"), this)),
      cbbLanguage(new QComboBox(this)), grpLabBroker(new LabBrokerGroup(this))
{
    setWindowTitle(tr("Options"));
    spbSamplePoints->setObjectName(QStringLiteral("spbSamplePoints"));
    spbSampleRate->setObjectName(QStringLiteral("spbSampleRate"));
    chkSkipRepeat->setObjectName(QStringLiteral("chkSkipRepeat"));
    chkInfinite->setObjectName(QStringLiteral("chkInfinite"));
    chkShowMilliseconds->setObjectName(QStringLiteral("chkShowMilliseconds"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    cbbLanguage->setObjectName(QStringLiteral("cbbLanguage"));

    // A spin box's own range ends at 99 and setValue() clamps to the range, so a stored 5000 would
    // come back as 99. The ranges must therefore be set before the caller fills in values.
    spbSamplePoints->setRange(1, std::numeric_limits<int>::max());
    spbSampleRate->setRange(0, std::numeric_limits<int>::max());
    spbSampleRate->setSuffix(QStringLiteral("mS"));
    cbbLanguage->addItem(tr("English"));
    cbbLanguage->addItem(tr("Chinese"));

    auto *grid = new QGridLayout;
    auto label = [this](const QString &text) {
        auto *caption = new QLabel(text, this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return caption;
    };
    // Moves on with the last widget of each line. Sample points land in row 2 below the language
    // and its blank row, or in row 0 when the language is fixed.
    int row = 0;
    if (fixedLanguage) {
        // A child of the dialog that is in no layout would still be drawn, over the other widgets,
        // so it is hidden. Its index goes on working for languageIndex().
        cbbLanguage->hide();
    } else {
        grid->addWidget(label(tr("Language")), row, 0);
        grid->addWidget(cbbLanguage, row++, 1);
        grid->addWidget(new QLabel(this), row++, 1);
    }
    grid->addWidget(label(tr("Sample points")), row, 0);
    grid->addWidget(spbSamplePoints, row, 1);
    grid->addWidget(chkInfinite, row++, 2);
    grid->addWidget(label(tr("Sample rate")), row, 0);
    grid->addWidget(spbSampleRate, row++, 1);
    grid->addWidget(label(tr("Skip repeat reading")), row, 0);
    grid->addWidget(chkSkipRepeat, row++, 1);
    grid->addWidget(label(tr("Show milliseconds")), row, 0);
    grid->addWidget(chkShowMilliseconds, row, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    btnOk->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(grpLabBroker);
    layout->addLayout(buttons);

    // Connected only after the items are in, since the first addItem() moves the index from -1 to
    // 0 and would call the slot.
    connect(cbbLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OptionDialog::on_cbbLanguage_currentIndexChanged);
    connect(chkInfinite, &QCheckBox::toggled, this, &OptionDialog::on_infinite_toggled);
    connect(btnOk, &QPushButton::clicked, this, &OptionDialog::slotBtnClicked);
    connect(btnCancel, &QPushButton::clicked, this, &OptionDialog::slotBtnClicked);
}

void OptionDialog::setLanguageIndex(int index)
{
    // Stored first, so that the combo box's change signal raises no restart message.
    initialLanguageIndex = index;
    // Set here too, because the combo box sends no signal when index is already its current one.
    currentLanguageIndex = index;
    cbbLanguage->setCurrentIndex(index);
}

void OptionDialog::slotBtnClicked()
{
    // sender() is null when the slot is called directly, which then counts as Cancel.
    if (sender() == btnOk)
        accept();
    else
        reject();
}

void OptionDialog::on_infinite_toggled(bool checked)
{
    // The number stays in the disabled box and can still be read.
    spbSamplePoints->setEnabled(!checked);
}

void OptionDialog::on_cbbLanguage_currentIndexChanged(int index)
{
    currentLanguageIndex = index;
    // Opened with 0, choosing 1 shows the message and going back to 0 does not.
    if (index != initialLanguageIndex)
        QMessageBox::information(this, QString(),
                                 tr("Please restart application for translation to take effect."),
                                 QMessageBox::Ok);
}

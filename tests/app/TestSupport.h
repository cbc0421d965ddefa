// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the window tests: the scripted plug-in, its readings, files written and
// answers to modal boxes.
#pragma once

#include <QByteArray>
#include <QMessageBox>
#include <QString>

#include <functional>

class DmmData;
class DmmMode;
class FakeMeterControl;
class QObject;
class QWidget;

// The scripted plug-in in the test's Lib/ directory: the same instance the window loads.
QObject *fakeRoot();
FakeMeterControl *fake();

// The DC voltage mode of the readings below, unless a test names another.
extern const DmmMode dcVolts;

// A reading as the plug-in builds it: text under function in mode, with the number text shows
// as its value, in volts in the 6 V range, taken on 2026-12-17 at 08:30.
DmmData *reading(const QString &text, const QString &function = QStringLiteral("DC V"),
                 const DmmMode *mode = &dcVolts);
// Such a reading, handed to the window by the scripted plug-in.
void emitReading(const QString &text, const QString &function = QStringLiteral("DC V"),
                 const DmmMode *mode = &dcVolts);

// A file's contents, or "<absent>" when it cannot be read: a missing file is then told apart
// from an empty one.
QByteArray contents(const QString &fileName);

// Runs handler once on the next modal widget that inherits className, from inside its
// event loop; modal boxes that the handler opens in turn can be answered by further calls.
void onNextModal(const char *className, const std::function<void(QWidget *)> &handler);

// Answers the next file dialog with name, or cancels it when name is empty.
void answerNextFileDialog(const QString &name);

// Answers the next modal message box with button and records its text.
void answerNextMessageBox(QString *text, QMessageBox::StandardButton button = QMessageBox::Ok);

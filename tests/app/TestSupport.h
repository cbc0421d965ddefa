// Helpers shared by the window tests: the scripted plug-in and answers to modal boxes.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class FakeMeterControl;
class QObject;
class QWidget;

// The scripted plug-in in the test's Lib/ directory: the same instance the window loads.
QObject *fakeRoot();
FakeMeterControl *fake();

// Runs handler once on the next modal widget that inherits className, from inside its
// event loop; modal boxes that the handler opens in turn can be answered by further calls.
void onNextModal(const char *className, const std::function<void(QWidget *)> &handler);

// Answers the next file dialog with name, or cancels it when name is empty.
void answerNextFileDialog(const QString &name);

// Answers the next modal message box with button and records its text.
void answerNextMessageBox(QString *text, QMessageBox::StandardButton button = QMessageBox::Ok);

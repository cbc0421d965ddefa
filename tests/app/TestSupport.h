// Helpers shared by the window tests: the scripted plug-in and answers to modal boxes.
#pragma once

#include <QMessageBox>
#include <QString>

class FakeMeterControl;
class QObject;

// The scripted plug-in in the test's Lib/ directory: the same instance the window loads.
QObject *fakeRoot();
FakeMeterControl *fake();

// Answers the next modal message box with button and records its text.
void answerNextMessageBox(QString *text, QMessageBox::StandardButton button = QMessageBox::Ok);

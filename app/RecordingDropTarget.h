// SPDX-License-Identifier: GPL-3.0-or-later
// A file dropped on the window opens as a recording.
#pragma once

#include <QObject>

class QWidget;
class RecordingImporter;

class RecordingDropTarget : public QObject
{
    Q_OBJECT

public:
    RecordingDropTarget(QWidget *window, RecordingImporter *importer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RecordingImporter *m_importer;
};

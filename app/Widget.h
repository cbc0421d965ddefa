// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, plug-ins, settings and the slots behind every action.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

class DataModel;
class DMMChart;
class DmmData;
class IDmm;
class IMyDmm;
class InstrumentTools;
class ISerialDevice;
class ICP2110;
class LabBrokerSetup;
class LcdPanel;
class MeterSources;
class MillisecondsDisplay;
class QAction;
class RecordingExport;
class RecordingImporter;
class RecordingJournal;
class RecordingSession;
class RecordingView;
class StatusNotes;
struct TableColumn;

namespace Ui {
class Widget;
}

class Widget : public QMainWindow
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    // Opens a recording from a file; before the window is first shown, once it is.
    void openRecording(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void initObj();
    bool loadPlugins();
    void initConnec();
    void initWidget();
    void initSelf();
    void saveSettings();
    void restoreSettings();
    void restoreUI();
    void slotAction();
    void slotDmmOpened();
    void slotDmmClosed();
    void slotUSBRefreshed(int cnt);
    void on_actionTest_triggered();
    void on_actionManual_triggered();
    void on_actionExport_triggered();
    void on_actionImport_triggered();
    void on_actionStart_triggered();
    void on_actionStop_triggered();
    void on_actionDelete_triggered();
    void on_actionPrint_triggered();
    void on_actionSaveImage_triggered();
    void slotMessage(QString msg);
    void slotDmmDisplay(const DmmData *data);
    void slotActionGroupTriggered(QAction *action);

private:
    // The journal, restore, import and status notes of recordings.
    void initRecordings();
    void scrollTableToNewest();
    // The Delete question; on Yes the table, the charts and the recording are emptied.
    bool askAndDelete();

    Ui::Widget *ui;
    bool fixedLanguage;
    QString language;
    QString model;
    QString version;
    DMMChart *currentChart;
    DataModel *dataModel;
    IDmm *dmm;
    IMyDmm *myDmm;
    ISerialDevice *serialDevice;
    ICP2110 *cp2110;
    QList<TableColumn *> columns;
    bool recording;
    // The stored layout is applied at the first show only.
    bool layoutRestored = false;
    // A scroll to the newest row is queued for the end of this event-loop turn.
    bool tableScrollPending = false;
    std::unique_ptr<LcdPanel> lcd;
    RecordingView *recordingView = nullptr;
    RecordingJournal *journal = nullptr;
    RecordingImporter *importer = nullptr;
    RecordingSession *session = nullptr;
    StatusNotes *statusNotes = nullptr;
    InstrumentTools *instrument = nullptr;
    MillisecondsDisplay *milliseconds = nullptr;
    std::unique_ptr<RecordingExport> exporter;
    // Every plug-in's devices, and the lab broker's settings.
    MeterSources *meterSources = nullptr;
    LabBrokerSetup *labBroker = nullptr;
    // A file named on the command line, opened once the window is shown.
    QString pendingRecording;
};

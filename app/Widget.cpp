// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, plug-ins, settings and the slots behind every action.
#include "Widget.h"
#include "ui_Widget.h"

#include "AfterFirstPaint.h"
#include "ApplicationFile.h"
#include "ApplicationVersion.h"
#include "ChartImageExport.h"
#include "ChartPoint.h"
#include "DMMChart.h"
#include "DataModel.h"
#include "DesktopOpener.h"
#include "DmmData.h"
#include "FunctionCodes.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"
#include "InstrumentTools.h"
#include "JournalRestore.h"
#include "KeyboardAccess.h"
#include "LabBrokerSetup.h"
#include "LcdPanel.h"
#include "MeterCommand.h"
#include "MeterPlugins.h"
#include "MeterSources.h"
#include "MillisecondsDisplay.h"
#include "OptionsAction.h"
#include "RecordTableSizer.h"
#include "RecordingDropTarget.h"
#include "RecordingExport.h"
#include "RecordingImporter.h"
#include "RecordingJournal.h"
#include "RecordingSession.h"
#include "RecordingView.h"
#include "SaveFileDialog.h"
#include "ScreenFit.h"
#include "StatusNotes.h"
#include "TableColumn.h"
#include "TableCopier.h"
#include "TablePrinter.h"
#include "WindowSettings.h"
#include "iconned_dock_style.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImageWriter>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <tuple>
#include <utility>

// Joins the meter plug-ins, the record table, two charts and the recording helpers in one main
// window. The constructor's steps build on each other: loadPlugins() sets the driver pointers that
// the later steps read, and initObj() makes the model and columns that initWidget() and
// initRecordings() hand out. From then on signals drive it: drivers report opening, closing and
// readings, and slotDmmDisplay() passes a reading to the panel and, if the session records it, to
// table, chart and journal. The driver pointers may be null, and connecting may exchange them for
// another plug-in's.
Widget::Widget(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::Widget), fixedLanguage(false), currentChart(nullptr),
      dataModel(nullptr), dmm(nullptr), myDmm(nullptr), serialDevice(nullptr), cp2110(nullptr),
      recording(false)
{
    // Registers the icons by hand, which Qt requires when resources sit in a static library; it
    // has to precede setupUi(), which may load them.
    Q_INIT_RESOURCE(resources);
    ui->setupUi(this);
    // The quit is queued because quitting has no effect before the event loop runs. Construction
    // goes on regardless, so the steps below must cope with null driver pointers.
    if (!loadPlugins())
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    // Needs myDmm from loadPlugins(), since the settings are read into it.
    restoreSettings();
    // Set after restoreSettings, so the file's Model and Version never take effect.
    model = MeterPlugins::meterModel();
    version = applicationVersion();
    initObj();
    initWidget();
    initSelf();
    initConnec();
    // The driver slots connected just before use the journal and the session made here, so this
    // must be done before the event loop delivers a driver's first signal.
    initRecordings();
}

Widget::~Widget()
{
    // Closed while the window is still whole: a closed() signal sent from here finds the session
    // and the actions alive.
    if (dmm)
        dmm->close();
    // It was given the model and both charts, so it goes before ui and dataModel.
    delete recordingView;
    delete ui;
    // The model and the column descriptors belong to the window; the view lets go of the
    // model when it is destroyed.
    delete dataModel;
    qDeleteAll(columns);
    columns.clear();
}

void Widget::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Later show events (a restore from minimised) keep the layout the user has now.
    if (!layoutRestored) {
        // openRecording() reads this flag too: from now on it opens a file at once instead of
        // keeping its name.
        layoutRestored = true;
        restoreUI();
        // Once the window has been seen: the interrupted recording first, then a named file.
        AfterFirstPaint::run(this, [this] {
            // Without every plug-in the window quits at once: nothing is asked.
            if (!dmm || !myDmm || !serialDevice || !cp2110)
                return;
            labBroker->start();
            JournalRestore::offer(journal->folder(), this, importer);
            // The exchange empties the stored name before the file is opened, so it cannot be
            // opened a second time from here.
            if (!pendingRecording.isEmpty())
                importer->open(std::exchange(pendingRecording, QString()));
        });
    }
    // The "v" stands only between two known parts: model "M" and version "1.2" give "M v1.2 ",
    // while with either one empty it is left out.
    const QString separator =
        !model.isEmpty() && !version.isEmpty() ? QStringLiteral("v") : QString();
    setWindowTitle(QStringLiteral("%1 %2%3 ").arg(model).arg(separator).arg(version));
    QCoreApplication::setApplicationName(model);
    QGuiApplication::setApplicationDisplayName(model);
}

void Widget::closeEvent(QCloseEvent *event)
{
    // The source of the readings is stopped before the journal that takes them. The destructor
    // calls close() again, so a driver has to accept a second call.
    if (dmm)
        dmm->close();
    journal->close();
    saveSettings();
    QMainWindow::closeEvent(event);
}

void Widget::initObj()
{
    MeterPlugins{serialDevice, cp2110, dmm, myDmm}.prepare(QCoreApplication::applicationDirPath());

    const QList<QPair<QString, int>> titles = {
        {tr("No."), 1},   {tr("Date/Time"), 3}, {tr("Function"), 3},
        {tr("Range"), 2}, {tr("Value"), 2},     {tr("Unit"), 2},
    };
    for (const auto &title : titles) {
        // The model, the export and the printer are all given these same descriptors, so they must
        // live until the destructor frees them.
        auto *column = new TableColumn;
        column->title = title.first;
        column->width = title.second;
        columns.append(column);
    }
    dataModel = new DataModel(columns);

    const QList<QPair<QAction *, int>> commands = {
        {ui->actionRangeManual, MeterCommand::RangeManual},
        {ui->actionRangeAuto, MeterCommand::RangeAuto},
        {ui->actionRel, MeterCommand::Rel},
        {ui->actionHz, MeterCommand::Hz},
        {ui->actionHold, MeterCommand::Hold},
        {ui->actionLight, MeterCommand::Light},
        {ui->actionSelect, MeterCommand::Select},
        {ui->actionPeak, MeterCommand::Peak},
        {ui->actionExitPeak, MeterCommand::ExitPeak},
        {ui->actionMaxMin, MeterCommand::MaxMin},
        {ui->actionExitMaxMin, MeterCommand::ExitMaxMin},
    };
    auto *group = new QActionGroup(this);
    for (const auto &command : commands) {
        // The command code travels in the action's data; slotActionGroupTriggered() reads it back
        // from there, so a new command needs only a line in the list above.
        command.first->setData(command.second);
        group->addAction(command.first);
    }
    connect(group, &QActionGroup::triggered, this, &Widget::slotActionGroupTriggered);
    meterSources->setCommandActions(group);
}

bool Widget::loadPlugins()
{
    QList<MeterPlugins> each;
    const MeterPlugins found = MeterPlugins::load(QCoreApplication::applicationDirPath(), &each);
    // Made even when plug-ins are lacking, because initObj(), initWidget() and restoreSettings()
    // use these two objects without a null check.
    meterSources = new MeterSources(each, this);
    labBroker = new LabBrokerSetup(meterSources->labBrokers(), this);
    serialDevice = found.serialDevice;
    cp2110 = found.cp2110;
    dmm = found.dmm;
    myDmm = found.myDmm;
    return found.complete();
}

void Widget::initConnec()
{
    // The lab's meters report to the same slots as the computer's own.
    QList<MeterPlugins> sources{MeterPlugins{serialDevice, cp2110, dmm, myDmm}};
    // Only sources with a lab broker are added, as the computer's own drivers already head the
    // list. A driver connected twice would deliver each reading twice, and slotDmmDisplay() would
    // release it twice.
    for (const MeterPlugins &source : meterSources->all()) {
        if (source.labBroker)
            sources.append(source);
    }
    for (const MeterPlugins &source : qAsConst(sources)) {
        if (source.dmm) {
            // The driver is reached as a plain QObject, so its signals are matched by their text
            // at run time. A changed signature still compiles and shows up only as a warning when
            // the connection fails.
            QObject *driver = source.dmm->object();
            connect(driver, SIGNAL(opened()), this, SLOT(slotDmmOpened()));
            connect(driver, SIGNAL(closed()), this, SLOT(slotDmmClosed()));
            connect(driver, SIGNAL(message(QString)), this, SLOT(slotMessage(QString)));
            connect(driver, SIGNAL(display(const DmmData *)), this,
                    SLOT(slotDmmDisplay(const DmmData *)));
        }
        if (source.serialDevice)
            connect(source.serialDevice->object(), SIGNAL(usbRefreshed(int)), this,
                    SLOT(slotUSBRefreshed(int)));
    }
    for (QAction *action :
         {ui->actionConnect, ui->actionDisconnect, ui->actionOption, ui->actionClose})
        connect(action, &QAction::triggered, this, &Widget::slotAction);
}

void Widget::initWidget()
{
    lcd = std::make_unique<LcdPanel>(*ui);

    QHeaderView *header = ui->tv->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    ui->tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tv->setModel(dataModel);
    new RecordTableSizer(ui->tv);
    // The copier makes itself a child of the table and is deleted with it, so no pointer is kept.
    new TableCopier(ui->tv);

    // The state at start-up only; slotUSBRefreshed() keeps it current as devices come and go.
    ui->actionConnect->setEnabled(meterSources->deviceCount() > 0);

    for (DMMChart *chart : {ui->chart, ui->chart2}) {
        chart->setLeftMargin(88);
        chart->setBottomMargin(66);
        chart->setYTitle(tr("Value"));
        chart->setXTitle(tr("Date/Time"));
        chart->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        chart->setDecimals(2);
    }
    // The first chart is the main one; the second stays hidden until slotDmmDisplay() meets a
    // reading of the dual display.
    currentChart = ui->chart;
    ui->chart2->hide();
}

void Widget::initSelf()
{
    ScreenFit::place(this, QSize(1000, 600));
    // takeCentralWidget() hands the widget over to the caller, hence the delete. Without a central
    // widget the docks share the whole window.
    delete takeCentralWidget();
    setDockNestingEnabled(true);

    // An expanding blank widget takes up the free room of the tool bar and pushes the Options
    // action, and what follows it, to the far end.
    auto *spacer = new QWidget(ui->mainToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->mainToolBar->insertWidget(ui->actionOption, spacer);

    iconned_dock_style::install(ui->dwLCD, QStringLiteral(":/image/number.png"), this);
    iconned_dock_style::install(ui->dwRecord, QStringLiteral(":/image/text.png"), this);
    iconned_dock_style::install(ui->dwChart, QStringLiteral(":/image/quxian.png"), this);
}

void Widget::saveSettings()
{
    if (!WindowSettings::write(*this, {fixedLanguage, language, model, version}, myDmm, *labBroker,
                               *milliseconds))
        QMessageBox::warning(this, QString(), tr("Can not open file."), QMessageBox::Ok);
}

void Widget::restoreSettings()
{
    // Reads the language and the options only; the layout waits for restoreUI() at the first show
    // event.
    WindowSettings::read(fixedLanguage, language, myDmm, *labBroker);
}

void Widget::restoreUI()
{
    WindowSettings::restoreLayout(*this);
}

void Widget::slotAction()
{
    // Four actions share this slot and are told apart by the sender; called directly, without a
    // signal, it does nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (action == ui->actionConnect) {
        if (!cp2110 || !dmm)
            return;
        // The devices of every plug-in: the computer's own meters and the lab's.
        const DeviceHandle device = meterSources->choose(this);
        // switchTo() works on this copy and may replace its members. All four pointers are then
        // taken back together, so that the driver, its device and its options stay those of one
        // plug-in.
        MeterPlugins current{serialDevice, cp2110, dmm, myDmm};
        meterSources->switchTo(device, &current);
        std::tie(serialDevice, cp2110, dmm, myDmm) =
            std::tie(current.serialDevice, current.cp2110, current.dmm, current.myDmm);
        cp2110->selectDevice(device);
        // When nothing was chosen the device is null: it still goes to switchTo() and
        // selectDevice(), but nothing is opened and the notes stay as they are.
        if (device) {
            const bool simulated = device->isVirtual();
            // Has to come before open(): the driver's opened() signal leads to slotDmmOpened(),
            // which starts a new journal, and by then the journal must know its device.
            journal->setDevice(device->description, simulated);
            statusNotes->setSimulated(simulated);
        }
        // The actions follow the link once the plug-in reports it opened.
        if (device && !dmm->open(serialDevice))
            QMessageBox::critical(this, QString(), tr("Failed to open device."), QMessageBox::Ok);
    } else if (action == ui->actionDisconnect) {
        if (dmm)
            dmm->close();
    } else if (action == ui->actionOption) {
        if (myDmm)
            OptionsAction::run(this, *myDmm, *labBroker, *milliseconds, fixedLanguage, language);
    } else if (action == ui->actionClose) {
        close();
    }
}

void Widget::slotDmmOpened()
{
    journal->startNew();
    ui->actionConnect->setEnabled(false);
    // Connect and Disconnect are kept opposite while a link opens or closes; StatusNotes reads the
    // state of the link from them.
    ui->actionDisconnect->setEnabled(!ui->actionConnect->isEnabled());
    ui->actionStart->setEnabled(true);
    ui->actionStop->setEnabled(false);
    session->showState();
}

void Widget::slotDmmClosed()
{
    ui->actionConnect->setEnabled(true);
    ui->actionDisconnect->setEnabled(!ui->actionConnect->isEnabled());
    recording = false;
    ui->actionStop->setEnabled(false);
    // Start needs an open link, so both recording actions are off until slotDmmOpened() enables
    // Start again.
    ui->actionStart->setEnabled(false);
    session->showState();
}

void Widget::slotUSBRefreshed(int cnt)
{
    // Each plug-in counts its own devices; Connect offers those of all.
    ui->actionConnect->setEnabled(meterSources->deviceCount(sender(), cnt) != 0);
}

void Widget::on_actionTest_triggered()
{
    if (myDmm)
        myDmm->runTest();
}

void Widget::on_actionManual_triggered()
{
    // Opened with the desktop's PDF viewer.
    const QString manual = findApplicationFile(QStringLiteral("Software User Manual.pdf"));
    if (manual.isEmpty())
        QMessageBox::information(this, QString(), tr("The manual file is not found."),
                                 QMessageBox::Ok);
    else
        DesktopOpener::open(this, manual);
}

void Widget::on_actionExport_triggered()
{
    exporter->chooseAndSave();
}

void Widget::on_actionImport_triggered()
{
    importer->chooseAndOpen();
}

void Widget::openRecording(const QString &fileName)
{
    // Before the first show the name is only kept, and the step after the first paint opens it. A
    // second call in that time replaces the first name.
    if (layoutRestored)
        importer->open(fileName);
    else
        pendingRecording = fileName;
}

void Widget::initRecordings()
{
    // The order matters from here on: the importer is given this view, the drop target the
    // importer, and the milliseconds display the limit watch of the instrument tools. The
    // connections come after both of their ends exist.
    recordingView = new RecordingView(dataModel, ui->chart, ui->chart2);
    journal = new RecordingJournal(model, version, this);
    importer = new RecordingImporter(this, recordingView);
    statusNotes = new StatusNotes(ui->statusBar, ui->actionConnect, ui->actionDisconnect);
    new RecordingDropTarget(this, importer);
    instrument = new InstrumentTools(this, ui->chart, ui->dwRecord, ui->tv, ui->statusBar);
    milliseconds =
        new MillisecondsDisplay(ui->tv, instrument->limitWatch(), {ui->chart, ui->chart2}, this);
    new KeyboardAccess(this);
    exporter = std::make_unique<RecordingExport>(this, *dataModel, columns);
    connect(journal, &RecordingJournal::notSaved, statusNotes, &StatusNotes::showNotSaved);
    session = new RecordingSession(ui->actionStart, ui->actionStop, ui->tbRecord, this);
    connect(session, &RecordingSession::limitReached, statusNotes, &StatusNotes::showLimitReached);
    connect(session, &RecordingSession::previousRecording, statusNotes,
            &StatusNotes::showPreviousRecording);
    // A viewed file is not the journal's own recording, so the journal starts afresh. A restored
    // one, below, is carried on in its own file instead.
    connect(importer, &RecordingImporter::viewed, journal, &RecordingJournal::startNew);
    connect(importer, &RecordingImporter::viewed, session, &RecordingSession::viewFile);
    connect(importer, &RecordingImporter::restored, this,
            [this](const QString &fileName, int functionCode, const QString &function, int rows) {
                journal->continueIn(fileName);
                session->restored(functionCode, function, rows);
            });
}

void Widget::on_actionStart_triggered()
{
    // A file's readings give way to a new recording only when the user agrees to lose them.
    if (session->viewingFile() && dataModel->rowCount() > 0 && !askAndDelete())
        return;
    // The question above appears only when a file with rows is on view; answering No leaves
    // everything as it was, the actions included.
    session->start();
    recording = true;
    ui->actionStart->setEnabled(false);
    ui->actionStop->setEnabled(recording);
}

void Widget::on_actionStop_triggered()
{
    session->stop();
    recording = false;
    // Stop can be followed by Start only while the link is open; after a disconnection both stay
    // disabled.
    ui->actionStart->setEnabled(dmm && dmm->isOpen());
    ui->actionStop->setEnabled(recording);
    session->showState();
}

void Widget::on_actionDelete_triggered()
{
    askAndDelete();
}

bool Widget::askAndDelete()
{
    if (QMessageBox::question(this, QString(), tr("Are you sure you want to delete this data?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // The table, both charts, the journal and the session hold parts of the same recording and are
    // reset together, so that none goes on with readings the others no longer have. The result
    // true tells on_actionStart_triggered() that it may go ahead.
    dataModel->clear();
    currentChart->clearData();
    ui->chart2->clearData();
    journal->startNew();
    session->cleared();
    return true;
}

void Widget::on_actionPrint_triggered()
{
    TablePrinter printer(dataModel);
    printer.setHeading(QStringLiteral("Test Data"));
    printer.setColumns(columns);
    printer.preview();
}

void Widget::on_actionSaveImage_triggered()
{
    // A name may end in any suffix the image writer knows: the format follows it.
    QStringList imageSuffixes;
    // Lower case, so that the suffixes are in one form whatever the image plug-ins report.
    for (const QByteArray &format : QImageWriter::supportedImageFormats())
        imageSuffixes << QString::fromLatin1(format).toLower();
    const QString fileName = SaveFileDialog::getSaveFileName(
        this, tr("Export the chart to a JPEG file."), QStringLiteral("JPEG File(*.jpg)"),
        QStringLiteral("jpg"), imageSuffixes);
    if (fileName.isEmpty())
        return;
    QList<const DMMChart *> charts = {ui->chart};
    // The second chart joins the image only while it is on show, as slotDmmDisplay() makes it for
    // the dual display.
    if (ui->chart2->isVisible())
        charts << ui->chart2;
    ChartImageExport::save(this, charts, fileName);
}

void Widget::slotMessage(QString msg)
{
    // The plug-in's reasons are not shown; a failed open has a message of its own.
    Q_UNUSED(msg)
}

// Owns data from the call on, and each reading ends in one of three ways: deleted while the
// session is paused, deleted when the session declines it, or handed to journal->record(). Any new
// early return has to release it as well.
void Widget::slotDmmDisplay(const DmmData *data)
{
    if (!data)
        return;
    lcd->show(*data);
    // The panel shows every reading; the table and the charts only those recorded.
    if (session->paused()) {
        delete data;
        return;
    }

    // Kept in locals because function and dual are still needed after the reading has been given
    // to the journal.
    const int function = data->mode()->functionCode();
    const bool dual = function == FunctionCodes::dualDisplay;
    ui->chart2->setVisible(dual);

    // Without myDmm the session gets the default limits.
    RecordingSession::Limits limits;
    if (myDmm)
        limits = {myDmm->infinite(), myDmm->samplePoints(), myDmm->skipRepeat()};
    // In the dual display the key is the name of the mode, so two readings of one mode share a key
    // even when their own functions differ. Otherwise the key is the reading's function.
    const QString functionKey = dual ? data->mode()->name() : data->function();
    const RecordingSession::Step step =
        session->take(function, functionKey, data->function(), data->valueText(), limits);
    if (step.startsNew) {
        // Cleared before anything is appended, so that this reading, if recorded, is the first of
        // the new recording.
        dataModel->clear();
        currentChart->clearData();
        if (dual)
            ui->chart2->clearData();
        journal->startNew();
    }
    // The plug-in gave the reading up when it emitted it: one that is not recorded is
    // released here.
    if (!step.record) {
        delete data;
        return;
    }

    // Takes its values out of the reading now; the chart keeps the point after the reading itself
    // is gone.
    auto *point = new ChartPoint(data->value(), data->valueText(), data->dateTime(),
                                 data->function(), data->unit());
    // In the dual display a reading marked "AC" goes to the main chart and any other to the
    // second; outside it everything goes to the main chart.
    DMMChart *target = dual && data->acDc() != QLatin1String("AC") ? ui->chart2 : currentChart;
    dataModel->appendRow(*data);
    // Like appendRow() above, this reads *data and so must stay ahead of journal->record(), after
    // which the reading may be gone at any moment.
    instrument->check(*data);
    // The journal writes the reading on its own thread and releases it there.
    journal->record(data);
    scrollTableToNewest();

    // Works on the saved function code, not on data, which now belongs to the journal.
    currentChart->setAutoPrefix(FunctionCodes::chartPrefixed(function));
    if (dual)
        ui->chart2->setAutoPrefix(false);

    target->appendPoint(point, 0);
}

void Widget::scrollTableToNewest()
{
    // Scrolling lays out every row of the table, so a burst of readings that arrives in one
    // event-loop turn scrolls once, after the last of them.
    if (tableScrollPending)
        return;
    tableScrollPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before scrolling, so that a reading that arrives later asks for a scroll of
            // its own.
            tableScrollPending = false;
            ui->tv->scrollToBottom();
        },
        Qt::QueuedConnection);
}

void Widget::slotActionGroupTriggered(QAction *action)
{
    // Sends exactly one byte, the low eight bits of the action's code: 0x146 would go out as 0x46.
    // It goes to the plug-in that the last connection chose, since slotAction() exchanges myDmm
    // together with the driver.
    if (myDmm)
        myDmm->sendCommand(QByteArray(1, char(action->data().toInt() & 0xFF)));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, plug-ins, settings and the slots behind every action.
#include "Widget.h"
#include "ui_Widget.h"

#include "AfterFirstPaint.h"
#include "ApplicationFile.h"
#include "ApplicationVersion.h"
#include "ChartImageExport.h"
#include "ChartPoint.h"
#include "CsvExport.h"
#include "DMMChart.h"
#include "DataModel.h"
#include "DesktopOpener.h"
#include "DlgChooseDevice.h"
#include "DmmData.h"
#include "ExportRunner.h"
#include "FunctionCodes.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"
#include "InstrumentTools.h"
#include "JournalRestore.h"
#include "KeyboardAccess.h"
#include "LabBrokerSetup.h"
#include "MeterCommand.h"
#include "MeterPlugins.h"
#include "MeterSources.h"
#include "OptionDialog.h"
#include "RecordTableSizer.h"
#include "RecordingDropTarget.h"
#include "RecordingImporter.h"
#include "RecordingJournal.h"
#include "RecordingSession.h"
#include "RecordingView.h"
#include "SafeFileWriter.h"
#include "SaveFileDialog.h"
#include "ScreenFit.h"
#include "SettingsReader.h"
#include "StatusNotes.h"
#include "TableColumn.h"
#include "TableCopier.h"
#include "TablePrinter.h"
#include "iconned_dock_style.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImageWriter>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QXmlStreamWriter>
#include <tuple>
#include <utility>

namespace {

QString boolText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Most readings leave the value as it was; setting a line edit's text redraws it and moves its
// cursor all the same, where a label ignores an unchanged text by itself.
void setTextIfChanged(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

Widget::Widget(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::Widget), fixedLanguage(false), currentChart(nullptr),
      dataModel(nullptr), dmm(nullptr), myDmm(nullptr), serialDevice(nullptr), cp2110(nullptr),
      recording(false)
{
    Q_INIT_RESOURCE(resources);
    ui->setupUi(this);
    if (!loadPlugins())
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    restoreSettings();
    // Set after restoreSettings, so the file's Model and Version never take effect.
    model = MeterPlugins::meterModel();
    version = applicationVersion();
    initObj();
    initWidget();
    initSelf();
    initConnec();
    initRecordings();
}

Widget::~Widget()
{
    if (dmm)
        dmm->close();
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
        layoutRestored = true;
        restoreUI();
        // Once the window has been seen: the interrupted recording first, then a named file.
        AfterFirstPaint::run(this, [this] {
            // Without every plug-in the window quits at once: nothing is asked.
            if (!dmm || !myDmm || !serialDevice || !cp2110)
                return;
            labBroker->start();
            JournalRestore::offer(journal->folder(), this, importer);
            if (!pendingRecording.isEmpty())
                importer->open(std::exchange(pendingRecording, QString()));
        });
    }
    const QString separator =
        !model.isEmpty() && !version.isEmpty() ? QStringLiteral("v") : QString();
    setWindowTitle(QStringLiteral("%1 %2%3 ").arg(model).arg(separator).arg(version));
    QCoreApplication::setApplicationName(model);
    QGuiApplication::setApplicationDisplayName(model);
}

void Widget::closeEvent(QCloseEvent *event)
{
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
    for (const MeterPlugins &source : meterSources->all()) {
        if (source.labBroker)
            sources.append(source);
    }
    for (const MeterPlugins &source : qAsConst(sources)) {
        if (source.dmm) {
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
    ui->lcdFlagTop1->setPixmap(QPixmap(QStringLiteral(":/image/xudianchi.png"))
                                   .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    ui->lcdFlagTop1->hide();

    QHeaderView *header = ui->tv->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    ui->tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tv->setModel(dataModel);
    new RecordTableSizer(ui->tv);
    new TableCopier(ui->tv);

    ui->actionConnect->setEnabled(meterSources->deviceCount() > 0);

    for (DMMChart *chart : {ui->chart, ui->chart2}) {
        chart->setLeftMargin(88);
        chart->setBottomMargin(66);
        chart->setYTitle(tr("Value"));
        chart->setXTitle(tr("Date/Time"));
        chart->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        chart->setDecimals(2);
    }
    currentChart = ui->chart;
    ui->chart2->hide();
}

void Widget::initSelf()
{
    ScreenFit::place(this, QSize(1000, 600));
    delete takeCentralWidget();
    setDockNestingEnabled(true);

    auto *spacer = new QWidget(ui->mainToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->mainToolBar->insertWidget(ui->actionOption, spacer);

    iconned_dock_style::install(ui->dwLCD, QStringLiteral(":/image/number.png"), this);
    iconned_dock_style::install(ui->dwRecord, QStringLiteral(":/image/text.png"), this);
    iconned_dock_style::install(ui->dwChart, QStringLiteral(":/image/quxian.png"), this);
}

void Widget::saveSettings()
{
    const QString fileName = SettingsReader::filePath();
    // The per-user folder may not exist yet; the application directory always does.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const auto produce = [this](QIODevice &file) {
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("options"));
        xml.writeTextElement(QStringLiteral("Geometry"),
                             QString::fromLatin1(saveGeometry().toHex()));
        xml.writeTextElement(QStringLiteral("State"), QString::fromLatin1(saveState(0).toHex()));
        xml.writeTextElement(QStringLiteral("FixedLanguage"), boolText(fixedLanguage));
        xml.writeTextElement(QStringLiteral("Language"), language);
        xml.writeTextElement(QStringLiteral("Model"), model);
        xml.writeTextElement(QStringLiteral("Version"), version);
        if (myDmm) {
            xml.writeTextElement(QStringLiteral("SamplePoints"),
                                 QString::number(myDmm->samplePoints()));
            xml.writeTextElement(QStringLiteral("Infinite"), boolText(myDmm->infinite()));
            xml.writeTextElement(QStringLiteral("SampleRate"),
                                 QString::number(myDmm->sampleRate()));
            xml.writeTextElement(QStringLiteral("SkipRepeat"), boolText(myDmm->skipRepeat()));
        }
        labBroker->writeSettings(xml);
        xml.writeEndElement();
        xml.writeEndDocument();
        return !xml.hasError();
    };
    if (!SafeFileWriter::write(fileName, produce))
        QMessageBox::warning(this, QString(), tr("Can not open file."), QMessageBox::Ok);
}

void Widget::restoreSettings()
{
    SettingsReader::readFile([this](const QString &key, const QString &text) {
        const int number = SettingsReader::toInt(text);
        if (key == QLatin1String("FixedLanguage"))
            fixedLanguage = number != 0;
        else if (key == QLatin1String("Language"))
            language = text;
        else if (labBroker->readSetting(key, text))
            return false;
        else if (!myDmm)
            return false;
        else if (key == QLatin1String("SamplePoints"))
            myDmm->setSamplePoints(number);
        else if (key == QLatin1String("Infinite"))
            myDmm->setInfinite(number != 0);
        else if (key == QLatin1String("SampleRate"))
            myDmm->setSampleRate(number);
        else if (key == QLatin1String("SkipRepeat"))
            myDmm->setSkipRepeat(number != 0);
        return false;
    });
}

void Widget::restoreUI()
{
    SettingsReader::readFile([this](const QString &key, const QString &text) {
        // Data the toolkit rejects leaves the window as it was.
        if (key == QLatin1String("Geometry"))
            restoreGeometry(QByteArray::fromHex(text.toLatin1()));
        else if (key == QLatin1String("State"))
            restoreState(QByteArray::fromHex(text.toLatin1()), 0);
        return false;
    });
    ScreenFit::keepOnScreen(this);
}

void Widget::slotAction()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (action == ui->actionConnect) {
        if (!cp2110 || !dmm)
            return;
        // The devices of every plug-in: the computer's own meters and the lab's.
        DeviceHandle device = nullptr;
        if (meterSources->deviceCount() > 1) {
            DlgChooseDevice dialog(meterSources->devices(), this);
            if (dialog.exec() == QDialog::Accepted)
                device = dialog.selectedDevice();
        } else {
            const QList<DeviceHandle> devices = meterSources->devices();
            if (!devices.isEmpty())
                device = devices.first();
        }
        MeterPlugins current{serialDevice, cp2110, dmm, myDmm};
        meterSources->switchTo(device, &current);
        std::tie(serialDevice, cp2110, dmm, myDmm) =
            std::tie(current.serialDevice, current.cp2110, current.dmm, current.myDmm);
        cp2110->selectDevice(device);
        if (device) {
            const bool simulated = device->isVirtual();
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
        if (!myDmm)
            return;
        OptionDialog dialog(fixedLanguage, this);
        dialog.spbSamplePoints->setValue(myDmm->samplePoints());
        dialog.chkInfinite->setChecked(myDmm->infinite());
        dialog.spbSampleRate->setValue(myDmm->sampleRate());
        dialog.chkSkipRepeat->setChecked(myDmm->skipRepeat());
        dialog.spbSamplePoints->setEnabled(!myDmm->infinite());
        dialog.setLanguageIndex(language == QLatin1String("OTHER") ? 1 : 0);
        labBroker->fill(dialog.grpLabBroker);
        if (dialog.exec() != QDialog::Accepted)
            return;
        labBroker->apply(dialog.grpLabBroker);
        myDmm->setSampleRate(dialog.spbSampleRate->value());
        myDmm->setInfinite(dialog.chkInfinite->isChecked());
        myDmm->setSkipRepeat(dialog.chkSkipRepeat->isChecked());
        myDmm->setSamplePoints(dialog.spbSamplePoints->value());
        language = dialog.languageIndex() == 0 ? QStringLiteral("EN") : QStringLiteral("OTHER");
    } else if (action == ui->actionClose) {
        close();
    }
}

void Widget::slotDmmOpened()
{
    journal->startNew();
    ui->actionConnect->setEnabled(false);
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
    const QString fileName = SaveFileDialog::getSaveFileName(
        this, tr("Export the datas to a excel file."),
        QStringLiteral("Excel File(*.xls);;CSV file (*.csv)"), QStringLiteral("xls"),
        {QStringLiteral("xls"), QStringLiteral("csv")});
    if (fileName.isEmpty())
        return;
    const bool saved = exportToExcel(fileName);
    // A close asked for meanwhile (the session ending, Ctrl+C) goes ahead now, unasked.
    if (closeAfterExport) {
        if (!saved)
            qWarning("The export to %s failed.", qPrintable(QDir::toNativeSeparators(fileName)));
        close();
        return;
    }
    if (!saved) {
        QMessageBox::information(this, QString(), tr("The datas is exported failed."),
                                 QMessageBox::Ok);
        return;
    }
    if (QMessageBox::question(
            this, QString(),
            tr("The datas is exported successfully.\r\nDo you want to open this file?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        DesktopOpener::open(this, fileName);
}

bool Widget::exportToExcel(const QString &fileName)
{
    closeAfterExport = false;
    if (fileName.isEmpty())
        return false;
    if (CsvExport::isCsv(fileName))
        return CsvExport::write(*dataModel, fileName);
    QStringList titles;
    for (const TableColumn *column : qAsConst(columns))
        titles << column->title;
    ExportRunner runner(this);
    const WorkbookExport::Result result = runner.run(*dataModel, titles, fileName);
    closeAfterExport = runner.closeRequested();
    if (result == WorkbookExport::Result::NoApplication && !closeAfterExport)
        QMessageBox::information(
            this, QString(),
            tr("The datas is exported failed, your computer may not have installed excel."),
            QMessageBox::Ok);
    return result == WorkbookExport::Result::Saved;
}

void Widget::on_actionImport_triggered()
{
    importer->chooseAndOpen();
}

void Widget::openRecording(const QString &fileName)
{
    if (layoutRestored)
        importer->open(fileName);
    else
        pendingRecording = fileName;
}

void Widget::initRecordings()
{
    recordingView = new RecordingView(dataModel, ui->chart, ui->chart2);
    journal = new RecordingJournal(model, version, this);
    importer = new RecordingImporter(this, recordingView);
    statusNotes = new StatusNotes(ui->statusBar, ui->actionConnect, ui->actionDisconnect);
    new RecordingDropTarget(this, importer);
    instrument = new InstrumentTools(this, ui->chart, ui->dwRecord, ui->tv, ui->statusBar);
    new KeyboardAccess(this);
    connect(journal, &RecordingJournal::notSaved, statusNotes, &StatusNotes::showNotSaved);
    session = new RecordingSession(ui->actionStart, ui->actionStop, ui->tbRecord, this);
    connect(session, &RecordingSession::limitReached, statusNotes, &StatusNotes::showLimitReached);
    connect(session, &RecordingSession::previousRecording, statusNotes,
            &StatusNotes::showPreviousRecording);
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
    session->start();
    recording = true;
    ui->actionStart->setEnabled(false);
    ui->actionStop->setEnabled(recording);
}

void Widget::on_actionStop_triggered()
{
    session->stop();
    recording = false;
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
    for (const QByteArray &format : QImageWriter::supportedImageFormats())
        imageSuffixes << QString::fromLatin1(format).toLower();
    const QString fileName = SaveFileDialog::getSaveFileName(
        this, tr("Export the chart to a JPEG file."), QStringLiteral("JPEG File(*.jpg)"),
        QStringLiteral("jpg"), imageSuffixes);
    if (fileName.isEmpty())
        return;
    QList<const DMMChart *> charts = {ui->chart};
    if (ui->chart2->isVisible())
        charts << ui->chart2;
    ChartImageExport::save(this, charts, fileName);
}

void Widget::slotMessage(QString msg)
{
    // The plug-in's reasons are not shown; a failed open has a message of its own.
    Q_UNUSED(msg)
}

void Widget::slotDmmDisplay(const DmmData *data)
{
    if (!data)
        return;
    updateLcd(data);
    // The panel shows every reading; the table and the charts only those recorded.
    if (session->paused()) {
        delete data;
        return;
    }

    const int function = data->mode()->functionCode();
    const bool dual = function == FunctionCodes::dualDisplay;
    ui->chart2->setVisible(dual);

    RecordingSession::Limits limits;
    if (myDmm)
        limits = {myDmm->infinite(), myDmm->samplePoints(), myDmm->skipRepeat()};
    const QString functionKey = dual ? data->mode()->name() : data->function();
    const RecordingSession::Step step =
        session->take(function, functionKey, data->function(), data->valueText(), limits);
    if (step.startsNew) {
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

    auto *point = new ChartPoint(data->value(), data->valueText(), data->dateTime(),
                                 data->function(), data->unit());
    DMMChart *target = dual && data->acDc() != QLatin1String("AC") ? ui->chart2 : currentChart;
    dataModel->appendRow(*data);
    instrument->check(*data);
    // The journal writes the reading on its own thread and releases it there.
    journal->record(data);
    scrollTableToNewest();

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
            tableScrollPending = false;
            ui->tv->scrollToBottom();
        },
        Qt::QueuedConnection);
}

void Widget::updateLcd(const DmmData *data)
{
    setTextIfChanged(ui->lcdPrimary, data->valueText());
    ui->lcdUnit2->setText(data->unit());
    ui->lcdLeftFlag1->setText(data->function());
    ui->lcdLeftFlag2->setText(data->hold() ? QStringLiteral("H") : QString());
    ui->lcdFlagBottom5->setText(data->bottomFlag().trimmed().isEmpty() ? data->bottomFlagAlt()
                                                                       : data->bottomFlag());
    ui->lcdFlagBottom4->setText(data->relative() ? QStringLiteral("Rel") : QString());

    const int function = data->mode()->functionCode();
    const int symbol = function == 7 || function == 8 ? function : 0;
    if (symbol != lcdSymbol) {
        lcdSymbol = symbol;
        QPixmap picture;
        if (symbol == 7)
            picture.load(QStringLiteral(":/image/sc.png"));
        else if (symbol == 8)
            picture.load(QStringLiteral(":/image/diode2.png"));
        if (!picture.isNull())
            picture = picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        ui->lcdFlagTop2->setPixmap(picture);
    }

    const bool noAuto = data->manualRange() || function == 7 || function == 8 || function == 20;
    ui->lcdFlagBottom1->setText(noAuto ? QString() : QStringLiteral("AUTO"));
    ui->lcdFlagTop1->setVisible(data->lowBattery());
    ui->lcdLeftFlag3->setText(data->acDc());
}

void Widget::slotActionGroupTriggered(QAction *action)
{
    if (myDmm)
        myDmm->sendCommand(QByteArray(1, char(action->data().toInt() & 0xFF)));
}

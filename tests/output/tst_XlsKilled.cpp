// SPDX-License-Identifier: GPL-3.0-or-later
// A large export killed at random moments, on a file system without unnamed temporary files:
// the workbook it was replacing stays whole and no temporary file is left.
#include "DataModel.h"
#include "DmmData.h"
#include "TableColumn.h"
#include "WorkbookExport.h"
#include "XlsReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Set in the child's environment: it exports this many rows to the file it names.
const char sceneVariable[] = "DMM_EXPORT_SCENE";
#ifndef EXPORT_ROWS
#define EXPORT_ROWS 200000
#endif
const int exportRows = EXPORT_ROWS;
const int kills = 40;

const DmmMode voltage(0x0300, 4, QStringLiteral("DCV"));
const QStringList titles{"No.", "Date/Time", "Function", "Range", "Value", "Unit"};

// A record table as the window holds it, one reading a second; exported once it is full.
class Table
{
public:
    explicit Table(int rows) : descriptors(titles.size())
    {
        QList<TableColumn *> columns;
        for (int i = 0; i < titles.size(); ++i) {
            descriptors[i].title = titles.at(i);
            columns << &descriptors[i];
        }
        model.reset(new DataModel(columns));
        fill(rows);
    }
    bool exportTo(const QString &fileName) const
    {
        return WorkbookExport::write(*model, titles, fileName) == WorkbookExport::Result::Saved;
    }

private:
    void fill(int rows);
    QVector<TableColumn> descriptors;
    QScopedPointer<DataModel> model;
};

void Table::fill(int rows)
{
    const QDateTime first(QDate(2026, 12, 17), QTime(9, 5, 7), Qt::UTC);
    for (int row = 0; row < rows; ++row) {
        auto *data = new DmmData(&voltage);
        data->setDateTime(first.addSecs(row));
        data->setFunction(QStringLiteral("DCV"));
        data->setRange(QStringLiteral("20V"));
        data->setValueText(QString::number(row * 0.001, 'f', 3));
        data->setUnit(QStringLiteral("V"));
        model->append(data);
    }
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class tst_XlsKilled : public QObject
{
    Q_OBJECT

private slots:
    void killedExportKeepsTheOldWorkbook();

private:
    // Starts the child's export over fileName; true once it begins.
    bool startExport(QProcess &child, const QString &fileName);
};

bool tst_XlsKilled::startExport(QProcess &child, const QString &fileName)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(sceneVariable, fileName);
    environment.insert("LD_PRELOAD", NO_TMPFILE_SHIM);
    environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    while (!child.canReadLine() && child.waitForReadyRead(60000)) {
    }
    return child.readLine() == "exporting\n";
}

// Waits until a temporary shows up beside the workbook; false when the child finished first.
bool waitForTemporary(QProcess &child, const QString &folder, QSignalSpy &changed)
{
    while (entries(folder).size() < 2) {
        if (child.state() == QProcess::NotRunning)
            return false;
        changed.wait(1000);
    }
    return true;
}

void tst_XlsKilled::killedExportKeepsTheOldWorkbook()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("run.xls");
    QVERIFY(Table(10).exportTo(fileName));
    const QByteArray old = contents(fileName);
    QFileSystemWatcher watcher({dir.path()});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);

    // One export to the end: it works under the shim, and it measures the moments' spans, the
    // whole export and the part of it in which the temporary exists.
    QElapsedTimer timer;
    int length = 0;
    int writing = 0;
    {
        QProcess child;
        QVERIFY(startExport(child, fileName));
        timer.start();
        QVERIFY(waitForTemporary(child, dir.path(), changed));
        writing = int(timer.elapsed());
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitCode(), 0);
        length = int(timer.elapsed());
        writing = length - writing;
    }
    const QByteArray whole = contents(fileName);
    QCOMPARE(XlsReader::read(fileName, "0").value("rows").toInt(), qMin(exportRows, 65535) + 1);
    QCOMPARE(entries(dir.path()), QStringList{"run.xls"});

    const quint32 seed = QRandomGenerator::system()->generate();
    qInfo("export of %d rows: %d ms, %d of them writing; moments from seed %u", exportRows, length,
          writing, seed);
    QRandomGenerator random(seed);
    int killed = 0;
    int whileTemporary = 0;
    int afterTheSave = 0;
    // A busy machine makes the exports after the measured one faster or slower: a moment that
    // came too late narrows the spans, so the kills still land inside the export.
    auto narrow = [&length, &writing] {
        length = qMax(10, length * 3 / 4);
        writing = qMax(10, writing * 3 / 4);
    };
    for (int attempt = 0; killed < kills && attempt < 10 * kills; ++attempt) {
        if (contents(fileName) != old) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        }
        QProcess child;
        QVERIFY(startExport(child, fileName));
        // Every other moment lies in the writing, where most can go wrong.
        const bool inTheWriting = attempt % 2 == 1;
        const bool finished = inTheWriting && !waitForTemporary(child, dir.path(), changed);
        // Finished before its moment: not a kill; the workbook it wrote is whole.
        if (finished || child.waitForFinished(random.bounded(inTheWriting ? writing : length))) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(entries(dir.path()), QStringList{"run.xls"});
            narrow();
            continue;
        }
        if (entries(dir.path()).size() > 1)
            ++whileTemporary;
        child.kill();
        QVERIFY(child.waitForFinished());
        // Killed after its new workbook took the old one's place (while the child cleans up):
        // that one is whole. Every other kill leaves the old workbook as it was.
        const QByteArray left = contents(fileName);
        if (left == whole) {
            ++afterTheSave;
            narrow();
        } else {
            ++killed;
        }
        QCOMPARE(left, left == whole ? whole : old);
        // The guard of a named temporary removes it once the writer is gone.
        QTRY_COMPARE(entries(dir.path()), QStringList{"run.xls"});
    }
    qInfo("%d kills during the export, %d of them while its temporary existed; %d after it", killed,
          whileTemporary, afterTheSave);
    QCOMPARE(killed, kills);
    QCOMPARE(XlsReader::read(fileName).value("rows").toInt(), 11);
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(sceneVariable)) {
        const Table table(exportRows);
        std::fputs("exporting\n", stdout);
        std::fflush(stdout);
        return table.exportTo(qEnvironmentVariable(sceneVariable)) ? 0 : 1;
    }
    tst_XlsKilled test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_XlsKilled.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings reader's rules: which texts reach which keys.
#include "SettingsReader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The first two tests hand text straight to the reader and need no disk. The third goes through
// the settings path, so it points the configuration folder at a temporary one and puts the
// environment back afterwards.
class tst_SettingsReader : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void numbers_data();
    void numbers();
    void onlyRegularFilesRead_data();
    void onlyRegularFilesRead();
};

void tst_SettingsReader::keys_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("keepLanguage");
    // The pairs handed to the callback, as key=text in the order they arrive. keepLanguage is what
    // the callback answers for the Language key.
    QTest::addColumn<QStringList>("taken");

    QTest::newRow("flat") << QByteArray(
                                 "<options><Language>EN</Language><SampleRate>20</SampleRate>"
                                 "</options>")
                          << false << QStringList{"Language=EN", "SampleRate=20"};
    QTest::newRow("any depth, any root")
        << QByteArray("<root><a><b><Language>OTHER</Language></b></a></root>") << false
        << QStringList{"Language=OTHER"};
    // An options tag never becomes the current key, so ZH still belongs to the Language element
    // around it.
    QTest::newRow("options tag keeps the key")
        << QByteArray("<x><Language><options>ZH</options></Language></x>") << false
        << QStringList{"Language=ZH"};
    QTest::newRow("whitespace-only text ignored")
        << QByteArray("<options>\n    <Language>  \n </Language>\n</options>") << false
        << QStringList{};
    // The empty Language element yields no text, so its key is still waiting when the end tag
    // passes and "late" is handed over under it.
    QTest::newRow("end tag does not clear the key")
        << QByteArray("<options><Language></Language>late</options>") << false
        << QStringList{"Language=late"};
    // The XML comment splits the content into two texts. The callback returns false for EN, which
    // drops the key, so OTHER has none to go with.
    QTest::newRow("key cleared after its text")
        << QByteArray("<options><Language>EN<!-- c -->OTHER</Language></options>") << false
        << QStringList{"Language=EN"};
    QTest::newRow("key kept after its text")
        << QByteArray("<options><Language>EN<!-- c -->OTHER</Language></options>") << true
        << QStringList{"Language=EN", "Language=OTHER"};
    QTest::newRow("case-sensitive names reach the taker unchanged")
        << QByteArray("<options><language>OTHER</language></options>") << false
        << QStringList{"language=OTHER"};
    QTest::newRow("entities resolved")
        << QByteArray("<options><Language>a&amp;b</Language></options>") << false
        << QStringList{"Language=a&b"};
    // The text 5 is delivered before the mismatched end tag is met, and SkipRepeat behind it is
    // never reached.
    QTest::newRow("parse error stops, earlier values stay")
        << QByteArray("<options><Language>EN</Language><SampleRate>5</Oops><SkipRepeat>1"
                      "</SkipRepeat></options>")
        << false << QStringList{"Language=EN", "SampleRate=5"};
    // The text is complete once the next tag begins, so 7 arrives although its end tag is cut off.
    QTest::newRow("truncated document")
        << QByteArray("<options><SampleRate>7</Sample") << false << QStringList{"SampleRate=7"};
    QTest::newRow("not XML at all") << QByteArray("\xff\xfe garbage <<<") << false << QStringList{};
    QTest::newRow("empty") << QByteArray() << false << QStringList{};
}

void tst_SettingsReader::keys()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, keepLanguage);
    QFETCH(QStringList, taken);

    QBuffer buffer(&xml);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QStringList seen;
    // The return value decides the fate of the key: true keeps it for the next text, false clears
    // it once this text is taken.
    SettingsReader::read(&buffer, [&](const QString &key, const QString &text) {
        seen << key + QLatin1Char('=') + text;
        return keepLanguage && key == QLatin1String("Language");
    });
    QCOMPARE(seen, taken);
}

void tst_SettingsReader::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "250" << 250;
    QTest::newRow("negative") << "-1" << -1;
    // The number comes back as it is, not reduced to 1.
    QTest::newRow("two counts as true") << "2" << 2;
    QTest::newRow("word") << "yes" << 0;
    // The whole text has to be a decimal integer. There is no partial result: 0x10 gives 0 rather
    // than 16, and 1.5 gives 0 rather than 1.
    QTest::newRow("hex is not decimal") << "0x10" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
    // Beyond the int range (2147483647 at most) the result is 0, not the nearest limit.
    QTest::newRow("too large") << "99999999999" << 0;
}

void tst_SettingsReader::numbers()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(SettingsReader::toInt(text), value);
}

void tst_SettingsReader::onlyRegularFilesRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("taken");
    QTest::newRow("file") << "file" << QStringList{"de"};
    QTest::newRow("link to a file") << "link" << QStringList{"de"};
    QTest::newRow("FIFO") << "fifo" << QStringList{};
    QTest::newRow("folder") << "folder" << QStringList{};
}

void tst_SettingsReader::onlyRegularFilesRead()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, taken);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    // Has to come before filePath(), so that the path asked for is the one in the user's folder.
    // The check below then makes sure nothing is created outside the temporary folder.
    SettingsReader::useUserFileOnly();
    const QString fileName = SettingsReader::filePath();
    QVERIFY(fileName.startsWith(home.path()));
    QVERIFY(QDir().mkpath(QFileInfo(fileName).path()));
    // The content lives under another name, so the file row can copy it and the link row can point
    // to it. Closing it first gets the data on disk before either happens.
    QFile settings(home.filePath("saved.xml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<options><Language>de</Language></options>\n");
    settings.close();
    const QByteArray name = QFile::encodeName(fileName);
    if (kind == "file")
        QVERIFY(QFile::copy(settings.fileName(), fileName));
    else if (kind == "link")
        QVERIFY(QFile::link(settings.fileName(), fileName));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(fileName));

    // Read on a thread of its own: a reader that waits on the FIFO is let go after a while,
    // so that the test fails instead of hanging.
    std::atomic<bool> done{false};
    // Filled on the reader thread and looked at here only after join(), so it needs no lock.
    QStringList seen;
    std::thread reader([&] {
        SettingsReader::readFile([&seen](const QString &key, const QString &text) {
            if (key == QLatin1String("Language"))
                seen << text;
            return false;
        });
        done = true;
    });
    const bool returned = QTest::qWaitFor([&done] { return done.load(); }, 20000);
    // Opening the write end releases a reader blocked in open, and closing it gives that reader
    // end of file, so join() can return. O_NONBLOCK keeps this thread from blocking in turn if
    // nobody is reading.
    if (!returned)
        ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
    reader.join();
    // The environment is restored before the checks, because a failing QVERIFY2 leaves the
    // function at once. A null value means the variable was not set, which differs from set but
    // empty.
    if (oldHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldHome);
    QVERIFY2(returned, "the reader waited on a FIFO");
    QCOMPARE(seen, taken);
}

QTEST_APPLESS_MAIN(tst_SettingsReader)
#include "tst_SettingsReader.moc"

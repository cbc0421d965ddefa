// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: renders the HTML user manual into the PDF that the Manual action opens.
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QUuid>

#include <cstdio>

namespace {

// Two builds of one source give the same file: the time stamps become SOURCE_DATE_EPOCH's (when
// set), the random document ids one derived from the manual. Every replacement keeps the
// length, so the cross-reference table's offsets stay right.
QByteArray reproducible(const QByteArray &pdf, const QByteArray &html)
{
    // Every byte one character, NUL bytes of UTF-16 strings too.
    QString text = QString::fromLatin1(pdf.constData(), pdf.size());
    bool epochSet = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&epochSet);
    if (epochSet) {
        const QDateTime stamp = QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
        const QString compact = stamp.toString(QStringLiteral("yyyyMMddHHmmss"));
        const QString iso = stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        text.replace(QRegularExpression(QStringLiteral("(?<=/CreationDate \\(D:)\\d{14}")),
                     compact);
        text.replace(QRegularExpression(
                         QStringLiteral("(?<=Date=\")\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")),
                     iso);
    }
    const QString id = QUuid::createUuidV5(QUuid(), html).toString(QUuid::WithoutBraces);
    text.replace(QRegularExpression(QStringLiteral("(?<=uuid:)[0-9a-f-]{36}")), id);
    return text.toLatin1();
}

} // namespace

int main(int argc, char *argv[])
{
    // The font objects follow the order of a hash: a fixed seed keeps it from build to build.
    // UTC keeps the time stamps' length, which the replacements rely on.
    qSetGlobalQHashSeed(0);
    qputenv("TZ", "UTC");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ManualWriter <manual.html> <output.pdf>\n");
        return 2;
    }
    QFile html(QString::fromLocal8Bit(argv[1]));
    if (!html.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray source = html.readAll();
    QTextDocument document;
    document.setHtml(QString::fromUtf8(source));

    QBuffer rendered;
    rendered.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&rendered);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        pdf.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        document.print(&pdf);
    }
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    const QByteArray bytes = reproducible(rendered.data(), source);
    if (!output.open(QIODevice::WriteOnly) || output.write(bytes) != bytes.size() ||
        !output.flush() || !output.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// What the private servers of tests and benchmarks share: ports, tools and certificates.
#include "TestServers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestServers {

bool run(const QString &folder, const QString &program, const QStringList &arguments,
         QString *error)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(tool.readAll()).simplified());
        return false;
    }
    return true;
}

bool makeCertificates(const QString &folder, QString *error)
{
    // Elliptic-curve keys: made in milliseconds, where RSA keys take a noticeable while.
    const QStringList newKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                "-nodes"};
    auto makeCa = [&](const QString &name, const QString &subject) {
        return run(folder, "openssl",
                   QStringList{"req", "-x509"} + newKey +
                       QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
                                   "-subj", subject},
                   error);
    };
    // A certificate signed by ca.pem, with the extensions in extensions.
    auto makeSigned = [&](const QString &name, const QString &subject, const QByteArray &extensions,
                          int serial) {
        QFile extensionFile(QDir(folder).filePath(name + ".ext"));
        if (!extensionFile.open(QIODevice::WriteOnly) || extensionFile.write(extensions) < 0) {
            *error = extensionFile.errorString();
            return false;
        }
        extensionFile.close();
        return run(folder, "openssl",
                   QStringList{"req"} + newKey +
                       QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj",
                                   subject},
                   error) &&
               run(folder, "openssl",
                   {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-set_serial", QString::number(serial), "-days", "2", "-out", name + ".pem",
                    "-extfile", name + ".ext"},
                   error);
    };
    return makeCa("ca", "/CN=dv215340-log test CA") &&
           makeCa("other-ca", "/CN=dv215340-log untrusted CA") &&
           makeSigned("server", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1\n", 2) &&
           makeSigned("client", "/CN=dv215340-log", "extendedKeyUsage=clientAuth\n", 3);
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace TestServers

// quorvane-accountd: the account-set service on the machine that runs the Firebird server. It tells
// clients where the server keeps its account sets ("dir"), makes backups there ("bak" + name) and sends
// them ("DBK" + name). Backups are made only for clients in the allow list (--allow; without it, only
// for clients on this machine) that prove with a database user and password that they may open the
// account set; clients on other machines send those only over TLS (--tls-cert, --tls-key). The Firebird
// server is reached as --fb-user (SYSDBA) on --fb-host and
// --fb-port with the password read from --password-file (or the environment variable
// QV_ACCOUNTD_FB_PASSWORD); the password never appears on a command line.

#include "AccountServer.h"
#include "core/TerminationSignals.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/AccountServiceHandler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <cstdio>

namespace {

bool loadTls(const QString& certFile, const QString& keyFile, QSslConfiguration& tls, QString& problem)
{
    QFile cert(certFile);
    QFile key(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read the certificate or its key");
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    const QByteArray keyBytes = key.readAll();
    QSslKey privateKey(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (privateKey.isNull())
        privateKey = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull() || privateKey.isNull()) {
        problem = QStringLiteral("the certificate or its key is not a PEM RSA/EC certificate and key");
        return false;
    }
    tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(privateKey);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients prove themselves with database credentials
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qv::TerminationSignals::blockInNewThreads();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-accountd"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvane account-set service"));
    parser.addHelpOption();
    parser.addOption({"data", "Folder that holds the account sets (*.FDB) and Mutildb.FDB.", "dir"});
    parser.addOption(
        {"listen", "Address to listen on (default 127.0.0.1; 0.0.0.0 for the LAN).", "address", "127.0.0.1"});
    parser.addOption({"port", "TCP port (default 9290).", "port", "9290"});
    parser.addOption({"allow",
                      "Comma-separated client addresses or subnets (a.b.c.d/n) allowed to ask; "
                      "default: every client may ask for the folder, only this machine for backups.",
                      "list"});
    parser.addOption(
        {"fb-host", "Host of the Firebird server that holds the account sets.", "host", "127.0.0.1"});
    parser.addOption({"fb-port", "Port of that Firebird server (default 9291, the port the counters use).",
                      "port", "9291"});
    parser.addOption({"fb-user", "Firebird user for backups (default SYSDBA).", "user", "SYSDBA"});
    parser.addOption({"password-file",
                      "File whose first line is that user's password (otherwise the environment "
                      "variable QV_ACCOUNTD_FB_PASSWORD); without a password no backups are made.",
                      "file"});
    parser.addOption({"max-connections",
                      "Clients served at once (default 64); more are told to try again later.", "count",
                      "64"});
    parser.addOption(
        {"max-per-address", "Clients served at once from one address (default 8).", "count", "8"});
    parser.addOption({"idle-seconds",
                      "A request line (or a TLS handshake) must be complete within this long (default 30).",
                      "seconds", "30"});
    parser.addOption({"tls-cert",
                      "PEM certificate for encrypted exchanges (STARTTLS); clients on other machines send "
                      "their credentials only over them.",
                      "file"});
    parser.addOption({"tls-key", "PEM private key of --tls-cert (readable by the service only).", "file"});
    parser.process(app);
    if (!parser.isSet("data")) {
        std::fprintf(stderr, "quorvane-accountd: --data DIR is required\n");
        return 2;
    }
    const QString data = parser.value("data");
    if (!QDir(data).exists()) {
        std::fprintf(stderr, "quorvane-accountd: no such folder: %s\n", qPrintable(data));
        return 2;
    }
    QList<QPair<QHostAddress, int>> allowed;
    for (const QString& item : parser.value("allow").split(',', Qt::SkipEmptyParts)) {
        const auto subnet =
            QHostAddress::parseSubnet(item.contains('/') ? item.trimmed() : item.trimmed() + "/32");
        if (subnet.first.isNull()) {
            std::fprintf(stderr, "quorvane-accountd: bad --allow entry: %s\n", qPrintable(item));
            return 2;
        }
        allowed.append(subnet);
    }
    qv::AccountServiceHandler handler(data);
    QString fbPassword = QString::fromUtf8(qgetenv("QV_ACCOUNTD_FB_PASSWORD"));
    if (parser.isSet("password-file")) {
        QFile file(parser.value("password-file"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "quorvane-accountd: cannot read the password file: %s\n",
                         qPrintable(file.errorString()));
            return 2;
        }
        fbPassword = QString::fromUtf8(file.readLine()).remove('\n').remove('\r');
        if (fbPassword.isEmpty()) {
            std::fprintf(stderr, "quorvane-accountd: the password file is empty\n");
            return 2;
        }
    }
    if (!fbPassword.isEmpty()) {
        qv::db::ConnectionParams server;
        server.host = parser.value("fb-host");
        server.port = parser.value("fb-port");
        server.user = parser.value("fb-user");
        server.password = fbPassword;
        handler.setServer(server);
    }
    const int maxConnections = parser.value("max-connections").toInt();
    const int maxPerAddress = parser.value("max-per-address").toInt();
    const int lineMs = parser.value("idle-seconds").toInt() * 1000;
    if (maxConnections < 1 || maxPerAddress < 1 || lineMs < 1000) {
        std::fprintf(stderr,
                     "quorvane-accountd: --max-connections, --max-per-address and --idle-seconds take "
                     "a positive number\n");
        return 2;
    }
    ServiceOptions options;
    options.allowed = allowed;
    options.maxConnections = maxConnections;
    options.maxPerAddress = maxPerAddress;
    options.lineMs = lineMs;
    if (parser.isSet("tls-cert") != parser.isSet("tls-key")) {
        std::fprintf(stderr, "quorvane-accountd: --tls-cert and --tls-key go together\n");
        return 2;
    }
    if (parser.isSet("tls-cert")) {
        QString problem;
        if (!loadTls(parser.value("tls-cert"), parser.value("tls-key"), options.tls, problem)) {
            std::fprintf(stderr, "quorvane-accountd: %s\n", qPrintable(problem));
            return 2;
        }
        options.hasTls = true;
    }
    if (const int removed = handler.removeLeftoverDownloads(); removed > 0) {
        std::printf("quorvane-accountd: removed %d download copies left by an earlier run\n", removed);
        std::fflush(stdout);
    }
    // SIGTERM, SIGINT and SIGHUP stop the service cleanly (backups that run are finished, open downloads
    // end, their copies are removed). The Firebird client puts handlers of its own in place when it
    // attaches: ours are put back after each request line and each backup.
    qv::TerminationSignals stopSignals([] { QCoreApplication::quit(); });
    AccountServer server(handler, options, [&stopSignals] { stopSignals.rearm(); });
    if (!server.listen(QHostAddress(parser.value("listen")), quint16(parser.value("port").toUInt()))) {
        std::fprintf(stderr, "quorvane-accountd: cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("quorvane-accountd: serving %s on %s:%u\n", qPrintable(handler.dataFolder()),
                qPrintable(server.serverAddress().toString()), unsigned(server.serverPort()));
    if (options.hasTls)
        std::printf("quorvane-accountd: certificate SHA-256 %s\n",
                    qPrintable(qv::AccountServiceClient::certificateDigest(options.tls.localCertificate())));
    std::fflush(stdout);
    return app.exec();
}

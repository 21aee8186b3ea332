// quorvane-accountd: the account-set service on the machine that runs the Firebird server. It tells
// clients where the server keeps its account sets ("dir") and makes backups there ("bak").

#include "core/Error.h"
#include "data/Connection.h"
#include "services/accountsets/AccountServiceHandler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-accountd"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvane account-set service"));
    parser.addHelpOption();
    parser.addOption({"data", "Folder that holds the account sets (*.FDB) and Mutildb.FDB.", "dir"});
    parser.addOption({"listen", "Address to listen on (default 127.0.0.1; 0.0.0.0 for the LAN).", "address",
                      "127.0.0.1"});
    parser.addOption({"port", "TCP port (default 9290).", "port", "9290"});
    parser.addOption({"allow", "Comma-separated client addresses or subnets (a.b.c.d/n) allowed to ask; "
                               "default: every client.",
                      "list"});
    parser.addOption({"fb-host", "Host of the Firebird server that holds the data folder (default 127.0.0.1); "
                                 "used for backups.",
                      "host", "127.0.0.1"});
    parser.addOption({"fb-port", "Port of that Firebird server (default 9291).", "port", "9291"});
    parser.addOption({"fb-user", "Firebird user for backups (default SYSDBA).", "user", "SYSDBA"});
    parser.addOption({"password-file", "File whose first line is that user's password (or the environment "
                                       "variable QV_ACCOUNTD_FB_PASSWORD); without a password \"bak\" makes "
                                       "no backups.",
                      "file"});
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
        const auto subnet = QHostAddress::parseSubnet(item.contains('/') ? item.trimmed() : item.trimmed() + "/32");
        if (subnet.first.isNull()) {
            std::fprintf(stderr, "quorvane-accountd: bad --allow entry: %s\n", qPrintable(item));
            return 2;
        }
        allowed.append(subnet);
    }
    qv::AccountServiceHandler handler(data);
    QString password = QString::fromUtf8(qgetenv("QV_ACCOUNTD_FB_PASSWORD"));
    if (parser.isSet("password-file")) {
        QFile file(parser.value("password-file"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "quorvane-accountd: cannot read the password file: %s\n",
                         qPrintable(file.errorString()));
            return 2;
        }
        password = QString::fromUtf8(file.readLine()).remove('\n').remove('\r');
        if (password.isEmpty()) {
            std::fprintf(stderr, "quorvane-accountd: the password file is empty\n");
            return 2;
        }
    }
    if (!password.isEmpty()) {
        qv::db::ConnectionParams server;
        server.host = parser.value("fb-host");
        server.port = parser.value("fb-port");
        server.user = parser.value("fb-user");
        server.password = password;
        handler.enableBackups(server);
    }
    QTcpServer server;
    if (!server.listen(QHostAddress(parser.value("listen")), quint16(parser.value("port").toUInt()))) {
        std::fprintf(stderr, "quorvane-accountd: cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("quorvane-accountd: serving %s on %s:%u\n", qPrintable(handler.dataFolder()),
                qPrintable(server.serverAddress().toString()), unsigned(server.serverPort()));
    std::fflush(stdout);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            const QHostAddress peer = socket->peerAddress();
            const bool ok = allowed.isEmpty() || std::any_of(allowed.begin(), allowed.end(), [&](const auto& s) {
                                return peer.isInSubnet(s) ||
                                       QHostAddress(peer.toIPv4Address()).isInSubnet(s);
                            });
            if (!ok) {
                std::fprintf(stderr, "quorvane-accountd: refused %s (not in --allow)\n", qPrintable(peer.toString()));
                std::fflush(stderr);
                socket->abort();
                continue;
            }
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, &handler] {
                *buffer += socket->readAll();
                if (buffer->size() > 4096) {
                    socket->abort();
                    return;
                }
                const int end = buffer->indexOf('\n');
                if (end < 0)
                    return;
                const QString line = QString::fromUtf8(buffer->left(end)).remove('\r');
                socket->write(handler.answer(line).toUtf8() + "\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    return app.exec();
}

// quorvane-accountd: the account-set service on the machine that runs the Firebird server. It tells
// clients where the server keeps its account sets ("dir"), makes backups there ("bak" + name) and sends
// them ("DBK" + name). Backups are made only for clients in the allow list (--allow; without it, only
// for clients on this machine). The Firebird server is reached as --fb-user (SYSDBA) on --fb-host and
// --fb-port with the password read from --password-file (or the environment variable
// QV_ACCOUNTD_FB_PASSWORD); the password never appears on a command line.

#include "core/Error.h"
#include "core/TerminationSignals.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/accountsets/RequestLines.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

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
    parser.addOption({"idle-seconds", "A client that sends nothing for this long is dropped (default 30).",
                      "seconds", "30"});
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
    const int idleMs = parser.value("idle-seconds").toInt() * 1000;
    if (maxConnections < 1 || idleMs < 1000) {
        std::fprintf(stderr,
                     "quorvane-accountd: --max-connections and --idle-seconds take a positive number\n");
        return 2;
    }
    if (const int removed = handler.removeLeftoverDownloads(); removed > 0) {
        std::printf("quorvane-accountd: removed %d download copies left by an earlier run\n", removed);
        std::fflush(stdout);
    }
    // SIGTERM, SIGINT and SIGHUP stop the service cleanly (open downloads end, their copies are removed). The
    // Firebird client puts handlers of its own in place when it attaches: ours are put back after each
    // request line.
    qv::TerminationSignals stopSignals([] { QCoreApplication::quit(); });
    int connections = 0; // served now
    QTcpServer server;
    if (!server.listen(QHostAddress(parser.value("listen")), quint16(parser.value("port").toUInt()))) {
        std::fprintf(stderr, "quorvane-accountd: cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("quorvane-accountd: serving %s on %s:%u\n", qPrintable(handler.dataFolder()),
                qPrintable(server.serverAddress().toString()), unsigned(server.serverPort()));
    std::fflush(stdout);
    const auto inList = [&](const QHostAddress& peer) {
        return std::any_of(allowed.begin(), allowed.end(), [&](const auto& s) {
            return peer.isInSubnet(s) || QHostAddress(peer.toIPv4Address()).isInSubnet(s);
        });
    };
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            const QHostAddress peer = socket->peerAddress();
            if (!allowed.isEmpty() && !inList(peer)) {
                std::fprintf(stderr, "quorvane-accountd: refused %s (not in --allow)\n",
                             qPrintable(peer.toString()));
                std::fflush(stderr);
                socket->abort();
                continue;
            }
            if (connections >= maxConnections) {
                socket->write(QStringLiteral("账套服务繁忙，请稍后再试。\r\n").toUtf8());
                socket->disconnectFromHost();
                continue;
            }
            ++connections;
            const bool mayBackUp = allowed.isEmpty() ? peer.isLoopback() : true;
            // A client that keeps its connection without asking gives its place up after a while.
            auto* idle = new QTimer(socket);
            idle->setSingleShot(true);
            QObject::connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
            idle->start(idleMs);
            // Per connection: the request lines being read, and during a download the backup file.
            struct State
            {
                qv::RequestLines lines;
                QFile* download = nullptr;
                qint64 total = 0;
            };
            auto* state = new State;
            QObject::connect(socket, &QObject::destroyed, [state, &connections] {
                --connections;
                if (state->download) {
                    state->download->close();
                    state->download->remove();
                    delete state->download;
                }
                delete state;
            });
            QObject::connect(
                socket, &QTcpSocket::readyRead, socket,
                [socket, state, &handler, &stopSignals, mayBackUp, idle, idleMs] {
                    const auto rearm = qScopeGuard([&stopSignals] { stopSignals.rearm(); });
                    idle->start(idleMs);
                    if (!state->lines.append(socket->readAll())) {
                        socket->abort();
                        return;
                    }
                    while (const std::optional<QString> next = state->lines.next()) {
                        const QString& line = *next;
                        if (state->download) {
                            // A download in progress: a number asks for the next chunk, anything else ends
                            // it.
                            bool ok = false;
                            const qint64 offset = line.toLongLong(&ok);
                            if (!ok || offset < 0 || offset >= state->total) {
                                socket->disconnectFromHost();
                                return;
                            }
                            state->download->seek(offset);
                            socket->write(state->download->read(
                                qMin(state->total - offset, qv::AccountServiceClient::kChunkSize)));
                            continue;
                        }
                        if (line.startsWith(QLatin1String("DBK")) && mayBackUp &&
                            handler.holds(line.mid(3))) {
                            try {
                                auto* file = new QFile(handler.prepareDownload(line.mid(3)));
                                if (!file->open(QIODevice::ReadOnly)) {
                                    delete file;
                                    throw qv::Error(QStringLiteral("不能读取备份文件。"));
                                }
                                state->download = file;
                                state->total = file->size();
                                socket->write(QByteArray::number(state->total) + "\r\n");
                                idle->start(
                                    idleMs); // making the backup may have taken longer than the idle time
                            } catch (const qv::Error& e) {
                                socket->write((QStringLiteral("服务器备份失败：") + e.message()).toUtf8() +
                                              "\r\n");
                                socket->disconnectFromHost();
                                return;
                            }
                            continue;
                        }
                        socket->write(handler.answer(line, mayBackUp).toUtf8() + "\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                });
        }
    });
    return app.exec();
}

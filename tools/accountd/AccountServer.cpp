/*
 * Runs the account service's listener. incomingConnection filters each socket by the allow list
 * and by total and per-address caps, then hands it to a ServiceConnection that owns it. Each
 * connection reads request lines through RequestLines and answers plain commands from the handler
 * at once. Backups and download preparation go to the server's worker pool, and their result comes
 * back on the event loop as an Outcome. A download is then served chunk by chunk, one offset line
 * per chunk, and released() keeps the server's connection counts in step as each connection is
 * destroyed.
 */
#include "AccountServer.h"

#include "core/Error.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/accountsets/RequestLines.h"

#include <QFile>
#include <QSslSocket>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

using qv::AccountServiceHandler;

namespace {

// Written to a client turned away at the connection caps, just before its socket is closed.
const QString kBusy = QStringLiteral("账套服务繁忙，请稍后再试。");

// Turns an IPv4-mapped IPv6 peer into plain IPv4 text, so one client counts under a single key in
// the per-address limit however it connects.
QString addressKey(const QHostAddress& peer)
{
    bool ipv4 = false;
    const quint32 v4 = peer.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : peer.toString();
}

void note(const QString& text)
{
    std::fprintf(stderr, "quorvane-accountd: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// What a worker hands back. A download copy that no connection took (the client went away meanwhile, the
// service stops) is removed with the last reference.
struct Outcome
{
    QString line; // the answer, when there is no download
    QString file; // the download copy
    // Set by workDone once the copy is open and owned through m_download; from then on the
    // connection's destructor removes it instead.
    bool taken = false;
    ~Outcome()
    {
        if (!taken && !file.isEmpty())
            QFile::remove(file);
    }
};

// One client. It reads one request line at a time, and no more than a line's worth of bytes: while a
// backup is made for it or a chunk of a download is still on its way, it reads nothing, so a client that
// floods requests is held back by TCP instead of filling the service's memory.
class ServiceConnection : public QObject
{
public:
    // m_local is true for a loopback peer, including an IPv4-mapped one, and lets credentials pass
    // in the clear. The deadline starts at once, so a client that sends no line, or never finishes
    // the handshake, within lineMs is aborted.
    ServiceConnection(AccountServer& server, QSslSocket* socket, const QString& address)
        : QObject(&server), m_server(server), m_socket(socket), m_address(address),
          m_mayBackUp(server.mayBackUp(socket->peerAddress())),
          m_local(socket->peerAddress().isLoopback() ||
                  QHostAddress(socket->peerAddress().toIPv4Address()).isLoopback())
    {
        // The connection owns the socket from here on, so deleting the connection deletes the
        // socket.
        socket->setParent(this);
        // Keeps Qt's buffer to one line's worth, so unread bytes stay in the kernel and TCP pushes
        // back on the client.
        socket->setReadBufferSize(qv::RequestLines::kMaxPending);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { m_socket->abort(); });
        connect(socket, &QAbstractSocket::disconnected, this, [this] { end(); });
        // errorOccurred also fires for errors that leave the socket connected; only a lost
        // connection ends it.
        connect(socket, &QAbstractSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                end();
        });
        connect(socket, &QIODevice::readyRead, this, [this] { pump(); });
        // Both write signals resume reading once a download chunk has fully left, because pump
        // reads nothing while one is queued.
        connect(socket, &QIODevice::bytesWritten, this, [this] { pump(); });
        connect(socket, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
        connect(socket, &QSslSocket::encrypted, this, [this] {
            m_handshaking = false;
            m_deadline.start(m_server.options().lineMs);
            pump();
        });
        connect(socket, &QSslSocket::sslErrors, this, [this] { m_socket->abort(); });
        m_deadline.start(m_server.options().lineMs);
        server.opened(this);
    }

    // A download still open here was not finished by the client, so its copy is closed and
    // removed.
    ~ServiceConnection() override
    {
        if (m_download) {
            m_download->close();
            m_download->remove();
        }
        m_server.released(this, m_address);
    }

private:
    enum class Work { Backup, Download };

    // Counts plaintext and encrypted bytes still queued, so a chunk stays in flight until TLS has
    // passed all of it on.
    bool chunkInFlight() const { return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() > 0; }

    void end()
    {
        // Both disconnected and errorOccurred may call this, so a second call does nothing.
        if (m_ended)
            return;
        m_ended = true;
        m_deadline.stop();
        if (!m_busy) // a running backup still reports to this object; it goes when the backup ends
            deleteLater();
    }

    // Apart from STARTTLS, AUTH and download chunks, every answer ends the connection; m_closing
    // stops pump from reading further lines while the answer drains.
    void answerAndClose(const QString& line)
    {
        m_socket->write(line.toUtf8() + "\r\n");
        m_closing = true;
        m_socket->disconnectFromHost();
    }

    // Tops RequestLines up to kMaxPending and handles complete lines one by one. For example, if
    // the limit is 4096 and 1000 bytes are pending, at most 3096 are read. The flags are checked
    // again after each line, since handle may start work, a handshake, a close or a chunk write.
    void pump()
    {
        if (m_ended || m_busy || m_closing || m_handshaking || chunkInFlight())
            return;
        while (true) {
            const qsizetype room = qv::RequestLines::kMaxPending - m_lines.pending();
            if (room > 0 && m_socket->bytesAvailable() > 0)
                m_lines.append(m_socket->read(room));
            const std::optional<QString> line = m_lines.next();
            if (!line) {
                if (m_lines.pending() >= qv::RequestLines::kMaxPending)
                    m_socket->abort(); // a line longer than any request
                return;
            }
            handle(*line);
            m_server.lineDone();
            if (m_ended || m_busy || m_closing || m_handshaking || chunkInFlight())
                return;
        }
    }

    // Each line restarts the deadline. Suppose kChunkSize were 64 and a download 100 bytes long:
    // offset 0 returns bytes 0 to 63 and offset 64 the last 36, while offset 100 or a non-number
    // closes the connection.
    void handle(const QString& line)
    {
        m_deadline.start(m_server.options().lineMs);
        if (m_download) {
            // A download in progress: a number asks for the next chunk, anything else ends it.
            bool ok = false;
            const qint64 offset = line.toLongLong(&ok);
            if (!ok || offset < 0 || offset >= m_total) {
                m_closing = true;
                m_socket->disconnectFromHost();
                return;
            }
            m_download->seek(offset);
            m_socket->write(m_download->read(qMin(m_total - offset, qv::AccountServiceClient::kChunkSize)));
            return;
        }
        if (line == AccountServiceHandler::kStartTls) {
            startTls();
            return;
        }
        // A well-formed AUTH line only stores the credentials and sends nothing back; the command
        // that uses them comes on the next line.
        if (line.startsWith(AccountServiceHandler::kAuth + QLatin1Char(' '))) {
            if (!m_socket->isEncrypted() && !m_local) {
                note(QStringLiteral("%1: credentials refused on a connection that is not encrypted")
                         .arg(m_address));
                answerAndClose(AccountServiceHandler::kEncryptionRequired);
                return;
            }
            m_access = AccountServiceHandler::parseAuthLine(line);
            if (!m_access)
                answerAndClose(QStringLiteral("身份验证行的格式不对。"));
            return;
        }
        // Backups and downloads need an allowed address and credentials. Without credentials the
        // line still goes to the handler, with empty access.
        const bool backup = line.startsWith(QLatin1String("bak"));
        const bool download = line.startsWith(QLatin1String("DBK"));
        if ((backup || download) && m_mayBackUp && m_access) {
            startWork(backup ? Work::Backup : Work::Download, line);
            return;
        }
        if ((backup || download) && m_mayBackUp)
            note(QStringLiteral("%1: %2 without credentials refused").arg(m_address, line.left(3)));
        answerAndClose(m_server.handler().answer(line, m_mayBackUp, m_access));
    }

    void startTls()
    {
        // A second STARTTLS on an encrypted socket gets the unknown-command answer and closes.
        if (m_socket->isEncrypted()) {
            answerAndClose(AccountServiceHandler::kUnknownCommand);
            return;
        }
        if (!m_server.options().hasTls) {
            // The client may go on in the clear, which only a client on this machine does.
            m_socket->write(AccountServiceHandler::kNoCertificate.toUtf8() + "\r\n");
            return;
        }
        // Nothing may follow "STARTTLS" in the clear: it would be taken as if it had come encrypted.
        if (m_lines.pending() > 0 || m_socket->bytesAvailable() > 0) {
            m_socket->abort();
            return;
        }
        // The ready line is flushed before the switch, so it goes out in the clear ahead of the
        // handshake.
        m_socket->write(AccountServiceHandler::kStartTlsReady.toUtf8() + "\r\n");
        m_socket->flush();
        // pump reads nothing until encrypted clears this flag.
        m_handshaking = true;
        m_socket->setSslConfiguration(m_server.options().tls);
        m_socket->startServerEncryption();
    }

    // m_busy keeps pump from reading and end from deleting the object while the worker runs. The
    // deadline is stopped because the work may outlast lineMs. The worker gets its own copies of
    // line, credentials and address, and uses this only for the queued call back.
    void startWork(Work work, const QString& line)
    {
        m_busy = true;
        m_deadline.stop();
        auto outcome = std::make_shared<Outcome>();
        const AccountServiceHandler& handler = m_server.handler();
        const std::optional<AccountServiceHandler::Credentials> access = m_access;
        m_access.reset(); // one command per authentication
        const QString address = m_address;
        m_server.workers().start([this, work, line, outcome, &handler, access, address] {
            if (work == Work::Backup) {
                outcome->line = handler.answer(line, true, access);
            } else {
                try {
                    outcome->file = handler.prepareDownload(line.mid(3), access);
                } catch (const qv::Error& e) {
                    outcome->line = e.message();
                }
            }
            // Logs a refusal for wrong database credentials with the peer address and the
            // command's first three characters.
            if (outcome->line == AccountServiceHandler::kAccessDenied)
                note(QStringLiteral("%1: %2 refused: wrong database user or password")
                         .arg(address, line.left(3)));
            // Back to the event loop; the connection waits for this (see end()).
            QMetaObject::invokeMethod(
                this, [this, outcome] { workDone(*outcome); }, Qt::QueuedConnection);
        });
    }

    // If the client left meanwhile, the object deletes itself here, and the Outcome's destructor
    // removes any unused copy.
    void workDone(Outcome& outcome)
    {
        m_busy = false;
        m_server.lineDone();
        if (m_ended) {
            deleteLater();
            return;
        }
        m_deadline.start(m_server.options().lineMs); // the client waited for the backup
        if (outcome.file.isEmpty()) {
            answerAndClose(outcome.line);
            return;
        }
        auto file = std::make_unique<QFile>(outcome.file);
        if (!file->open(QIODevice::ReadOnly)) {
            answerAndClose(QStringLiteral("服务器备份失败：不能读取备份文件。"));
            return;
        }
        outcome.taken = true;
        m_total = file->size();
        m_download = std::move(file);
        // The first reply to a download is the copy's size in bytes; the client then asks for
        // chunks by offset.
        m_socket->write(QByteArray::number(m_total) + "\r\n");
        // Handles any lines that arrived while the work ran.
        pump();
    }

    AccountServer& m_server;
    QSslSocket* m_socket;
    QString m_address;
    // Fixed when the connection is accepted, from the allow list or from loopback.
    bool m_mayBackUp;
    bool m_local;
    QTimer m_deadline;
    qv::RequestLines m_lines;
    // Cleared by startWork, so each backup or download needs its own AUTH.
    std::optional<AccountServiceHandler::Credentials> m_access;
    std::unique_ptr<QFile> m_download;
    qint64 m_total = 0;
    bool m_busy = false;
    bool m_closing = false;
    bool m_handshaking = false;
    bool m_ended = false;
};

} // namespace

AccountServer::AccountServer(const AccountServiceHandler& handler, ServiceOptions options,
                             std::function<void()> afterLine)
    : m_handler(handler), m_options(std::move(options)), m_afterLine(std::move(afterLine))
{
    // Keeps at least one worker thread even when the option is zero or negative.
    m_workers.setMaxThreadCount(qMax(1, m_options.workers));
}

AccountServer::~AccountServer()
{
    close();
    // Waits for running workers before deleting connections. Each deletion calls released, which
    // takes the connection out of m_live and so advances the loop.
    m_workers.waitForDone();
    // The connections go before the counts they keep (their downloads' copies are removed).
    while (!m_live.isEmpty())
        delete *m_live.begin();
}

bool AccountServer::mayBackUp(const QHostAddress& peer) const
{
    // With no allow list only loopback peers may back up. Otherwise any peer in a listed subnet
    // may, tested as given and in IPv4 form so mapped addresses match IPv4 subnets.
    if (m_options.allowed.isEmpty())
        return peer.isLoopback() || QHostAddress(peer.toIPv4Address()).isLoopback();
    return std::any_of(m_options.allowed.begin(), m_options.allowed.end(), [&](const auto& s) {
        return peer.isInSubnet(s) || QHostAddress(peer.toIPv4Address()).isInSubnet(s);
    });
}

void AccountServer::released(QObject* connection, const QString& address)
{
    m_live.remove(connection);
    --m_connections;
    // Drops the entry at zero, so the map holds only addresses with live connections.
    if (--m_perAddress[address] <= 0)
        m_perAddress.remove(address);
}

void AccountServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    const QString address = addressKey(peer);
    // With an allow list, peers outside it are dropped without an answer. With none, anyone may
    // connect, but only loopback peers may back up.
    if (!m_options.allowed.isEmpty() && !mayBackUp(peer)) {
        note(QStringLiteral("refused %1 (not in --allow)").arg(peer.toString()));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // For example, with maxPerAddress 2 and two live connections from one address, a third gets
    // the busy line, and its socket deletes itself once the disconnect completes.
    if (m_connections >= m_options.maxConnections || m_perAddress.value(address) >= m_options.maxPerAddress) {
        socket->write(kBusy.toUtf8() + "\r\n");
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    ++m_connections;
    ++m_perAddress[address];
    // The server is the connection's QObject parent, and the connection registers itself through
    // opened().
    new ServiceConnection(*this, socket, address);
}

/*
 * Talks to a remote account-set service over a line-based TCP protocol whose lines end in CRLF.
 * request sends one command in the clear and reads a single answer line. backup and download first
 * go through openAuthorized, which asks for TLS, checks the server certificate's SHA-256 digest
 * against a stored one, and sends an authentication line followed by the command. A byte buffer is
 * passed through each exchange, so bytes read past one line are kept for the next read. download
 * then pulls the backup in chunks, asking for each one by its offset.
 */
#include "services/accountsets/AccountServiceClient.h"

#include "core/Error.h"
#include "services/accountsets/AccountServiceHandler.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QIODevice>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>
#include <memory>

namespace qv {

namespace {

Error lost(const QAbstractSocket& socket)
{
    return Error(QStringLiteral("连接到远程服务器失败。") + socket.errorString(),
                 Error::Kind::ConnectionLost);
}

void send(QAbstractSocket& socket, const QByteArray& line, int timeoutMs)
{
    socket.write(line + "\r\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        throw lost(socket);
}

// Reads one line (without its end) into `line`; what came after it stays in `buffer`.
QString readLine(QAbstractSocket& socket, QByteArray& buffer, int timeoutMs, bool tolerateClose = false)
{
    // Reading goes on until a newline is buffered. An answer longer than 4096 bytes with no
    // newline is refused.
    while (!buffer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            buffer += socket.readAll();
            // With tolerateClose, a server that closed after sending text without a line end still
            // yields that text as the line.
            if (tolerateClose && !buffer.isEmpty() && socket.state() != QAbstractSocket::ConnectedState)
                break; // the server closed after an answer without line end
            throw lost(socket);
        }
        buffer += socket.readAll();
        if (buffer.size() > 4096 && !buffer.contains('\n'))
            throw Error(QStringLiteral("账套服务的回答过长。"));
    }
    const qsizetype end = buffer.indexOf('\n');
    // end is negative only after the tolerateClose break. The whole buffer then becomes the line
    // and the buffer is emptied.
    QByteArray line = buffer.left(end < 0 ? buffer.size() : end);
    buffer.remove(0, end < 0 ? buffer.size() : end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool isThisMachine(const QString& host)
{
    const QHostAddress address(host.trimmed());
    return host.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           (!address.isNull() && address.isLoopback());
}

// Connects, turns the connection into TLS and checks the certificate; then sends the credentials and the
// command. A service on this machine without a certificate is spoken to in the clear.
std::unique_ptr<QSslSocket> openAuthorized(const QString& host, quint16 port, const ServiceAccess& access,
                                           const QString& command, QByteArray& buffer,
                                           QString* seenCertificate, int timeoutMs)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setPeerVerifyMode(QSslSocket::VerifyNone); // the certificate is checked by its digest below
    socket->connectToHost(host.trimmed(), port);
    if (!socket->waitForConnected(qMin(timeoutMs, 15000)))
        throw lost(*socket);
    send(*socket, AccountServiceHandler::kStartTls.toUtf8(), timeoutMs);
    const QString answer = readLine(*socket, buffer, qMin(timeoutMs, 30000));
    if (answer == AccountServiceHandler::kStartTlsReady) {
        // Bytes that arrive after the ready line would come before the handshake, outside
        // encryption, so the answer is refused.
        if (!buffer.isEmpty())
            throw Error(QStringLiteral("账套服务的回答不合规定。"));
        socket->startClientEncryption();
        if (!socket->waitForEncrypted(qMin(timeoutMs, 30000)))
            throw Error(QStringLiteral("与账套服务建立加密连接失败：") + socket->errorString(),
                        Error::Kind::ConnectionLost);
        const QString digest = AccountServiceClient::certificateDigest(socket->peerCertificate());
        // An empty stored digest accepts any certificate and reports it through seenCertificate. A
        // stored digest must match, ignoring case.
        if (!access.certificate.trimmed().isEmpty() &&
            access.certificate.trimmed().compare(digest, Qt::CaseInsensitive) != 0)
            throw Error(AccountServiceClient::kCertificateChanged, Error::Kind::Invalid);
        if (seenCertificate)
            *seenCertificate = digest;
    } else if (answer == AccountServiceHandler::kNoCertificate && isThisMachine(host)) {
        if (seenCertificate)
            seenCertificate->clear();
    } else if (answer == AccountServiceHandler::kUnknownCommand) {
        throw Error(QStringLiteral("服务器上的账套服务版本过旧，不能加密传送：请先升级服务器上的账套服务。"));
    } else {
        throw Error(answer.isEmpty() ? QStringLiteral("账套服务没有回答。") : answer);
    }
    // The authentication line and the command go out in one write, separated by CRLF.
    send(*socket, AccountServiceClient::authLine(access.user, access.password) + "\r\n" + command.toUtf8(),
         timeoutMs);
    return socket;
}

} // namespace

QString AccountServiceClient::request(const QString& host, quint16 port, const QString& command,
                                      int timeoutMs)
{
    // Plain TCP without TLS or credentials; dir uses this path.
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), port);
    if (!socket.waitForConnected(timeoutMs))
        throw lost(socket);
    send(socket, command.toUtf8(), timeoutMs);
    QByteArray buffer;
    const QString line = readLine(socket, buffer, timeoutMs, true);
    socket.disconnectFromHost();
    return line;
}

QString AccountServiceClient::dir(const QString& host, quint16 port)
{
    const QString d = request(host, port, QStringLiteral("dir")).trimmed();
    if (d.isEmpty())
        throw Error(QStringLiteral("连接到远程服务器失败。账套服务没有回答数据文件夹。"));
    return d;
}

QString AccountServiceClient::backup(const QString& host, quint16 port, const QString& accountSet,
                                     const ServiceAccess& access, QString* seenCertificate, int timeoutMs)
{
    QByteArray buffer;
    const auto socket = openAuthorized(host, port, access, QStringLiteral("bak") + accountSet.trimmed(),
                                       buffer, seenCertificate, timeoutMs);
    const QString line = readLine(*socket, buffer, timeoutMs, true);
    socket->disconnectFromHost();
    return line;
}

qint64 AccountServiceClient::download(const QString& host, quint16 port, const QString& accountSet,
                                      const ServiceAccess& access, QIODevice& out,
                                      const std::function<void(qint64, qint64)>& progress,
                                      QString* seenCertificate, int timeoutMs)
{
    QByteArray buffer;
    const auto socket = openAuthorized(host, port, access, QStringLiteral("DBK") + accountSet.trimmed(),
                                       buffer, seenCertificate, timeoutMs);
    qint64 received = 0;
    try {
        // The first answer is the total length of the backup. Text that is not a number, or a
        // negative number, is thrown with the server's line as the message.
        const QString line = readLine(*socket, buffer, timeoutMs).trimmed();
        bool ok = false;
        const qint64 total = line.toLongLong(&ok);
        if (!ok || total < 0)
            throw Error(line.isEmpty() ? QStringLiteral("账套服务没有回答备份的长度。") : line);
        if (progress)
            progress(0, total);
        while (received < total) {
            // Each chunk is requested by sending the current offset. Example: a total of 2.5
            // chunks gives requests at offsets 0, kChunkSize and 2*kChunkSize, and the last
            // request wants half a chunk.
            send(*socket, QByteArray::number(received), timeoutMs);
            const qint64 want = qMin(total - received, kChunkSize);
            while (buffer.size() < want) {
                if (!socket->waitForReadyRead(timeoutMs))
                    throw lost(*socket);
                buffer += socket->readAll();
            }
            // Each request must be answered with exactly the bytes wanted. Any extra bytes make
            // the transfer fail instead of being written.
            if (buffer.size() > want)
                throw Error(QStringLiteral("账套服务发送的数据多于所请求的。"));
            if (out.write(buffer) != buffer.size())
                throw Error(QStringLiteral("写入文件失败：") + out.errorString(), Error::Kind::Io);
            received += buffer.size();
            buffer.clear();
            if (progress)
                progress(received, total);
        }
    } catch (...) {
        // On any failure END is still sent if the socket is connected, so the service can stop.
        // The wait is short, its result is ignored, and the first exception is rethrown.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->write("END\r\n");
            socket->waitForBytesWritten(2000);
        }
        throw;
    }
    send(*socket, "END", timeoutMs);
    socket->disconnectFromHost();
    return received;
}

QString AccountServiceClient::certificateDigest(const QSslCertificate& certificate)
{
    // toHex gives lowercase hex, and the comparison in openAuthorized ignores case.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

QString AccountServiceClient::certificateFileDigest(const QString& pemFile)
{
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取证书文件：") + file.errorString(), Error::Kind::Io);
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    // Only the first certificate in the PEM file is used.
    if (certificates.isEmpty() || certificates.first().isNull())
        throw Error(QStringLiteral("证书文件中没有证书：") + pemFile, Error::Kind::Parse);
    return certificateDigest(certificates.first());
}

QByteArray AccountServiceClient::authLine(const QString& user, const QString& password)
{
    // The format is kAuth, a space, the base64 of the trimmed user, a space, then the base64 of
    // the untrimmed password. Base64 keeps spaces inside either value from splitting the line.
    return AccountServiceHandler::kAuth.toUtf8() + ' ' + user.trimmed().toUtf8().toBase64() + ' ' +
           password.toUtf8().toBase64();
}

} // namespace qv

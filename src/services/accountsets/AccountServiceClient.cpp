#include "services/accountsets/AccountServiceClient.h"

#include "core/Error.h"

#include <QIODevice>
#include <QTcpSocket>

namespace qv {

QString AccountServiceClient::request(const QString& host, quint16 port, const QString& command, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), port);
    if (!socket.waitForConnected(timeoutMs))
        throw Error(QStringLiteral("连接到远程服务器失败。") + socket.errorString(), Error::Kind::ConnectionLost);
    socket.write(command.toUtf8() + "\r\n");
    if (!socket.waitForBytesWritten(timeoutMs))
        throw Error(QStringLiteral("连接到远程服务器失败。") + socket.errorString(), Error::Kind::ConnectionLost);
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            if (socket.state() != QAbstractSocket::ConnectedState && !answer.isEmpty())
                break; // the server closed after an answer without line end
            throw Error(QStringLiteral("连接到远程服务器失败。") + socket.errorString(), Error::Kind::ConnectionLost);
        }
        answer += socket.readAll();
        if (answer.size() > 1 << 20)
            throw Error(QStringLiteral("账套服务的回答过长。"));
    }
    socket.disconnectFromHost();
    QByteArray line = answer.left(answer.indexOf('\n') < 0 ? answer.size() : answer.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QString AccountServiceClient::dir(const QString& host, quint16 port)
{
    const QString d = request(host, port, QStringLiteral("dir")).trimmed();
    if (d.isEmpty())
        throw Error(QStringLiteral("连接到远程服务器失败。账套服务没有回答数据文件夹。"));
    return d;
}

qint64 AccountServiceClient::download(const QString& host, quint16 port, const QString& command, QIODevice& out,
                                     const std::function<void(qint64, qint64)>& progress, int timeoutMs)
{
    QTcpSocket socket;
    const auto lost = [&socket] {
        return Error(QStringLiteral("连接到远程服务器失败。") + socket.errorString(), Error::Kind::ConnectionLost);
    };
    const auto send = [&](const QByteArray& line) {
        socket.write(line + "\r\n");
        if (!socket.waitForBytesWritten(timeoutMs))
            throw lost();
    };
    socket.connectToHost(host.trimmed(), port);
    if (!socket.waitForConnected(timeoutMs))
        throw lost();
    qint64 received = 0;
    try {
        send(command.toUtf8());
        QByteArray buffer;
        while (!buffer.contains('\n')) {
            if (!socket.waitForReadyRead(timeoutMs))
                throw lost();
            buffer += socket.readAll();
            if (buffer.size() > 4096 && !buffer.contains('\n'))
                throw Error(QStringLiteral("账套服务的回答过长。"));
        }
        const int end = buffer.indexOf('\n');
        const QString line = QString::fromUtf8(buffer.left(end)).remove('\r').trimmed();
        buffer.remove(0, end + 1);
        bool ok = false;
        const qint64 total = line.toLongLong(&ok);
        if (!ok || total < 0)
            throw Error(line.isEmpty() ? QStringLiteral("账套服务没有回答备份的长度。") : line);
        if (progress)
            progress(0, total);
        while (received < total) {
            send(QByteArray::number(received));
            const qint64 want = qMin(total - received, kChunkSize);
            while (buffer.size() < want) {
                if (!socket.waitForReadyRead(timeoutMs))
                    throw lost();
                buffer += socket.readAll();
            }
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
        if (socket.state() == QAbstractSocket::ConnectedState) {
            socket.write("END\r\n");
            socket.waitForBytesWritten(2000);
        }
        throw;
    }
    send("END");
    socket.disconnectFromHost();
    return received;
}

} // namespace qv

#include "services/accountsets/AccountServiceClient.h"

#include "core/Error.h"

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

QString AccountServiceClient::backup(const QString& host, quint16 port, const QString& operatorCode,
                                    const QString& accountSet)
{
    if (operatorCode != QLatin1String("admin"))
        throw Error(QStringLiteral("请使用admin管理员帐号备份。"), Error::Kind::Invalid);
    return request(host, port, QStringLiteral("bak") + accountSet.trimmed(), 15 * 60 * 1000);
}

} // namespace qv

/*
 * Turns connection options on the command line into account-set objects. takeServerOption builds a
 * LAN-mode RemoteAccountSets from a copy of the settings, with the host, an optional port and an
 * optional password file. takeServerAdminOptions builds ServerAccountSets logged in as SYSDBA.
 * serverAccountSets builds the same kind of object from an already connected remote. Both take...
 * functions remove their options from args before any check, so a later usage error still leaves
 * those options consumed.
 */
#include "ServerOption.h"

#include "UsageError.h"

#include "core/Error.h"

#include <QFile>

namespace qv::kc {

std::unique_ptr<RemoteAccountSets> takeServerOption(CommandArguments& args, const Settings& settings)
{
    const std::optional<QString> server = args.takeOption(QStringLiteral("server"));
    const std::optional<QString> servicePort = args.takeOption(QStringLiteral("service-port"));
    const std::optional<QString> passwordFile = args.takeOption(QStringLiteral("db-password-file"));
    // Without --server, the two dependent options would be meaningless, so their presence alone is
    // a usage error.
    if (!server) {
        if (servicePort || passwordFile)
            throw UsageError(QStringLiteral("--service-port 和 --db-password-file 只与 --server 一起使用"));
        return nullptr;
    }
    // Works on a copy, so the caller's settings keep their values.
    Settings lan = settings;
    if (passwordFile)
        lan.pwd = readPasswordFile(*passwordFile);
    // "srv/3050" gives host "srv" and port "3050". Plain "srv" gives an empty port, which keeps
    // the port from the settings.
    lan.serverIP = server->section('/', 0, 0).trimmed();
    const QString port = server->section('/', 1, 1).trimmed();
    if (lan.serverIP.isEmpty())
        throw UsageError(QStringLiteral("--server 需要 HOST 或 HOST/PORT"));
    if (!port.isEmpty())
        lan.serverPort = port;
    bool ok = true;
    // Without --service-port the service port is 9290. Text that is not a number, or 0, is
    // rejected below.
    const quint16 service = servicePort ? quint16(servicePort->toUInt(&ok)) : quint16(9290);
    if (!ok || service == 0)
        throw UsageError(QStringLiteral("--service-port 需要端口号"));
    return std::make_unique<RemoteAccountSets>(RemoteAccountSets::Mode::Lan, lan, service);
}

QString readPasswordFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取密码文件：%1（%2）").arg(path, file.errorString()), Error::Kind::Io);
    // Only the first line counts. Trailing CR and LF are stripped, so "pw\r\n" becomes "pw", but
    // other whitespace stays in the password.
    QString line = QString::fromUtf8(file.readLine());
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        throw Error(QStringLiteral("密码文件是空的：%1").arg(path), Error::Kind::Invalid);
    return line;
}

std::unique_ptr<ServerAccountSets> takeServerAdminOptions(CommandArguments& args, const Settings& settings)
{
    const std::optional<QString> server = args.takeOption(QStringLiteral("server"));
    const std::optional<QString> data = args.takeOption(QStringLiteral("data"));
    const std::optional<QString> passwordFile = args.takeOption(QStringLiteral("db-password-file"));
    // All three options are mandatory here. There is no fallback to the settings.
    if (!server || !data || !passwordFile)
        throw UsageError(QStringLiteral("需要 --server HOST/PORT、--data DIR 和 --db-password-file FILE"));
    db::ConnectionParams admin;
    admin.host = server->section('/', 0, 0).trimmed();
    // The port may stay empty. Unlike takeServerOption, nothing fills it from the settings.
    admin.port = server->section('/', 1, 1).trimmed();
    admin.user = QStringLiteral("SYSDBA");
    if (admin.host.isEmpty())
        throw UsageError(QStringLiteral("--server 需要 HOST 或 HOST/PORT"));
    admin.password = readPasswordFile(*passwordFile);
    return std::make_unique<ServerAccountSets>(admin, *data, settings.defaultDBPassword);
}

std::unique_ptr<ServerAccountSets> serverAccountSets(const RemoteAccountSets& remote, const Settings& settings)
{
    // Reuses the connected remote's registry connection and server folder instead of reading
    // options.
    return std::make_unique<ServerAccountSets>(remote.registryParams(), remote.serverDir(),
                                               settings.defaultDBPassword);
}

} // namespace qv::kc

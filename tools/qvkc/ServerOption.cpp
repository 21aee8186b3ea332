#include "ServerOption.h"

#include "UsageError.h"

namespace qv::kc {

std::unique_ptr<RemoteAccountSets> takeServerOption(CommandArguments& args, const Settings& settings)
{
    const std::optional<QString> server = args.takeOption(QStringLiteral("server"));
    const std::optional<QString> servicePort = args.takeOption(QStringLiteral("service-port"));
    if (!server)
        return nullptr;
    Settings lan = settings;
    lan.serverIP = server->section('/', 0, 0).trimmed();
    const QString port = server->section('/', 1, 1).trimmed();
    if (lan.serverIP.isEmpty())
        throw UsageError(QStringLiteral("--server 需要 HOST 或 HOST/PORT"));
    if (!port.isEmpty())
        lan.serverPort = port;
    bool ok = true;
    const quint16 service = servicePort ? quint16(servicePort->toUInt(&ok)) : quint16(9290);
    if (!ok || service == 0)
        throw UsageError(QStringLiteral("--service-port 需要端口号"));
    return std::make_unique<RemoteAccountSets>(RemoteAccountSets::Mode::Lan, lan, service);
}

} // namespace qv::kc

#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "ServerOption.h"
#include "UsageError.h"

#include "services/accountsets/LocalAccountSets.h"
#include "services/accountsets/ServerAccountSets.h"
#include "services/session/Settings.h"

namespace qv::kc {

namespace {

// Prepares a server data folder through the Firebird server: the registry, and a first account set when
// the registry lists none. Run on the server machine by the setup; running it again changes nothing.
int init(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const std::optional<QString> server = args.takeOption(QStringLiteral("server"));
    const std::optional<QString> data = args.takeOption(QStringLiteral("data"));
    const std::optional<QString> passwordFile = args.takeOption(QStringLiteral("db-password-file"));
    const QString first = args.takeOption(QStringLiteral("account-set")).value_or(LocalAccountSets::kDefaultName);
    const bool cloud = args.takeChoice(QStringLiteral("cloud"), {QStringLiteral("yes"), QStringLiteral("no")},
                                       QStringLiteral("no")) == QLatin1String("yes");
    args.positionals(0, 0);
    if (!server || !data || !passwordFile)
        throw UsageError(QStringLiteral("server init 需要 --server HOST/PORT、--data DIR 和 --db-password-file FILE"));
    const Settings settings = Settings::load(context.home());

    db::ConnectionParams admin;
    admin.host = server->section('/', 0, 0).trimmed();
    admin.port = server->section('/', 1, 1).trimmed();
    admin.user = QStringLiteral("SYSDBA");
    admin.password = readPasswordFile(*passwordFile);
    if (admin.host.isEmpty())
        throw UsageError(QStringLiteral("--server 需要 HOST 或 HOST/PORT"));

    ServerAccountSets sets(admin, *data, settings.defaultDBPassword);
    if (sets.ensureRegistry(cloud))
        context.print(QStringLiteral("已建立账套管理文件：%1").arg(sets.registryParams().database));
    if (!cloud && sets.list().isEmpty()) {
        sets.create(first, QStringLiteral("服务器安装时建立的账套"));
        context.print(QStringLiteral("建立账套成功。%1").arg(first.trimmed()));
    }
    for (const AccountSetInfo& info : sets.list())
        context.print(QStringLiteral("账套：%1").arg(info.name));
    return 0;
}

} // namespace

void addServerCommands(CommandRegistry& registry)
{
    registry.add({QStringLiteral("server"), QStringLiteral("init"),
                  QStringLiteral("server init --server HOST/PORT --data DIR --db-password-file FILE "
                                 "[--account-set NAME] [--cloud yes|no]"),
                  QStringLiteral("在服务器上建立账套管理文件和第一个账套（已有的保持不变）"), init});
}

} // namespace qv::kc

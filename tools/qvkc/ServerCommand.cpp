#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "ServerOption.h"

#include "UsageError.h"

#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/CloudCustomers.h"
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
    const Settings settings = Settings::load(context.home());
    const QString first =
        args.takeOption(QStringLiteral("account-set")).value_or(LocalAccountSets::kDefaultName);
    const bool cloud = args.takeChoice(QStringLiteral("cloud"), {QStringLiteral("yes"), QStringLiteral("no")},
                                       QStringLiteral("no")) == QLatin1String("yes");
    const std::unique_ptr<ServerAccountSets> admin = takeServerAdminOptions(args, settings);
    args.positionals(0, 0);
    ServerAccountSets& sets = *admin;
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

// cloud customer add NAME --host HOST ...: registers a cloud customer with a database user of its own and
// prints the access key once.
int customer(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const Settings settings = Settings::load(context.home());
    const std::optional<QString> host = args.takeOption(QStringLiteral("host"));
    const std::optional<QString> certFile = args.takeOption(QStringLiteral("service-cert"));
    const std::unique_ptr<ServerAccountSets> sets = takeServerAdminOptions(args, settings);
    const QStringList words = args.positionals(2, 2);
    if (words.first() != QLatin1String("add"))
        throw UsageError(QStringLiteral("用法：cloud customer add NAME --host HOST ..."));
    if (!host)
        throw UsageError(QStringLiteral("cloud customer add 需要 --host HOST（客户端连接服务器用的地址）"));
    // The key carries the digest of the service's certificate: the customer's counters talk to no other.
    const QString pin = certFile ? AccountServiceClient::certificateFileDigest(*certFile) : QString();
    sets->ensureRegistry(true);
    const CloudCustomers::NewCustomer c = CloudCustomers(*sets).add(words.at(1), *host, pin);
    context.print(QStringLiteral("客户编号：%1").arg(c.id));
    context.print(QStringLiteral("数据库用户：%1").arg(c.user));
    context.print(QStringLiteral("云端身份验证密匙（只显示这一次，请交给客户）："));
    context.print(c.key);
    return 0;
}

// cloud accountset create NAME --customer ID ...: an account set that only that customer's user can open.
int cloudAccountSet(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const Settings settings = Settings::load(context.home());
    const QString note = args.takeOption(QStringLiteral("note")).value_or(QString());
    const std::optional<QString> customer = args.takeOption(QStringLiteral("customer"));
    const std::unique_ptr<ServerAccountSets> sets = takeServerAdminOptions(args, settings);
    const QStringList words = args.positionals(2, 2);
    if (words.first() != QLatin1String("create"))
        throw UsageError(QStringLiteral("用法：cloud accountset create NAME --customer ID ..."));
    bool ok = false;
    const qint64 id = customer ? customer->toLongLong(&ok) : 0;
    if (!ok || id <= 0)
        throw UsageError(QStringLiteral("--customer 需要客户编号"));
    sets->ensureRegistry(true);
    CloudCustomers(*sets).createAccountSet(id, words.at(1), note);
    context.print(QStringLiteral("建立账套成功。"));
    return 0;
}

} // namespace

void addServerCommands(CommandRegistry& registry)
{
    registry.add({QStringLiteral("server"), QStringLiteral("init"),
                  QStringLiteral("server init --server HOST/PORT --data DIR --db-password-file FILE "
                                 "[--account-set NAME] [--cloud yes|no]"),
                  QStringLiteral("在服务器上建立账套管理文件和第一个账套（已有的保持不变）"), init});
    const QString admin = QStringLiteral(" --server HOST/PORT --data DIR --db-password-file FILE");
    registry.add({QStringLiteral("cloud"), QStringLiteral("customer"),
                  QStringLiteral("cloud customer add NAME --host HOST [--service-cert FILE]") + admin,
                  QStringLiteral("登记云端客户（独立的数据库用户），显示一次访问密匙"), customer});
    registry.add({QStringLiteral("cloud"), QStringLiteral("accountset"),
                  QStringLiteral("cloud accountset create NAME --customer ID [--note TEXT]") + admin,
                  QStringLiteral("为云端客户建立账套，只有该客户的数据库用户可以打开"), cloudAccountSet});
}

} // namespace qv::kc

/*
 * Provides `login`. It checks an operator's name and password against an account set, found either
 * through a server named by --server or in the local data folder, and prints the operator's code
 * and name and the account set on success.
 */
#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "SecretInput.h"
#include "ServerOption.h"

#include "core/Error.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"

namespace qv::kc {

namespace {

// Logs USER in on an account set; the password is read from standard input. Exit status 0 when the
// login succeeds, 1 when it is refused.
int login(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    // The server options are taken here. When this yields a server, the account sets come from it
    // instead of from the home folder.
    auto remote = takeServerOption(args, settings);
    const std::optional<QString> wanted = args.takeOption(QStringLiteral("accountset"));
    const QString user = args.positionals(1, 1).first();
    // The password is read only after every option and the USER word have been taken, so bad usage
    // fails before stdin is touched.
    const QString password = readSecretLine();

    Session session(home);
    if (remote) {
        remote->connect();
        const QList<AccountSetInfo> sets = remote->list();
        // Without --accountset the first listed set is used. No sets and no name ends in the same
        // error as an empty --accountset value.
        const QString name = wanted.value_or(sets.isEmpty() ? QString() : sets.first().name);
        if (name.isEmpty())
            throw Error(QStringLiteral("当前没有账套信息，不能进入系统。"));
        session.openRemote(remote->accountSetParams(name), name);
        session.serverDir = remote->serverDir();
    } else {
        LocalAccountSets sets(home, settings.defaultDBPassword);
        sets.ensureInstalled();
        const QList<AccountSetInfo> list = sets.list();
        const QString name = wanted.value_or(list.isEmpty() ? QString() : list.first().name);
        if (name.isEmpty())
            throw Error(QStringLiteral("当前没有账套信息，不能进入系统。"));
        session.openLocal(name);
    }
    const LoginService::Login result = LoginService(session.connection()).loginByName(user, password);
    // A refusal is an Error of kind Invalid, which differs from the usage and connection failures
    // thrown above.
    if (!result.ok)
        throw Error(QStringLiteral("操作员或密码不正确。"), Error::Kind::Invalid);
    context.print(QStringLiteral("登录成功：[%1]%2 @ %3").arg(result.userCode, result.userName, session.curDBName));
    return 0;
}

} // namespace

void addLoginCommand(CommandRegistry& registry)
{
    registry.add({QStringLiteral("login"), QString(),
                  QStringLiteral("login USER [--accountset NAME] [--server HOST/PORT [--service-port N]]  (password on stdin)"),
                  QStringLiteral("以操作员身份登录账套，密码从标准输入读取；退出状态表示成败"), login});
}

} // namespace qv::kc

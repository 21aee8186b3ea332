#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "SecretInput.h"
#include "ServerOption.h"

#include "services/accountsets/LocalAccountSets.h"
#include "services/session/Settings.h"

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("accountset");

int create(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString note = args.takeOption(QStringLiteral("note")).value_or(QString());
    const QString name = args.positionals(1, 1).first();
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    LocalAccountSets sets(home, settings.defaultDBPassword);
    // Install first: on a fresh folder the template must exist before a name can be checked against it.
    sets.ensureInstalled();
    sets.create(name, note);
    context.print(QStringLiteral("建立账套成功。"));
    return 0;
}

int list(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString format = args.takeChoice(
        QStringLiteral("format"), {QStringLiteral("csv"), QStringLiteral("json")}, QStringLiteral("csv"));
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    auto remote = takeServerOption(args, settings);
    args.positionals(0, 0);
    QList<AccountSetInfo> infos;
    if (remote) {
        remote->connect();
        infos = remote->list();
    } else {
        LocalAccountSets sets(home, settings.defaultDBPassword);
        sets.ensureInstalled();
        infos = sets.list();
    }
    RecordTable table({QStringLiteral("name"), QStringLiteral("created"), QStringLiteral("note")});
    for (const AccountSetInfo& info : infos)
        table.addRow(
            {info.name, info.created.isValid() ? info.created.toString(Qt::ISODate) : QString(), info.note});
    context.write(table.format(format));
    return 0;
}

// The password comes as the first line of standard input.
int remove(CommandContext& context)
{
    const QString name = context.arguments().positionals(1, 1).first();
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    LocalAccountSets sets(home, settings.defaultDBPassword);
    sets.ensureInstalled();
    sets.remove(name, readSecretLine());
    context.print(QStringLiteral("账套已删除。"));
    return 0;
}

// Old password, new password and the new password again, one line each on standard input.
int passwd(CommandContext& context)
{
    const QString name = context.arguments().positionals(1, 1).first();
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    LocalAccountSets sets(home, settings.defaultDBPassword);
    sets.ensureInstalled();
    const QString oldPassword = readSecretLine();
    const QString newPassword = readSecretLine();
    const QString again = readSecretLine();
    sets.changePassword(name, oldPassword, newPassword, again);
    context.print(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
    return 0;
}

} // namespace

void addAccountSetCommands(CommandRegistry& registry)
{
    registry.add({kGroup, QStringLiteral("create"), QStringLiteral("accountset create NAME [--note TEXT]"),
                  QStringLiteral("建立本地账套（data/NAME.FDB）"), create});
    registry.add({kGroup, QStringLiteral("list"), QStringLiteral("accountset list [--format csv|json] [--server HOST/PORT [--service-port N]]"),
                  QStringLiteral("列出账套：名称、建立日期、备注"), list});
    registry.add({kGroup, QStringLiteral("delete"), QStringLiteral("accountset delete NAME  (password on stdin)"),
                  QStringLiteral("删除本地账套，账套密码从标准输入读取"), remove});
    registry.add({kGroup, QStringLiteral("passwd"), QStringLiteral("accountset passwd NAME  (old, new, new again on stdin)"),
                  QStringLiteral("修改本地账套密码，三行密码从标准输入读取"), passwd});
}

} // namespace qv::kc

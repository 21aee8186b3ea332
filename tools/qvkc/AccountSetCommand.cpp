#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"

#include "services/LocalAccountSets.h"
#include "services/Settings.h"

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
    args.positionals(0, 0);
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    LocalAccountSets sets(home, settings.defaultDBPassword);
    sets.ensureInstalled();
    RecordTable table({QStringLiteral("name"), QStringLiteral("created"), QStringLiteral("note")});
    for (const AccountSetInfo& info : sets.list())
        table.addRow(
            {info.name, info.created.isValid() ? info.created.toString(Qt::ISODate) : QString(), info.note});
    context.write(table.format(format));
    return 0;
}

} // namespace

void addAccountSetCommands(CommandRegistry& registry)
{
    registry.add({kGroup, QStringLiteral("create"), QStringLiteral("accountset create NAME [--note TEXT]"),
                  QStringLiteral("建立本地账套（data/NAME.FDB）"), create});
    registry.add({kGroup, QStringLiteral("list"), QStringLiteral("accountset list [--format csv|json]"),
                  QStringLiteral("列出本地账套：名称、建立日期、备注"), list});
}

} // namespace qv::kc

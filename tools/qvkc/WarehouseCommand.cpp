/*
 * Defines the "warehouse" commands add, list and rename, and registers them with their usage
 * lines. Each handler opens a BaseDataSession, takes its options before its positional words, and
 * works through a WarehouseStore on the session's connection. The default warehouse lives both in
 * SysSet.ini under DefaultCK and in the session's in-memory settings. storeDefault updates both
 * places, so list and rename in the same run see the same value.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "services/session/Settings.h"
#include "services/basedata/WarehouseStore.h"

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("warehouse");
const QString kCommon = QStringLiteral(" [--accountset NAME] [--operator NAME]");

// Writes the file first and then the in-memory copy. Without the second step, later reads in this
// process would still see the old default.
void storeDefault(CommandContext& context, Session& session, const QString& name)
{
    Settings::writeValue(context.home(), QStringLiteral("SysSet"), QStringLiteral("DefaultCK"), name);
    session.settings().defaultCK = name;
}

int add(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    Warehouse w;
    // An absent option becomes an empty string rather than failing here.
    w.keeper = args.takeOption(QStringLiteral("keeper")).value_or(QString());
    w.addr = args.takeOption(QStringLiteral("addr")).value_or(QString());
    w.phone = args.takeOption(QStringLiteral("phone")).value_or(QString());
    w.note = args.takeOption(QStringLiteral("note")).value_or(QString());
    // --state defaults to in-use. Any accepted value other than "in-use" marks the warehouse
    // stopped.
    w.inUse = args.takeChoice(QStringLiteral("state"), {QStringLiteral("in-use"), QStringLiteral("stopped")},
                              QStringLiteral("in-use")) == QLatin1String("in-use");
    const bool makeDefault = takeYesNo(args, QStringLiteral("default"));
    // Options are taken first, so only the NAME is left. Exactly one positional word is demanded.
    w.name = args.positionals(1, 1).first();
    const Warehouse stored = WarehouseStore(base.session->connection()).add(w, base.operatorName);
    // Uses the name as the store returned it, so the default matches the saved record.
    if (makeDefault)
        storeDefault(context, *base.session, stored.name);
    context.print(QStringLiteral("仓库已保存：%1").arg(stored.name));
    return 0;
}

int list(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    const QString format = takeFormat(args);
    // Accepts no positional words.
    args.positionals(0, 0);
    // The comparison trims both sides, so a default stored as "A " still marks warehouse "A".
    const QString def = base.session->settings().defaultCK.trimmed();
    RecordTable table({"name", "addr", "keeper", "phone", "in_use", "note", "default"});
    for (const Warehouse& w : WarehouseStore(base.session->connection()).list())
        table.addRow({w.name, w.addr, w.keeper, w.phone,
                      w.inUse ? QStringLiteral("true") : QStringLiteral("false"), w.note,
                      w.name.trimmed() == def ? QStringLiteral("true") : QStringLiteral("false")});
    context.write(table.format(format));
    return 0;
}

int rename(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QStringList words = context.arguments().positionals(2, 2);
    // A blank new name is rejected with the warehouse usage rather than reaching the store.
    if (words[1].trimmed().isEmpty())
        throw UsageError(QStringLiteral("新名称不能为空。"), kGroup);
    const QString before = base.session->settings().defaultCK;
    // The store receives the current default and returns the default after renaming. Renaming the
    // default "Main" to "Depot" returns "Depot", which is then written back; renaming another
    // warehouse returns it unchanged.
    const QString after = WarehouseStore(base.session->connection()).rename(words[0], words[1], before);
    if (after != before)
        storeDefault(context, *base.session, after);
    context.print(QStringLiteral("名称修改成功：%1 -> %2").arg(words[0].trimmed(), words[1].trimmed()));
    return 0;
}

} // namespace

// Each entry carries the group, subcommand, usage text with the shared --accountset/--operator
// suffix, description and handler.
void addWarehouseCommands(CommandRegistry& registry)
{
    registry.add({kGroup, QStringLiteral("add"),
                  QStringLiteral("warehouse add NAME --keeper NAME [--addr A] [--phone P] [--note T] "
                                 "[--state in-use|stopped] [--default yes|no]") +
                      kCommon,
                  QStringLiteral("新增仓库；--default yes 设为默认仓库"), add});
    registry.add({kGroup, QStringLiteral("list"),
                  QStringLiteral("warehouse list [--format csv|json]") + kCommon, QStringLiteral("列出仓库"),
                  list});
    registry.add({kGroup, QStringLiteral("rename"), QStringLiteral("warehouse rename OLD NEW") + kCommon,
                  QStringLiteral("修改仓库名称，单据和库存一并修改"), rename});
}

} // namespace qv::kc

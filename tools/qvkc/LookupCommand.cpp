/*
 * Provides `lookup add` and `lookup list` for one numbered kind of drop-down entries. kindOf turns
 * the KIND word into a number, and both commands then work through LookupStore on the session's
 * connection.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "services/basedata/LookupStore.h"

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("lookup");
const QString kCommon = QStringLiteral(" [--accountset NAME]");

int kindOf(const QString& text)
{
    bool ok = false;
    const int kind = text.trimmed().toInt(&ok);
    // A kind is accepted when the trimmed text parses as an integer and LookupStore gives it a
    // non-empty title. So " 7 " is read as 7, and "x" is rejected.
    if (!ok || LookupStore::title(kind).isEmpty())
        throw UsageError(QStringLiteral("种类 KIND 只能是 1 到 11：%1").arg(text), kGroup);
    return kind;
}

int add(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QStringList words = context.arguments().positionals(2, 2);
    // The message uses the name and kind of the entry that add returns.
    const LookupEntry e = LookupStore(base.session->connection()).add(kindOf(words[0]), words[1]);
    context.print(QStringLiteral("已新增：%1（%2）").arg(e.name, LookupStore::title(e.kind)));
    return 0;
}

int list(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    // The format option is taken before the single KIND word is read.
    const QString format = takeFormat(args);
    const int kind = kindOf(args.positionals(1, 1).first());
    RecordTable table({"id", "name", "kind"});
    for (const LookupEntry& e : LookupStore(base.session->connection()).list(kind))
        table.addRow({QString::number(e.id), e.name, QString::number(e.kind)});
    context.write(table.format(format));
    return 0;
}

} // namespace

void addLookupCommands(CommandRegistry& registry)
{
    registry.add({kGroup, QStringLiteral("add"), QStringLiteral("lookup add KIND NAME") + kCommon,
                  QStringLiteral(
                      "新增下拉列表项目（1 颜色 2 品牌 3 规格 6 单位 7 结算方式 10 入库类型 11 出库类型…）"),
                  add});
    registry.add({kGroup, QStringLiteral("list"),
                  QStringLiteral("lookup list KIND [--format csv|json]") + kCommon,
                  QStringLiteral("列出一种下拉列表的项目"), list});
}

} // namespace qv::kc

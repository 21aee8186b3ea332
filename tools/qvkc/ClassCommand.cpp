/*
 * Adds and lists classes in one of the class tables. treeOf maps the TABLE word to a
 * ClassTreeService tree and rejects any other name. add takes --parent, checks its words and
 * prints the new class id. list loads the tree's root and flattens it with addRows into id,
 * parent_id, name and level rows.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "services/basedata/ClassTreeService.h"

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("class");
const QString kCommon = QStringLiteral(" [--accountset NAME]");

ClassTreeService::Tree treeOf(const QString& table)
{
    const std::optional<ClassTreeService::Tree> t = ClassTreeService::treeOfClassTable(table);
    if (!t)
        throw UsageError(
            QStringLiteral("分类表 TABLE 只能是 ZlSpClass、ZlCustomClass 或 ZlEmployeeClass：%1").arg(table),
            kGroup);
    return *t;
}

int add(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    // Taken before positionals() so that the option is not rejected as unknown. The default of 0
    // stands for the top level.
    const qint64 parent = takeInteger(args, QStringLiteral("parent"), 0);
    const QStringList words = args.positionals(2, 2);
    // The table word is checked before the parent, so "--parent -1 X Y" reports the bad table
    // first.
    const ClassTreeService::Tree tree = treeOf(words[0]);
    if (parent < 0)
        throw UsageError(QStringLiteral("--parent 需要一个分类编号（顶层为 0）。"), kGroup);
    // A blank or whitespace-only name is rejected, but a valid name is passed on untrimmed.
    if (words[1].trimmed().isEmpty())
        throw UsageError(QStringLiteral("分类名称不能为空。"), kGroup);
    const qint64 id = ClassTreeService(base.session->connection()).addClass(tree, parent, words[1]);
    context.print(QString::number(id));
    return 0;
}

// Depth first, each class right after its parent, as the tree shows them.
// A class whose parent is lost is listed at the top level with the parent it names.
void addRows(RecordTable& table, const ClassTreeService::Node& node, int level)
{
    // Recurses with level + 1. The root itself is never listed; its children get the level passed
    // in, their children one more, and so on.
    for (const std::shared_ptr<ClassTreeService::Node>& child : node.children) {
        table.addRow({QString::number(child->id), QString::number(child->parentId), child->name,
                      QString::number(level)});
        addRows(table, *child, level + 1);
    }
}

int list(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    const QString format = takeFormat(args);
    const ClassTreeService::Tree tree = treeOf(args.positionals(1, 1).first());
    const std::shared_ptr<ClassTreeService::Node> root =
        ClassTreeService(base.session->connection()).loadTree(tree);
    RecordTable table({"id", "parent_id", "name", "level"});
    // Starting at 1 makes the top-level classes show level 1.
    addRows(table, *root, 1);
    context.write(table.format(format));
    return 0;
}

} // namespace

void addClassCommands(CommandRegistry& registry)
{
    registry.add({kGroup, QStringLiteral("add"),
                  QStringLiteral("class add TABLE NAME [--parent ID]") + kCommon,
                  QStringLiteral("新增分类（TABLE：ZlSpClass 商品、ZlCustomClass 往来单位、ZlEmployeeClass "
                                 "员工），输出新分类的编号"),
                  add});
    registry.add({kGroup, QStringLiteral("list"),
                  QStringLiteral("class list TABLE [--format csv|json]") + kCommon,
                  QStringLiteral("列出一个分类表的分类（先父后子）"), list});
}

} // namespace qv::kc

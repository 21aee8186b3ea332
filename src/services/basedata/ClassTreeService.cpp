/*
 * Maps each of the three trees to its class table and base-data table, decides from a tree
 * selection where a new class goes or which message refuses an action, and runs the statements
 * that add, move, rename and delete classes. Writes that must check before they change run inside
 * m_con.transact, so the existence checks and the statement share one transaction; classExists
 * therefore has an overload taking that transaction. loadTree reads the rows ordered by ID and
 * hands them to buildTree, which attaches each row under its parent or, when that parent is
 * missing or circular, under the root while collecting a message. descendantsAndSelf reads every
 * ID/PARENTID pair once and grows its list in memory.
 */
#include "services/basedata/ClassTreeService.h"

#include "core/Error.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QHash>
#include <QSet>

namespace qv {

QString ClassTreeService::classTable(Tree t)
{
    switch (t) {
    case Tree::Product:
        return QStringLiteral("ZLSPCLASS");
    case Tree::Partner:
        return QStringLiteral("ZLCUSTOMCLASS");
    case Tree::Employee:
        return QStringLiteral("ZLEMPLOYEECLASS");
    }
    // A value outside the three enumerators yields an empty name.
    return {};
}

QString ClassTreeService::baseTable(Tree t)
{
    switch (t) {
    case Tree::Product:
        return QStringLiteral("ZLSPINFO");
    case Tree::Partner:
        return QStringLiteral("ZLCUSTOM");
    case Tree::Employee:
        return QStringLiteral("ZLEMPLOYEE");
    }
    return {};
}

std::optional<ClassTreeService::Tree> ClassTreeService::treeOfClassTable(const QString& table)
{
    // Blanks around the name and letter case are ignored, so " ZLSPClass " gives Tree::Product.
    const QString t = table.trimmed().toLower();
    if (t == QLatin1String("zlspclass"))
        return Tree::Product;
    if (t == QLatin1String("zlcustomclass"))
        return Tree::Partner;
    if (t == QLatin1String("zlemployeeclass"))
        return Tree::Employee;
    return std::nullopt;
}

ClassTreeService::Decision ClassTreeService::sameLevelParent(const Selection& s)
{
    // A blank caption counts as no selection. The root is refused because it is no row and so has
    // no parent to share.
    if (!s.any || s.text.isEmpty())
        return {std::nullopt, QStringLiteral("请选中一个类别再执行操作。")};
    if (s.root)
        return {std::nullopt, QStringLiteral("当前选中的是根类别。。。请新增该类别的下级分类")};
    // The new class gets the selected class's parent, 0 when the selection is top level.
    return {s.parentId, {}};
}

ClassTreeService::Decision ClassTreeService::childParent(const Selection& s)
{
    if (!s.any || s.text.isEmpty())
        return {std::nullopt, QStringLiteral("请选中一个分类再执行操作。")};
    // A child of the root is stored with parent 0, that is, as a top-level class; any other
    // selection becomes the parent.
    return {s.root ? 0 : s.id, {}};
}

QString ClassTreeService::renameRefusal(const Selection& s)
{
    if (!s.any || s.text.isEmpty())
        return QStringLiteral("请选择一个要修改的分类");
    // The root is no stored row, so there is nothing to rename.
    if (s.root)
        return QStringLiteral("顶级分类，不能再修改。。。");
    return {};
}

QString ClassTreeService::deleteRefusal(const Selection& s)
{
    if (!s.any || s.text.isEmpty())
        return QStringLiteral("请选中一个待删除的分类。");
    if (s.root)
        return QStringLiteral("根类别不能再删除。");
    return {};
}

bool ClassTreeService::classExists(db::Transaction& tra, Tree t, qint64 id)
{
    return tra.queryOne(QStringLiteral("SELECT ID FROM %1 WHERE ID=?").arg(classTable(t)), {id}).has_value();
}

bool ClassTreeService::classExists(Tree t, qint64 id)
{
    bool exists = false;
    // The lambda writes `exists` by reference; it is read only after transact has returned.
    m_con.transact([&](db::Transaction& tra) { exists = classExists(tra, t, id); }, true);
    return exists;
}

qint64 ClassTreeService::addClass(Tree t, qint64 parentId, const QString& name)
{
    qint64 id = 0;
    m_con.transact([&](db::Transaction& tra) {
        // Parent 0 means top level and is not looked up.
        if (parentId != 0 && !classExists(tra, t, parentId))
            throw Error(kParentMissing, Error::Kind::Invalid);
        db::Statement s(tra, QStringLiteral("INSERT INTO %1(ParentID, CLASSNAME)VALUES(?, ?) RETURNING ID")
                                 .arg(classTable(t)));
        // The id comes from the RETURNING clause of the same insert.
        id = s.executeReturning({parentId, name})->integer("ID");
    });
    return id;
}

void ClassTreeService::moveClass(Tree t, qint64 id, qint64 newParentId)
{
    m_con.transact([&](db::Transaction& tra) {
        if (!classExists(tra, t, id))
            throw Error(QStringLiteral("该分类不存在。"), Error::Kind::NotFound);
        if (newParentId != 0 && !classExists(tra, t, newParentId))
            throw Error(kParentMissing, Error::Kind::Invalid);
        // Walk up from the new parent: meeting the class itself would close a circle.
        QSet<qint64> seen;
        // `seen` ends the walk if the stored parents already form a circle above the new parent.
        // Example: moving 3 under 5 where 5's parent is 3: p=5 is not 3, so p becomes 5's parent,
        // 3, which equals id and is refused.
        for (qint64 p = newParentId; p != 0 && !seen.contains(p);) {
            if (p == id)
                throw Error(kParentLoop, Error::Kind::Invalid);
            seen.insert(p);
            const auto r =
                tra.queryOne(QStringLiteral("SELECT PARENTID FROM %1 WHERE ID=?").arg(classTable(t)), {p});
            // A missing row or a NULL parent ends the walk as top level.
            p = r && !r->isNull(QStringLiteral("PARENTID")) ? r->integer("PARENTID") : 0;
        }
        // Parent 0 is stored as given, making the class top level.
        tra.exec(QStringLiteral("UPDATE %1 SET ParentID=? WHERE ID=?").arg(classTable(t)), {newParentId, id});
    });
}

bool ClassTreeService::renameClass(Tree t, qint64 id, const QString& oldName, const QString& newName)
{
    const QString n = newName.trimmed();
    // The check compares trimmed texts, so renaming "电器" to " 电器 " returns false without touching
    // the database.
    if (n.isEmpty() || n == oldName.trimmed())
        return false;
    // stored as typed; only the comparison ignores surrounding blanks
    m_con.exec(QStringLiteral("UPDATE %1 SET CLASSNAME=? WHERE ID=?").arg(classTable(t)), {newName, id});
    return true;
}

void ClassTreeService::deleteClass(Tree t, qint64 id)
{
    m_con.transact([&](db::Transaction& tra) {
        // Subclasses are checked before base data. FIRST 1 is used because only existence matters.
        if (tra.queryOne(QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE ParentID=?").arg(classTable(t)), {id}))
            throw Error(QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"),
                        Error::Kind::Invalid);
        // Base-data rows refer to their class through CLASSID.
        if (tra.queryOne(QStringLiteral("SELECT FIRST 1 CLASSID FROM %1 WHERE CLASSID=?").arg(baseTable(t)), {id}))
            throw Error(QStringLiteral("该分类下已有基础资料不能删除。"), Error::Kind::Invalid);
        // Both checks and the delete run in one transaction.
        tra.exec(QStringLiteral("DELETE FROM %1 WHERE id=?").arg(classTable(t)), {id});
    });
}

QList<qint64> ClassTreeService::descendantsAndSelf(Tree t, qint64 id)
{
    QList<Row> rows;
    for (const db::Row& r : m_con.query(QStringLiteral("SELECT ID, PARENTID FROM %1").arg(classTable(t))))
        rows.append({r.integer("ID"), r.integer("PARENTID"), {}});
    // The list grows while it is scanned, so an index loop visits each appended id in turn.
    // `contains` keeps ids unique and stops circular data from looping. Example: rows 2→1 and 3→2
    // with id 1 give [1], then [1,2], then [1,2,3].
    QList<qint64> out{id};
    for (int i = 0; i < out.size(); ++i)
        for (const Row& r : rows)
            if (r.parentId == out[i] && r.id != out[i] && !out.contains(r.id))
                out.append(r.id);
    return out;
}

std::shared_ptr<ClassTreeService::Node> ClassTreeService::buildTree(const QList<Row>& rows, QString* problem)
{
    auto root = std::make_shared<Node>();
    root->name = kRootName;
    // Every node is created before any is attached, so a parent that comes later in `rows` can
    // still be found.
    QHash<qint64, qint64> parentOf;
    QHash<qint64, std::shared_ptr<Node>> byId;
    for (const Row& r : rows) {
        auto node = std::make_shared<Node>();
        node->id = r.id;
        node->name = r.name;
        node->parentId = r.parentId;
        byId.insert(r.id, node);
        parentOf.insert(r.id, r.parentId);
    }
    // A row whose parents lead back to itself.
    auto inCircle = [&](qint64 id) {
        // Only a walk that returns to `id` itself counts. With 2 and 3 parents of each other and 4
        // under 2, the walk from 4 stops at the repeated 2 and returns false. 4 then stays under
        // 2, while 2 and 3 go under the root.
        QSet<qint64> seen;
        for (qint64 p = parentOf.value(id); p != 0 && parentOf.contains(p) && !seen.contains(p);
             p = parentOf.value(p)) {
            if (p == id)
                return true;
            seen.insert(p);
        }
        return false;
    };
    QStringList faults;
    for (const Row& r : rows) {
        // Each row is attached exactly once, in input order, so children keep the order of `rows`.
        // A misplaced row still receives its own children, because they attach to its node.
        const std::shared_ptr<Node>& node = byId[r.id];
        std::shared_ptr<Node> parent = root;
        if (r.parentId != 0) {
            if (!byId.contains(r.parentId)) {
                faults.append(QStringLiteral("类别 %1（%2）的上级类别 %3 不存在")
                                  .arg(r.id)
                                  .arg(r.name)
                                  .arg(r.parentId));
                node->misplaced = true;
            } else if (inCircle(r.id)) {
                faults.append(QStringLiteral("类别 %1（%2）的上级类别 %3 循环引用")
                                  .arg(r.id)
                                  .arg(r.name)
                                  .arg(r.parentId));
                node->misplaced = true;
            } else {
                parent = byId[r.parentId];
            }
        }
        parent->children.append(node);
    }
    if (problem) {
        // The string is cleared first, so an empty result means no faults were found.
        problem->clear();
        if (!faults.isEmpty())
            *problem = faults.join(QLatin1Char('\n')) +
                       QStringLiteral("\n这些类别暂时显示在“%1”下，可删除后重新录入。").arg(kRootName);
    }
    return root;
}

std::shared_ptr<ClassTreeService::Node> ClassTreeService::loadTree(Tree t, QString* problem)
{
    QList<Row> rows;
    // A NULL PARENTID becomes 0, so the row is attached under the root as a top-level class.
    for (const db::Row& r : m_con.query(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(classTable(t))))
        rows.append({r.integer("ID"), r.isNull("PARENTID") ? 0 : r.integer("PARENTID"), r.text("CLASSNAME")});
    return buildTree(rows, problem);
}

QString ClassTreeService::soleClassReference(Tree t)
{
    // Two rows are enough to tell exactly one class from more than one.
    const db::Rows rows =
        m_con.query(QStringLiteral("SELECT FIRST 2 ID, CLASSNAME FROM %1 ORDER BY ID").arg(classTable(t)));
    if (rows.size() != 1)
        return {};
    // Example: id 7 and name " 默认类别 " give "7)默认类别".
    return QStringLiteral("%1)%2").arg(rows.first().integer("ID")).arg(rows.first().text("CLASSNAME").trimmed());
}

} // namespace qv

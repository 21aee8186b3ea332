/*
 * Reads a Firebird database's system tables to list its ordinary tables and its non-table objects,
 * then compares both with the schema's account set. objectsOf runs one query per kind and is also
 * used by inspect, which gathers missing tables, unexpected objects and missing objects into
 * Findings. describe turns those findings into one sentence. Object names compare trimmed and
 * case-insensitively.
 */
#include "data/AccountSetCheck.h"

#include "data/Connection.h"

#include <QSet>
#include <algorithm>

namespace qv::db {

namespace {

using Kind = SchemaObjectDef::Kind;

// Rows the engine makes for itself carry system flag 1; everything else (0, empty, and the flags of
// constraint triggers) was made by whoever made the file.
const QString kNotEngine = QStringLiteral("COALESCE(RDB$SYSTEM_FLAG, 0) <> 1");

// One kind of object, with the system-table query that lists its names.
struct Source
{
    Kind kind;
    QString sql; // one column N: the object's name
};

QList<Source> sources()
{
    // Packaged procedures and functions are named "PKG.NAME". For standalone ones the package name
    // is NULL, so TRIM(NULL) || '.' is NULL and COALESCE gives an empty prefix.
    return {
        {Kind::Trigger, QStringLiteral("SELECT RDB$TRIGGER_NAME AS N FROM RDB$TRIGGERS WHERE ") + kNotEngine},
        {Kind::Procedure, QStringLiteral("SELECT COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || "
                                         "RDB$PROCEDURE_NAME AS N FROM RDB$PROCEDURES WHERE ") +
                              kNotEngine},
        {Kind::Function, QStringLiteral("SELECT COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || "
                                        "RDB$FUNCTION_NAME AS N FROM RDB$FUNCTIONS WHERE ") +
                             kNotEngine},
        {Kind::Package, QStringLiteral("SELECT RDB$PACKAGE_NAME AS N FROM RDB$PACKAGES WHERE ") + kNotEngine},
        {Kind::Filter, QStringLiteral("SELECT RDB$FUNCTION_NAME AS N FROM RDB$FILTERS WHERE ") + kNotEngine},
        {Kind::View, QStringLiteral("SELECT RDB$RELATION_NAME AS N FROM RDB$RELATIONS WHERE ") + kNotEngine +
                         QStringLiteral(" AND (RDB$VIEW_BLR IS NOT NULL OR RDB$RELATION_TYPE = 1)")},
        {Kind::ExternalTable,
         QStringLiteral("SELECT RDB$RELATION_NAME AS N FROM RDB$RELATIONS WHERE ") + kNotEngine +
             QStringLiteral(" AND (RDB$EXTERNAL_FILE IS NOT NULL OR RDB$RELATION_TYPE = 2)")},
    };
}

bool sameObject(const SchemaObjectDef& a, const SchemaObjectDef& b)
{
    // The kind must match too: a trigger and a procedure with the same name are different objects.
    return a.kind == b.kind && a.name.compare(b.name, Qt::CaseInsensitive) == 0;
}

bool contains(const QList<SchemaObjectDef>& list, const SchemaObjectDef& o)
{
    return std::any_of(list.begin(), list.end(), [&](const SchemaObjectDef& x) { return sameObject(x, o); });
}

} // namespace

QList<SchemaObjectDef> AccountSetCheck::objectsOf(Connection& con)
{
    QList<SchemaObjectDef> out;
    for (const Source& s : sources()) {
        QStringList names;
        for (const Row& r : con.query(s.sql))
            names << r.text(QStringLiteral("N")).trimmed();
        // Sorting within each kind, with kinds kept in the order of sources(), gives the same list
        // for the same database whatever row order the engine returns.
        names.sort();
        for (const QString& n : names)
            out.append({s.kind, n, QString()});
    }
    return out;
}

AccountSetCheck::Findings AccountSetCheck::inspect(Connection& con)
{
    Findings f;
    QSet<QString> tables;
    // Only ordinary tables count: a relation with view BLR, an external file or a nonzero type is
    // left out. A schema table held as a view is therefore reported missing.
    for (const Row& r : con.query(
             QStringLiteral("SELECT RDB$RELATION_NAME AS N FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
                            "RDB$EXTERNAL_FILE IS NULL AND COALESCE(RDB$RELATION_TYPE, 0) = 0")))
        tables.insert(r.text(QStringLiteral("N")).trimmed().toUpper());
    for (const TableDef& t : Schema::accountSetTables())
        if (!tables.contains(t.name.toUpper()))
            f.missingTables << t.name;

    const QList<SchemaObjectDef> found = objectsOf(con);
    const QList<SchemaObjectDef>& expected = Schema::accountSetObjects();
    // Both directions are checked: found but not expected is unexpected, and expected but not
    // found is missing.
    for (const SchemaObjectDef& o : found)
        if (!contains(expected, o))
            f.unexpected << o;
    for (const SchemaObjectDef& o : expected)
        if (!contains(found, o))
            f.missing << SchemaObjectDef{o.kind, o.name, QString()};
    return f;
}

QString AccountSetCheck::kindName(SchemaObjectDef::Kind kind)
{
    switch (kind) {
    case Kind::Trigger:
        return QStringLiteral("触发器");
    case Kind::Procedure:
        return QStringLiteral("存储过程");
    case Kind::Function:
        return QStringLiteral("函数");
    case Kind::Package:
        return QStringLiteral("程序包");
    case Kind::Filter:
        return QStringLiteral("BLOB过滤器");
    case Kind::View:
        return QStringLiteral("视图");
    case Kind::ExternalTable:
        return QStringLiteral("外部表");
    }
    // Reached only with a value outside the enumeration.
    return {};
}

QString AccountSetCheck::Findings::describe() const
{
    const auto listed = [](const QList<SchemaObjectDef>& objects) {
        QStringList parts;
        for (const SchemaObjectDef& o : objects.mid(0, 5))
            parts << kindName(o.kind) + ' ' + o.name;
        // At most five names, then the total: seven objects give five names followed by 等7项.
        if (objects.size() > 5)
            parts << QStringLiteral("等%1项").arg(objects.size());
        return parts.join(QStringLiteral("、"));
    };
    // Only the first non-empty group is reported, in this order: missing tables, then unexpected
    // objects, then missing objects.
    if (!missingTables.isEmpty())
        return QStringLiteral("该文件不是本软件的账套（缺少数据表 %1）。")
            .arg(missingTables.mid(0, 5).join(QStringLiteral("、")));
    if (!unexpected.isEmpty())
        return QStringLiteral("该文件含有本软件的账套不会有的对象（%1），可能被人改动过，已拒绝恢复。")
            .arg(listed(unexpected));
    if (!missing.isEmpty())
        return QStringLiteral("该文件缺少本软件账套应有的对象（%1）。").arg(listed(missing));
    return {};
}

} // namespace qv::db

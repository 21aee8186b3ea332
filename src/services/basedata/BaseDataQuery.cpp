#include "services/basedata/BaseDataQuery.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "data/Transaction.h"
#include "services/query/LikePattern.h"
#include "services/query/SchemaNames.h"

#include <QDate>

namespace qv {

QString BaseDataQuery::marks(qsizetype n)
{
    QStringList m;
    m.fill(QStringLiteral("?"), n);
    return m.join(QLatin1Char(','));
}

void BaseDataQuery::addSearch(Where& where, const QString& table, const QStringList& searchFields,
                              const QString& field, const QString& value, bool exact)
{
    if (field.isEmpty() || value.trimmed().isEmpty())
        return;
    if (!searchFields.contains(field.toUpper()))
        throw Error(QStringLiteral("不能按该字段查询：%1").arg(field), Error::Kind::Invalid);
    const QString col = SchemaNames::column(table, field);
    if (exact) {
        where.text += QStringLiteral(" AND %1=?").arg(col);
        where.params.append(value.trimmed());
    } else {
        where.text += QStringLiteral(" AND %1 LIKE ?%2").arg(col, LikePattern::kEscapeClause);
        where.params.append(LikePattern::contains(value.trimmed()));
    }
}

QList<qint64> BaseDataQuery::classScope(db::Connection& con, ClassTreeService::Tree tree,
                                        const std::optional<qint64>& classId)
{
    if (!classId || *classId == 0)
        return {};
    return ClassTreeService(con).descendantsAndSelf(tree, *classId);
}

void BaseDataQuery::addClass(Where& where, db::Connection& con, ClassTreeService::Tree tree,
                             const std::optional<qint64>& classId)
{
    if (!classId || *classId == 0)
        return;
    const QList<qint64> ids = ClassTreeService(con).descendantsAndSelf(tree, *classId);
    where.text += QStringLiteral(" AND CLASSID IN (%1)").arg(marks(ids.size()));
    for (qint64 id : ids)
        where.params.append(id);
}

ListStatement BaseDataQuery::listStatement(const ListTable& list, const ListFilter& filter)
{
    Where where;
    if (filter.day && !filter.field.isEmpty() && !filter.value.trimmed().isEmpty()) {
        if (!list.searchFields.contains(filter.field.toUpper()))
            throw Error(QStringLiteral("不能按该字段查询：%1").arg(filter.field), Error::Kind::Invalid);
        const QString day = filter.value.trimmed();
        if (!QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).isValid())
            throw Error(kBadDate, Error::Kind::Invalid);
        where.text +=
            QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(SchemaNames::column(list.table, filter.field));
        where.params << day << day;
    } else {
        addSearch(where, list.table, list.searchFields, filter.field, filter.value, filter.exact);
    }
    if (!filter.classIds.isEmpty()) {
        // Firebird takes at most 1,500 values in one IN list.
        constexpr qsizetype kGroup = 1000;
        QStringList groups;
        for (qsizetype i = 0; i < filter.classIds.size(); i += kGroup) {
            const QList<qint64> part = filter.classIds.mid(i, kGroup);
            groups << QStringLiteral("CLASSID IN (%1)").arg(marks(part.size()));
            for (qint64 id : part)
                where.params.append(id);
        }
        where.text += QStringLiteral(" AND (%1)").arg(groups.join(QStringLiteral(" OR ")));
    }
    if (filter.onlyInUse && !list.inUseColumn.isEmpty())
        where.text += QStringLiteral(" AND %1=TRUE").arg(list.inUseColumn);
    QString sql = QStringLiteral("SELECT * FROM ") + list.table + where.text;
    if (!list.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + list.orderBy;
    return {sql, where.params};
}

ListSource BaseDataQuery::source(const ListTable& list)
{
    return {[list](const ListFilter& filter) { return listStatement(list, filter); },
            [list](db::Connection& con, const QString& key) { return storedRow(con, list, key); }};
}

std::optional<db::Row> BaseDataQuery::storedRow(db::Connection& con, const ListTable& list,
                                                const QString& key)
{
    return con.queryOne(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(list.table, list.keyColumn),
                        {key.trimmed()});
}

std::pair<db::Rows, bool> BaseDataQuery::page(db::Connection& con, const QString& sql,
                                              const db::Params& params, int pageIndex, int pageSize)
{
    db::Rows rows;
    con.transact(
        [&](db::Transaction& t) {
            rows = t.queryPage(sql, params, qint64(pageIndex) * pageSize, pageSize + 1);
        },
        true);
    const bool more = rows.size() > pageSize;
    if (more)
        rows.resize(pageSize);
    return {rows, more};
}

int BaseDataQuery::regenerateQuickCodes(db::Connection& con, const QString& table, const QString& codeColumn,
                                        const QString& nameColumn, const QStringList& codes)
{
    if (codes.isEmpty())
        return 0;
    db::Params ps;
    for (const QString& c : codes)
        ps.append(c.trimmed());
    int changed = 0;
    con.transact([&](db::Transaction& t) {
        changed = 0;
        QList<db::Params> sets;
        const QString select = QStringLiteral("SELECT %2, %3 FROM %1 WHERE %2 IN (%4)")
                                   .arg(table, codeColumn, nameColumn, marks(codes.size()));
        for (const db::Row& r : t.query(select, ps))
            sets.append({imCode(r.text(nameColumn)).trimmed(), r.text(codeColumn).trimmed()});
        const QString update = QStringLiteral("UPDATE %1 SET IMCODE=? WHERE %2=?").arg(table, codeColumn);
        for (qint64 n : t.execBatch(update, sets))
            changed += int(n);
    });
    return changed;
}

} // namespace qv

/*
 * Builds the SQL of the base-data lists: a search on one allowed field, a class subtree and an
 * in-use filter are appended as AND conditions with their parameters to one Where, then joined to
 * the table and ORDER BY. source() binds a ListTable into callbacks that build the statement and
 * fetch one stored row, and page() runs a statement one page at a time. regenerateQuickCodes()
 * recomputes IMCODE from the name column for a set of codes.
 */
#include "services/basedata/BaseDataQuery.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "data/Schema.h"
#include "data/Transaction.h"
#include "services/query/InList.h"
#include "services/query/LikePattern.h"
#include "services/query/SchemaNames.h"

#include <QDate>
#include <algorithm>

namespace qv {

namespace {

// The words the lists show for a true and a false value of a yes/no column.
std::pair<QString, QString> stateWords(const QString& column)
{
    // EMPSTATE is tested before the general STATE suffix, which it would otherwise match.
    if (column == QLatin1String("EMPSTATE"))
        return {QStringLiteral("在职"), QStringLiteral("离职")};
    if (column.endsWith(QLatin1String("STATE")))
        return {QStringLiteral("启用"), QStringLiteral("停用")};
    return {QStringLiteral("是"), QStringLiteral("否")};
}

// Which values of a yes/no column a typed search text means: the shown words, 是/否, true/false and 1/0;
// "contains" also takes a part of a shown word. An empty answer matches no row.
QList<bool> statesMeant(const QString& column, const QString& typed, bool exact)
{
    const QString v = typed.trimmed().toLower();
    // The fixed spellings win in either mode before the shown words are tried.
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QStringLiteral("是"))
        return {true};
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QStringLiteral("否"))
        return {false};
    const auto [yes, no] = stateWords(column);
    QList<bool> out;
    // Contains mode can match both words: with 启用/停用, "用" yields both values, "停" only false.
    if (exact ? v == yes : yes.contains(v))
        out.append(true);
    if (exact ? v == no : no.contains(v))
        out.append(false);
    return out;
}

} // namespace

void BaseDataQuery::addSearch(Where& where, const QString& table, const QStringList& searchFields,
                              const QString& field, const QString& value, bool exact)
{
    // A blank field or value adds no condition, so an empty search lists every row.
    if (field.isEmpty() || value.trimmed().isEmpty())
        return;
    // The field is compared upper-cased against searchFields; one not listed is refused before it
    // reaches the SQL text.
    if (!searchFields.contains(field.toUpper()))
        throw Error(QStringLiteral("不能按该字段查询：%1").arg(field), Error::Kind::Invalid);
    const QString col = SchemaNames::column(table, field);
    const db::TableDef* tableDef = db::Schema::accountSetTable(table);
    const db::ColumnDef* def = tableDef ? tableDef->column(col) : nullptr;
    // Only a column the account-set schema declares Boolean takes this path; an unknown table or
    // column is searched as text.
    if (def && def->type == db::ColumnDef::Type::Boolean) {
        // A yes/no column is searched by the words the list shows for it; an empty value shows as "no".
        const QList<bool> meant = statesMeant(col, value, exact);
        // No value meant adds a condition no row meets; both values meant (as "用" above) adds
        // nothing, since every row is one or the other.
        if (meant.isEmpty()) {
            where.text += QStringLiteral(" AND 1=0");
        } else if (meant.size() == 1) {
            where.text += QStringLiteral(" AND COALESCE(%1, FALSE)=?").arg(col);
            where.params.append(meant.first());
        }
        return;
    }
    // Exact mode compares with = and contains mode with LIKE, both taking the trimmed value
    // through LikePattern.
    if (exact) {
        where.text += QStringLiteral(" AND %1=").arg(col) + LikePattern::kParameter;
        where.params.append(LikePattern::checked(value.trimmed()));
    } else {
        where.text += QStringLiteral(" AND %1 LIKE %2%3").arg(col, LikePattern::kParameter, LikePattern::kEscapeClause);
        where.params.append(LikePattern::contains(value.trimmed()));
    }
}

QList<qint64> BaseDataQuery::classScope(db::Connection& con, ClassTreeService::Tree tree,
                                        const std::optional<qint64>& classId)
{
    // No class or class 0 gives an empty list, which addClassIds treats as no class filter.
    if (!classId || *classId == 0)
        return {};
    return ClassTreeService(con).descendantsAndSelf(tree, *classId);
}

void BaseDataQuery::addClassIds(Where& where, const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    // A deep tree may hold more classes than one IN list takes.
    where.text += QStringLiteral(" AND ") + InList::condition(QStringLiteral("CLASSID"), ids, where.params);
}

ListStatement BaseDataQuery::listStatement(const ListTable& list, const ListFilter& filter)
{
    Where where;
    // A day search needs a valid yyyy-MM-dd value and compares the column between that day and
    // itself; every other search goes through addSearch.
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
    addClassIds(where, filter.classIds);
    // The in-use filter is dropped for lists that name no in-use column.
    if (filter.onlyInUse && !list.inUseColumn.isEmpty())
        where.text += QStringLiteral(" AND %1=TRUE").arg(list.inUseColumn);
    QString sql = QStringLiteral("SELECT * FROM ") + list.table + where.text;
    if (!list.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + list.orderBy;
    return {sql, where.params};
}

ListSource BaseDataQuery::source(const ListTable& list)
{
    // Both callbacks capture the ListTable by value, so the source stays usable after the argument
    // is gone.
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
            // Reads one row past the page, with the offset in qint64 so a large index cannot
            // overflow int. Example: index 2, size 50 reads up to 51 rows from offset 100; 51 back
            // means another page exists, and the extra row is dropped below.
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
    // No codes returns 0 without opening a transaction.
    if (codes.isEmpty())
        return 0;
    int changed = 0;
    con.transact([&](db::Transaction& t) {
        // Reset inside the body so the count covers a single run of it.
        changed = 0;
        QList<db::Params> sets;
        // Codes go in slices so each IN list stays within the size InList allows; a code not found
        // in the table gets no update.
        for (const db::Params& slice : InList::slices(codes)) {
            const QString select = QStringLiteral("SELECT %2, %3 FROM %1 WHERE %2 IN (%4)")
                                       .arg(table, codeColumn, nameColumn, InList::marks(slice.size()));
            for (const db::Row& r : t.query(select, slice))
                sets.append({imCode(r.text(nameColumn)).trimmed(), r.text(codeColumn).trimmed()});
        }
        const QString update = QStringLiteral("UPDATE %1 SET IMCODE=? WHERE %2=?").arg(table, codeColumn);
        // The result is the sum of the rows each batched update changed.
        for (qint64 n : t.execBatch(update, sets))
            changed += int(n);
    });
    return changed;
}

} // namespace qv

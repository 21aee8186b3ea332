/*
 * Composes a picker's select from a base statement, an in-use condition, the key columns and an
 * order. Every value is appended to params in the order of its placeholders, and page() fetches
 * one page of the result through PagedQuery.
 */
#include "services/basedata/PickerStatement.h"

#include "services/query/InList.h"
#include "services/query/LikePattern.h"
#include "services/query/PagedQuery.h"

namespace qv {

QString PickerStatement::build(const QString& base, const QString& inUse, const QStringList& keyColumns,
                               const QString& orderBy, const PickerCondition& condition, db::Params& params)
{
    QString sql = base + QStringLiteral(" WHERE ") + inUse;
    const QString key = condition.key.trimmed();
    // A non-blank key takes priority, and the class list is then ignored. For example, key "ab"
    // with three key columns adds three OR-ed LIKE terms and three copies of the same pattern from
    // LikePattern::contains.
    if (!key.isEmpty()) {
        QStringList parts;
        const QString pattern = LikePattern::contains(key);
        for (const QString& column : keyColumns) {
            parts.append(column + QStringLiteral(" LIKE ") + LikePattern::kParameter + LikePattern::kEscapeClause);
            params.append(pattern);
        }
        sql += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    } else if (!condition.classIds.isEmpty()) {
        sql += QStringLiteral(" AND ") +
               InList::condition(QStringLiteral("CLASSID"), condition.classIds, params);
    }
    return sql + QStringLiteral(" ORDER BY ") + orderBy;
}

db::Rows PickerStatement::page(db::Connection& con, const QString& sql, const db::Params& params,
                               int pageIndex, int pageSize)
{
    // Each call builds a new PagedQuery, so no state is kept between pages.
    PagedQuery query(con, sql, params, pageSize);
    query.setPageIndex(pageIndex);
    return query.fetch().rows;
}

} // namespace qv

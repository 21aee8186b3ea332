/*
 * Builds the product picker's select, which joins each product in use to its stock row in one
 * warehouse. page() runs a Select that statement() built, so one Select can be reused for every
 * page index.
 */
#include "services/basedata/ProductPicker.h"

#include "services/query/InList.h"
#include "services/query/LikePattern.h"
#include "services/query/PagedQuery.h"

namespace qv {

ProductPicker::Select ProductPicker::statement(const QString& warehouse, const QList<qint64>& classIds,
                                               const QString& key)
{
    Select s;
    // The warehouse sits in the join condition, not in WHERE, so a product with no stock row there
    // still appears, with zero quantity and price and an empty CKNAME. Its parameter goes first
    // because its placeholder is the first in the text.
    s.sql =
        QStringLiteral("SELECT a.*, COALESCE(b.SPQTY, 0) AS SPQTY, COALESCE(b.SPQTY, 0) AS KCSL, "
                       "COALESCE(b.SPPRICE, 0) AS SPPRICE, COALESCE(b.CKNAME, '') AS CKNAME FROM ZLSPINFO a "
                       "LEFT JOIN STOCKINFO b ON a.SPCODE=b.SPCODE AND b.CKNAME=? WHERE a.SPSTATE=TRUE");
    s.params.append(warehouse.trimmed());
    const QString k = key.trimmed();
    if (!k.isEmpty()) {
        const QString pattern = LikePattern::contains(k);
        const QString esc = LikePattern::kEscapeClause;
        QStringList terms;
        // Eight terms in all, each with its own copy of the pattern, in the order of their
        // placeholders; only the IMCODE term gets the upper-cased copy.
        for (const char* column : {"a.SPCODE", "a.SPNAME", "a.SPKG", "a.SPSN"}) {
            terms << QLatin1String(column) + QStringLiteral(" LIKE ") + LikePattern::kParameter + esc;
            s.params.append(pattern);
        }
        // The quick code is stored in capitals; what is typed matches it in any case.
        terms << QStringLiteral("UPPER(a.IMCODE) LIKE ") + LikePattern::kParameter + esc;
        s.params.append(pattern.toUpper());
        for (const char* column : {"a.SPNOTE", "a.SPPINPAI", "a.SPCOLOR"}) {
            terms << QLatin1String(column) + QStringLiteral(" LIKE ") + LikePattern::kParameter + esc;
            s.params.append(pattern);
        }
        s.sql += QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    } else if (!classIds.isEmpty()) {
        s.sql += QStringLiteral(" AND ") + InList::condition(QStringLiteral("a.CLASSID"), classIds, s.params);
    }
    s.sql += QStringLiteral(" ORDER BY a.SPCODE");
    return s;
}

db::Rows ProductPicker::page(const Select& select, int pageIndex, int pageSize)
{
    PagedQuery q(m_con, select.sql, select.params, pageSize);
    q.setPageIndex(pageIndex);
    return q.fetch().rows;
}

} // namespace qv

/*
 * Reads STOCKINFO rows into items, either all of them or those of one warehouse, sorted by
 * warehouse then product code, with text trimmed and nulls handled per column.
 */
#include "services/stock/StockQuery.h"

namespace qv {

QList<StockQuery::Item> StockQuery::list(db::Connection& con, const QString& warehouse)
{
    const QString base = QStringLiteral("SELECT CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE FROM STOCKINFO");
    // A warehouse argument of only spaces counts as none and lists every row; otherwise the
    // trimmed name is bound as the parameter.
    const db::Rows rows = warehouse.trimmed().isEmpty()
                              ? con.query(base + QStringLiteral(" ORDER BY CKNAME, SPCODE"))
                              : con.query(base + QStringLiteral(" WHERE CKNAME=? ORDER BY CKNAME, SPCODE"),
                                          {warehouse.trimmed()});
    QList<Item> items;
    for (const db::Row& r : rows) {
        Item i;
        i.warehouse = r.text(QStringLiteral("CKNAME")).trimmed();
        i.code = r.text(QStringLiteral("SPCODE")).trimmed();
        i.name = r.text(QStringLiteral("SPNAME")).trimmed();
        // A null quantity becomes a default Decimal, while a null price leaves the optional empty,
        // so an unpriced row stays distinguishable from a priced one.
        i.qty = r.isNull(QStringLiteral("SPQTY")) ? Decimal() : r.decimal(QStringLiteral("SPQTY"));
        if (!r.isNull(QStringLiteral("SPPRICE")))
            i.price = r.decimal(QStringLiteral("SPPRICE"));
        items.append(i);
    }
    return items;
}

} // namespace qv

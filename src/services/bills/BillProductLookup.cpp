/*
 * Finds products in use for the bill entry forms by barcode or by code, each joined to its stock
 * in one warehouse. byExactKey tries the code first and falls back to byBarcode, while
 * stockedByBarcode needs a stock row in that warehouse. Blank input is answered without a query.
 */
#include "services/bills/BillProductLookup.h"

namespace qv {

db::Rows BillProductLookup::byBarcode(const QString& warehouse, const QString& barcode)
{
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return {};
    // The warehouse sits in the LEFT JOIN's ON clause rather than in WHERE, so a product with no
    // stock row there still appears with the COALESCE defaults; the stock quantity is returned
    // twice, as SPQTY and as KCSL.
    return m_con.query(
        QStringLiteral("SELECT a.*, COALESCE(b.SPQTY, 0) AS SPQTY, COALESCE(b.SPQTY, 0) AS KCSL, "
                       "COALESCE(b.SPPRICE, 0) AS SPPRICE, COALESCE(b.CKNAME, '') AS CKNAME "
                       "FROM ZLSPINFO a LEFT JOIN STOCKINFO b ON a.SPCODE=b.SPCODE AND b.CKNAME=? "
                       "WHERE a.SPSTATE=TRUE AND a.SPSN=? ORDER BY a.SPCODE"),
        {warehouse.trimmed(), code});
}

db::Rows BillProductLookup::byExactKey(const QString& warehouse, const QString& key)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return {};
    const db::Rows byCode = m_con.query(
        QStringLiteral("SELECT a.*, COALESCE(b.SPQTY, 0) AS SPQTY, COALESCE(b.SPQTY, 0) AS KCSL, "
                       "COALESCE(b.SPPRICE, 0) AS SPPRICE, COALESCE(b.CKNAME, '') AS CKNAME "
                       "FROM ZLSPINFO a LEFT JOIN STOCKINFO b ON a.SPCODE=b.SPCODE AND b.CKNAME=? "
                       "WHERE a.SPSTATE=TRUE AND a.SPCODE=?"),
        {warehouse.trimmed(), k});
    // The barcode search runs only when no product has that exact code, so a code match wins even
    // if some barcode also equals the key.
    return byCode.isEmpty() ? byBarcode(warehouse, k) : byCode;
}

std::optional<db::Row> BillProductLookup::stockedByBarcode(const QString& warehouse, const QString& barcode)
{
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // This is an inner join, so a product without a stock row in the warehouse gives nothing here;
    // ORDER BY puts the lowest code first.
    return m_con.queryOne(
        QStringLiteral("SELECT a.SPCODE, a.SPPINPAI, a.SPSN, a.SPNAME, a.SPCOLOR, a.SPKG, a.SPDW, "
                       "a.SPNOTE, b.SPQTY FROM ZLSPINFO a, STOCKINFO b WHERE a.SPCODE=b.SPCODE "
                       "AND a.SPSN=? AND b.CKNAME=? ORDER BY a.SPCODE"),
        {code, warehouse.trimmed()});
}

} // namespace qv

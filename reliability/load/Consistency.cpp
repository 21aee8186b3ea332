/*
 * Checks an account set's stored data against rules that must hold, returning one text line per
 * finding. stockFindings reads the audited bill lines and the STOCKINFO table inside one transact
 * call. It then has StockMaintenance recalculate every warehouse/product key seen, and reports
 * each key where the three quantities differ. orphanFindings and duplicateCodeFindings query the
 * three header/line table pairs for bills with no lines, lines with no bill, and bill codes
 * repeated across header tables. all() runs the three checks in turn and joins their lists.
 */
#include "Consistency.h"

#include "core/Decimal.h"
#include "services/stock/StockMaintenance.h"

#include <QMap>

namespace qv::reliability {

namespace {

// One audited movement per line: warehouse, product and signed quantity.
const QString kAuditedLines = QStringLiteral(
    "SELECT h.CKNAME AS CK, l.SPCODE AS SP, CASE WHEN h.BILLTYPE = 'CK' THEN -l.SPQTY ELSE l.SPQTY END AS Q "
    "FROM BUSBILL h JOIN BUSBILL_2 l ON l.BILLCODE = h.BILLCODE WHERE h.ISSH "
    "UNION ALL SELECT h.OUTCK, l.SPCODE, -l.SPQTY FROM DBBILL h JOIN DBBILL_2 l ON l.BILLCODE = h.BILLCODE "
    "WHERE h.ISSH "
    "UNION ALL SELECT h.INCK, l.SPCODE, l.SPQTY FROM DBBILL h JOIN DBBILL_2 l ON l.BILLCODE = h.BILLCODE "
    "WHERE h.ISSH "
    "UNION ALL SELECT h.CKNAME, l.SPCODE, l.SPQTY FROM PDBILL h JOIN PDBILL_2 l ON l.BILLCODE = h.BILLCODE "
    "WHERE h.ISSH");

// A bill header table and its line table, joined on BILLCODE in the orphan queries.
struct Pair
{
    const char* header;
    const char* lines;
};
// These table names are the only text formatted into orphanFindings' SQL.
const Pair kPairs[] = {{"BUSBILL", "BUSBILL_2"}, {"DBBILL", "DBBILL_2"}, {"PDBILL", "PDBILL_2"}};

// Normalises a stock key so that spellings of the same record compare equal. The warehouse is
// trimmed and lowercased, but the code is only trimmed, so " Main " and "P01 " give "main/P01"
// while "p01" stays a different product.
QString keyOf(const QString& warehouse, const QString& code)
{
    return warehouse.trimmed().toLower() + QLatin1Char('/') + code.trimmed();
}

} // namespace

QStringList Consistency::stockFindings()
{
    QStringList findings;
    // fromLines sums the audited movements, stock sums STOCKINFO, and keys maps each normalised
    // key seen in either to a trimmed StockKey for the recalculation.
    QMap<QString, Decimal> fromLines;
    QMap<QString, StockKey> keys;
    QMap<QString, Decimal> stock;
    m_con.transact(
        [&](db::Transaction& t) {
            for (const db::Row& r : t.query(kAuditedLines)) {
                const QString k = keyOf(r.text(QStringLiteral("CK")), r.text(QStringLiteral("SP")));
                // A null quantity adds a default-constructed Decimal instead of reading the
                // column.
                fromLines[k] += r.isNull(QStringLiteral("Q")) ? Decimal() : r.decimal(QStringLiteral("Q"));
                // insert replaces an existing entry, so the last row's trimmed spelling is the one
                // handed to the recalculation.
                keys.insert(k, {r.text(QStringLiteral("CK")).trimmed(), r.text(QStringLiteral("SP")).trimmed()});
            }
            for (const db::Row& r : t.query(QStringLiteral("SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"))) {
                const QString k = keyOf(r.text(QStringLiteral("CKNAME")), r.text(QStringLiteral("SPCODE")));
                // Two STOCKINFO rows that normalise to one key, for example differing only in
                // warehouse case or padding, are reported and their quantities are then summed.
                if (stock.contains(k))
                    findings << QStringLiteral("库存记录重复：%1").arg(k);
                stock[k] += r.isNull(QStringLiteral("SPQTY")) ? Decimal() : r.decimal(QStringLiteral("SPQTY"));
                keys.insert(k, {r.text(QStringLiteral("CKNAME")).trimmed(), r.text(QStringLiteral("SPCODE")).trimmed()});
            }
        },
        true);
    // The stock view's recalculation over the same records (its own transaction: nothing writes now).
    QMap<QString, Decimal> recalculated;
    // The recalculation covers the union of keys from both sources, and each result key goes back
    // through keyOf so it matches the maps above.
    for (const auto& [key, qty] : StockMaintenance(m_con).movements(keys.values()))
        recalculated[keyOf(key.warehouse, key.code)] = qty;
    // Walks every key from either source; value() yields a default Decimal where a map has no
    // entry, so audited movements with no stock record are compared against that default.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const Decimal actual = stock.value(it.key());
        const Decimal lines = fromLines.value(it.key());
        const Decimal view = recalculated.value(it.key());
        // A key is reported when the stock table disagrees with either the audited lines or the
        // recalculation.
        if (actual != lines || actual != view)
            findings << QStringLiteral("库存不符 %1：库存表 %2，已审核单据 %3，库存查看重算 %4")
                            .arg(it.key(), actual.toString(), lines.toString(), view.toString());
    }
    return findings;
}

QStringList Consistency::orphanFindings()
{
    QStringList findings;
    m_con.transact(
        [&](db::Transaction& t) {
            // For each pair, two anti-join queries run: headers with no matching line, then lines
            // with no matching header.
            for (const Pair& p : kPairs) {
                const QString h = QString::fromLatin1(p.header);
                const QString l = QString::fromLatin1(p.lines);
                for (const db::Row& r : t.query(
                         QStringLiteral("SELECT h.BILLCODE FROM %1 h WHERE NOT EXISTS "
                                        "(SELECT 1 FROM %2 l WHERE l.BILLCODE = h.BILLCODE)")
                             .arg(h, l)))
                    findings << QStringLiteral("单据没有明细：%1 %2").arg(h, r.text(QStringLiteral("BILLCODE")));
                // DISTINCT reports a header-less bill code once however many lines it has.
                for (const db::Row& r : t.query(
                         QStringLiteral("SELECT DISTINCT l.BILLCODE FROM %2 l WHERE NOT EXISTS "
                                        "(SELECT 1 FROM %1 h WHERE h.BILLCODE = l.BILLCODE)")
                             .arg(h, l)))
                    findings << QStringLiteral("明细没有单据：%1 %2").arg(l, r.text(QStringLiteral("BILLCODE")));
            }
        },
        true);
    return findings;
}

QStringList Consistency::duplicateCodeFindings()
{
    QStringList findings;
    // UNION ALL keeps every occurrence across the three header tables, so a code in both BUSBILL
    // and PDBILL gives N = 2.
    const db::Rows rows = m_con.query(QStringLiteral(
        "SELECT c, COUNT(*) AS N FROM (SELECT BILLCODE AS c FROM BUSBILL UNION ALL SELECT BILLCODE FROM DBBILL "
        "UNION ALL SELECT BILLCODE FROM PDBILL) GROUP BY c HAVING COUNT(*) > 1"));
    for (const db::Row& r : rows)
        findings << QStringLiteral("单据编号重复：%1（%2 次）").arg(r.text(QStringLiteral("C"))).arg(r.integer(QStringLiteral("N")));
    return findings;
}

QStringList Consistency::all()
{
    // Each check opens its own reads, and the findings keep this order: stock, orphans, duplicate
    // codes.
    return stockFindings() + orphanFindings() + duplicateCodeFindings();
}

} // namespace qv::reliability

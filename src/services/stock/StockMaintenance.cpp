/*
 * Corrects stock records (STOCKINFO rows keyed by warehouse and product code) by hand: it sets
 * their cost from a typed value, from the product's preset purchase price in ZLSPINFO, or from the
 * latest audited stock-in line, recomputes quantities from audited bills and deletes records no
 * bill uses. Every key is trimmed before use. Calls that only read pass true as the second
 * argument of transact, while writes collect their parameters and send one batch. movementsIn
 * serves movements, recalculate and recalculateAll, and usedIn serves isUsed and remove.
 */
#include "services/stock/StockMaintenance.h"

#include "core/Error.h"
#include "data/Transaction.h"
#include "services/reports/ReportRunner.h"
#include "services/reports/ReportCatalogue.h"

#include <QHash>
#include <QSet>

namespace qv {

namespace {

// The newest audited RK bill by INPUTDATE of that warehouse that holds the product; warehouse and
// code are matched exactly here, not case-folded.
const QString kLastInPrice = QStringLiteral(
    "SELECT FIRST 1 b.JKPRICE FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE WHERE a.BILLTYPE = 'RK' "
    "AND a.ISSH = TRUE AND a.CKNAME = ? AND b.SPCODE = ? ORDER BY a.INPUTDATE DESC");
// Parameter order is price, warehouse, code; setCost and setLastStockInCost both bind in this
// order.
const QString kSetPrice = QStringLiteral("UPDATE STOCKINFO SET SPPRICE = ? WHERE CKNAME = ? AND SPCODE = ?");

// Every audited movement of one product per warehouse, over all dates.
const QString kMovements = QStringLiteral(
    "SELECT M.CKNAME, SUM(M.QTY) AS SPQTY FROM ("
    "SELECT a.CKNAME, COALESCE(b.SPQTY, 0) AS QTY FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE "
    "WHERE b.SPCODE = ? AND a.ISSH = TRUE AND a.BILLTYPE = 'RK' "
    "UNION ALL SELECT a.CKNAME, 0 - COALESCE(b.SPQTY, 0) FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE "
    "WHERE b.SPCODE = ? AND a.ISSH = TRUE AND a.BILLTYPE = 'CK' "
    "UNION ALL SELECT a.INCK, COALESCE(b.SPQTY, 0) FROM DBBILL a JOIN DBBILL_2 b ON b.BILLCODE = a.BILLCODE "
    "WHERE b.SPCODE = ? AND a.ISSH = TRUE "
    "UNION ALL SELECT a.OUTCK, 0 - COALESCE(b.SPQTY, 0) FROM DBBILL a JOIN DBBILL_2 b ON b.BILLCODE = a.BILLCODE "
    "WHERE b.SPCODE = ? AND a.ISSH = TRUE "
    "UNION ALL SELECT a.CKNAME, COALESCE(b.SPQTY, 0) FROM PDBILL a JOIN PDBILL_2 b ON b.BILLCODE = a.BILLCODE "
    "WHERE b.SPCODE = ? AND a.ISSH = TRUE"
    ") M GROUP BY M.CKNAME");

// Only surrounding spaces go; letter case is kept, so SQL that binds these values still compares
// case exactly.
StockKey trimmed(const StockKey& key)
{
    return {key.warehouse.trimmed(), key.code.trimmed()};
}

// The movements of the keys' products, read once per product, matched to the keys in their order.
QList<std::pair<StockKey, Decimal>> movementsIn(db::Transaction& t, const QList<StockKey>& keys)
{
    // The cache makes each product code cost one query, however many warehouses list it: keys (A,
    // P1) and (B, P1) run kMovements once.
    QHash<QString, QHash<QString, Decimal>> byCode; // code -> lower-cased warehouse -> quantity
    QList<std::pair<StockKey, Decimal>> out;
    for (const StockKey& key : keys) {
        const StockKey k = trimmed(key);
        if (!byCode.contains(k.code)) {
            QHash<QString, Decimal>& perWarehouse = byCode[k.code];
            // The code is bound five times, once for each branch of the union.
            for (const db::Row& row : t.query(kMovements, {k.code, k.code, k.code, k.code, k.code}))
                perWarehouse.insert(row.text(QStringLiteral("CKNAME")).trimmed().toLower(),
                                    row.isNull(QStringLiteral("SPQTY")) ? Decimal() : row.decimal(QStringLiteral("SPQTY")));
        }
        const QHash<QString, Decimal>& perWarehouse = byCode[k.code];
        // The lookup is lower-cased on both sides, so a key "Main" finds movements recorded under
        // "MAIN".
        const auto it = perWarehouse.constFind(k.warehouse.toLower());
        // A warehouse with no audited movement gives no pair, which is how callers tell "no
        // movement" from a sum of 0.
        if (it != perWarehouse.constEnd())
            out.append({k, *it});
    }
    return out;
}

// These checks ignore ISSH, so unaudited bills count as use too; the two DBBILL checks cover both
// the receiving and the issuing warehouse of a transfer.
const QString kUseChecks[] = {
    QStringLiteral("SELECT FIRST 1 a.CKNAME FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE "
                   "WHERE a.CKNAME = ? AND b.SPCODE = ?"),
    QStringLiteral("SELECT FIRST 1 a.CKNAME FROM PDBILL a JOIN PDBILL_2 b ON b.BILLCODE = a.BILLCODE "
                   "WHERE a.CKNAME = ? AND b.SPCODE = ?"),
    QStringLiteral("SELECT FIRST 1 a.INCK FROM DBBILL a JOIN DBBILL_2 b ON b.BILLCODE = a.BILLCODE "
                   "WHERE a.INCK = ? AND b.SPCODE = ?"),
    QStringLiteral("SELECT FIRST 1 a.OUTCK FROM DBBILL a JOIN DBBILL_2 b ON b.BILLCODE = a.BILLCODE "
                   "WHERE a.OUTCK = ? AND b.SPCODE = ?"),
};

// Stops at the first check that finds a row.
bool usedIn(db::Transaction& t, const StockKey& k)
{
    for (const QString& sql : kUseChecks)
        if (t.queryOne(sql, {k.warehouse, k.code}))
            return true;
    return false;
}

} // namespace

// Empty or non-numeric text fails tryParse and throws before any rounding happens.
Decimal StockMaintenance::parseCost(const QString& text, const QString& pricePattern)
{
    const std::optional<Decimal> value = Decimal::tryParse(text);
    if (!value)
        throw Error(kNotNumber, Error::Kind::Invalid);
    return value->roundToFormat(pricePattern);
}

// A key with no matching record updates no row and raises nothing.
void StockMaintenance::setCost(const StockKey& key, Decimal price)
{
    const StockKey k = trimmed(key);
    m_con.transact([&](db::Transaction& t) { t.exec(kSetPrice, {price, k.warehouse, k.code}); });
}

void StockMaintenance::setPresetCost(const QList<StockKey>& keys)
{
    QList<db::Params> rows;
    for (const StockKey& key : keys) {
        const StockKey k = trimmed(key);
        // This batch binds code before warehouse, the reverse of kSetPrice.
        rows.append({k.code, k.warehouse});
    }
    // An empty key list opens no transaction at all.
    if (rows.isEmpty())
        return;
    m_con.transact([&](db::Transaction& t) {
        // When ZLSPINFO has no row for the product, the subquery yields null and the cost becomes
        // null.
        t.execBatch(QStringLiteral("UPDATE STOCKINFO a SET a.SPPRICE = (SELECT b.SPINPRICE FROM ZLSPINFO b WHERE "
                                   "a.SPCODE = b.SPCODE) WHERE a.SPCODE = ? AND a.CKNAME = ?"),
                    rows);
    });
}

std::optional<Decimal> StockMaintenance::lastStockInPrice(const StockKey& key)
{
    const StockKey k = trimmed(key);
    std::optional<db::Row> row;
    m_con.transact([&](db::Transaction& t) { row = t.queryOne(kLastInPrice, {k.warehouse, k.code}); }, true);
    // A bill whose JKPRICE is null is treated the same as no bill.
    if (!row || row->isNull(QStringLiteral("JKPRICE")))
        return std::nullopt;
    return row->decimal(QStringLiteral("JKPRICE"));
}

int StockMaintenance::setLastStockInCost(const QList<StockKey>& keys)
{
    int count = 0;
    m_con.transact([&](db::Transaction& t) {
        QList<db::Params> updates;
        for (const StockKey& key : keys) {
            const StockKey k = trimmed(key);
            // All lookups and the batch share one transaction, so the prices read and the prices
            // written belong to the same state.
            const std::optional<db::Row> row = t.queryOne(kLastInPrice, {k.warehouse, k.code});
            if (!row || row->isNull(QStringLiteral("JKPRICE")))
                continue;
            updates.append({row->decimal(QStringLiteral("JKPRICE")), k.warehouse, k.code});
        }
        if (!updates.isEmpty())
            t.execBatch(kSetPrice, updates);
        // The count is the number of updates queued, not the number of rows the batch actually
        // changed.
        count = int(updates.size());
    });
    return count;
}

QList<std::pair<StockKey, Decimal>> StockMaintenance::movements(const QList<StockKey>& keys)
{
    QList<std::pair<StockKey, Decimal>> out;
    m_con.transact([&](db::Transaction& t) { out = movementsIn(t, keys); }, true);
    return out;
}

int StockMaintenance::recalculate(const QList<StockKey>& keys)
{
    int count = 0;
    m_con.transact([&](db::Transaction& t) {
        QList<db::Params> updates;
        // Records without movement yield no pair and so are left out of the batch entirely.
        for (const auto& [key, qty] : movementsIn(t, keys))
            updates.append({qty, key.warehouse, key.code});
        if (!updates.isEmpty())
            t.execBatch(QStringLiteral("UPDATE STOCKINFO SET SPQTY = ? WHERE CKNAME = ? AND SPCODE = ?"), updates);
        count = int(updates.size());
    });
    return count;
}

// Runs inside the caller's transaction rather than opening its own.
int StockMaintenance::recalculateAll(db::Transaction& t)
{
    QList<StockKey> keys;
    for (const db::Row& r : t.query(QStringLiteral("SELECT CKNAME, SPCODE FROM STOCKINFO")))
        keys.append({r.text(QStringLiteral("CKNAME")), r.text(QStringLiteral("SPCODE"))});
    // The newline separates warehouse and code, so the pair ("ab", "c") cannot collide with ("a",
    // "bc").
    QHash<QString, Decimal> moved; // warehouse (lower case) + '\n' + code
    for (const auto& [key, qty] : movementsIn(t, keys))
        moved.insert(key.warehouse.toLower() + '\n' + key.code, qty);
    QList<db::Params> updates;
    for (const StockKey& key : keys) {
        // Record (" Main ", "P1 ") is looked up as "main\nP1"; if no movement is found, Decimal()
        // writes 0.
        const StockKey k = trimmed(key);
        // The record's own (untrimmed) values select it.
        updates.append({moved.value(k.warehouse.toLower() + '\n' + k.code, Decimal()), key.warehouse, key.code});
    }
    if (!updates.isEmpty())
        t.execBatch(QStringLiteral("UPDATE STOCKINFO SET SPQTY = ? WHERE CKNAME = ? AND SPCODE = ?"), updates);
    return int(updates.size());
}

bool StockMaintenance::isUsed(const StockKey& key)
{
    bool used = false;
    m_con.transact([&](db::Transaction& t) { used = usedIn(t, trimmed(key)); }, true);
    return used;
}

void StockMaintenance::remove(const StockKey& key)
{
    const StockKey k = trimmed(key);
    // The use check and the delete share one transaction.
    m_con.transact([&](db::Transaction& t) {
        // Throwing inside the transaction means the delete below never runs when a bill uses the
        // record.
        if (usedIn(t, k))
            throw Error(kInUse, Error::Kind::Invalid);
        t.exec(QStringLiteral("DELETE FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?"), {k.warehouse, k.code});
    });
}

StockMaintenance::Summary StockMaintenance::summarize(const db::Rows& rows)
{
    Summary s;
    // A missing column or a null value counts as 0.
    auto number = [](const db::Row& row, const char* field) {
        const int i = row.indexOf(QString::fromLatin1(field));
        return i < 0 || row.at(i).isNull() ? Decimal() : row.at(i).toDecimal();
    };
    for (const db::Row& row : rows) {
        const Decimal qty = number(row, "SPQTY");
        const Decimal low = number(row, "SPLOW");
        const Decimal high = number(row, "SPHI");
        // A limit of 0 means no limit: qty -3 with SPLOW 5 and SPHI 0 adds to negative and
        // belowLow but not to aboveHigh.
        if (qty < Decimal())
            ++s.negative;
        if (high != Decimal() && qty > high)
            ++s.aboveHigh;
        if (low != Decimal() && qty < low)
            ++s.belowLow;
    }
    return s;
}

bool StockMaintenance::hasWarnings()
{
    // Asks only for the first row of the first page, so one warning row is enough to return true.
    return !ReportRunner(m_con, *ReportCatalogue::find(QStringLiteral("stock-warnings")), {}).page(0, 1).rows.isEmpty();
}

} // namespace qv

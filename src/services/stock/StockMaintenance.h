#pragma once

#include "core/Decimal.h"
#include "data/Connection.h"
#include "data/Row.h"
#include "data/Transaction.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// A stock record: one product in one warehouse.
struct StockKey
{
    QString warehouse;
    QString code;
};

// The hand corrections of stock records: set the average cost (typed, the product's preset purchase
// price, or the last stock-in price), recompute quantities from the audited bills, delete a record that
// no bill uses, and the summary of the limits. Each change runs in one transaction.
class StockMaintenance
{
public:
    static inline const QString kNotNumber = QStringLiteral("请输入合法数字。");
    static inline const QString kInUse = QStringLiteral("已有单据在引用了此件商品，不能删除。");

    explicit StockMaintenance(db::Connection& con) : m_con(con) {}

    // A typed cost rounded as the price pattern shows it; kNotNumber (Invalid) for text that is no number.
    static Decimal parseCost(const QString& text, const QString& pricePattern);
    // Sets the average cost of one record.
    void setCost(const StockKey& key, Decimal price);
    // Sets each record's cost to its product's preset purchase price (none when the product has none).
    void setPresetCost(const QList<StockKey>& keys);
    // The discounted price of the product on the most recently entered audited stock-in bill of the
    // record's warehouse; empty when there is none.
    std::optional<Decimal> lastStockInPrice(const StockKey& key);
    // Sets each record with a last stock-in price to it; returns how many were set.
    int setLastStockInCost(const QList<StockKey>& keys);

    // The quantity the audited bills of every date imply for each record that has any audited movement
    // (stock-in +, stock-out −, transfer − out of and + into, stock-count gain or loss), matching
    // warehouse names without regard to case. Records without movement are missing.
    QList<std::pair<StockKey, Decimal>> movements(const QList<StockKey>& keys);
    // Writes those quantities; records without movement keep theirs; costs stay. Returns how many
    // records were written.
    int recalculate(const QList<StockKey>& keys);
    // Inside `t`: sets every stock record's quantity to what the audited bills imply (0 for a record
    // without any audited movement); costs stay. Returns how many records were written.
    static int recalculateAll(db::Transaction& t);

    // True when a bill of any kind or state uses the product in the warehouse.
    bool isUsed(const StockKey& key);
    // Deletes a record; kInUse (Invalid) when a bill uses it.
    void remove(const StockKey& key);

    // The counts of the stock summary over some rows (SPQTY, SPLOW, SPHI): below 0, above a non-zero
    // upper limit, below a non-zero lower limit.
    struct Summary
    {
        int negative = 0;
        int aboveHigh = 0;
        int belowLow = 0;
    };
    static Summary summarize(const db::Rows& rows);

    // True when some record of an enabled product lies outside its limits.
    bool hasWarnings();

private:
    db::Connection& m_con;
};

} // namespace qv

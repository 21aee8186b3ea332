#pragma once

#include "core/Decimal.h"
#include "data/Connection.h"

#include <QString>

namespace qv {

// The small shared services that many forms call: existence and stock checks, the operation log and
// the class and department lookups. Table and column names are checked against the schema.
class DataServices
{
public:
    explicit DataServices(db::Connection& con) : m_con(con) {}

    // True when some row of `table` has exactly the trimmed `value` in `field`.
    bool haveValue(const QString& table, const QString& field, const QString& value);
    // True when `quantity` is more than the stock of the product in the warehouse (no row counts as 0).
    bool checkStock(const QString& productCode, const QString& warehouse, const Decimal& quantity);
    // Appends a row to the operation log; never fails visibly.
    void writeLog(const QString& operatorName, const QString& text) noexcept;
    // "7)水果": the class id, ")" and its trimmed name; empty when the class does not exist.
    QString classCodeAndName(const QString& classTable, qint64 id);
    // The trimmed name of an employee class (department), or empty.
    QString depotName(qint64 id);
    // True while the account set holds no product and no bill: a shop's first start.
    bool isNewAccountSet();

private:
    db::Connection& m_con;
};

// Values computed for display and never stored.
namespace calc {
// Amount still open on a bill: YSMONEY − GETEDMONEY; nothing when YSMONEY is null.
std::optional<Decimal> noGet(const std::optional<Decimal>& ysMoney, const std::optional<Decimal>& getedMoney);
// Stock value: quantity × average cost rounded to the nearest ten-thousandth; nothing when either is null.
std::optional<Decimal> spMoney(const std::optional<Decimal>& qty, const std::optional<Decimal>& price);
} // namespace calc

} // namespace qv

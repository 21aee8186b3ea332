/*
 * Implements DataServices' lookups over the one connection it holds, plus two display
 * calculations. Wherever a table or column name comes from the caller, it is resolved through
 * SchemaNames before being placed into SQL text, and values are always bound as parameters.
 */
#include "services/session/DataServices.h"

#include "core/Error.h"
#include "core/TextUtil.h"
#include "services/query/SchemaNames.h"

namespace qv {

bool DataServices::haveValue(const QString& table, const QString& field, const QString& value)
{
    const QString t = SchemaNames::table(table);
    const QString f = SchemaNames::column(t, field);
    return m_con.queryOne(QStringLiteral("SELECT FIRST 1 %2 FROM %1 WHERE %2=?").arg(t, f), {value.trimmed()})
        .has_value();
}

// Reads the stock of one product in one warehouse; stock 5 with quantity 6 returns true, meaning
// not enough stock.
bool DataServices::checkStock(const QString& productCode, const QString& warehouse, const Decimal& quantity)
{
    const auto row = m_con.queryOne("SELECT FIRST 1 SpQty FROM StockInfo WHERE SpCode=? AND CKNAME=?",
                                    {productCode.trimmed(), warehouse.trimmed()});
    // A missing stock row compares against a default Decimal.
    const Decimal stock = row ? row->decimal("SPQTY") : Decimal();
    return quantity > stock;
}

// Each entry records the operator, the current time from TextUtil and the trimmed text. Any
// exception is swallowed, which keeps the noexcept promise.
void DataServices::writeLog(const QString& operatorName, const QString& text) noexcept
{
    try {
        m_con.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD03, FIELD04) VALUES (?, ?, ?)",
                   {operatorName, TextUtil::nowText(), text.trimmed()});
    } catch (...) {
        // The log never stands in the way of the action it records.
    }
}

QString DataServices::classCodeAndName(const QString& classTable, qint64 id)
{
    const QString t = SchemaNames::table(classTable);
    // Only the three class tables are accepted; any other name throws Invalid before a query is
    // built.
    if (t != QLatin1String("ZLSPCLASS") && t != QLatin1String("ZLCUSTOMCLASS") && t != QLatin1String("ZLEMPLOYEECLASS"))
        throw Error(QStringLiteral("不是类别表：%1").arg(classTable), Error::Kind::Invalid);
    const auto row = m_con.queryOne(QStringLiteral("SELECT ClassName FROM %1 WHERE ID=?").arg(t), {id});
    if (!row)
        return {};
    return QString::number(id) + ')' + row->text("CLASSNAME").trimmed();
}

QString DataServices::depotName(qint64 id)
{
    const auto row = m_con.queryOne("SELECT ClassName FROM ZlEmployeeClass WHERE id=?", {id});
    return row ? row->text("CLASSNAME").trimmed() : QString();
}

namespace calc {

// A null collected amount counts as zero, so 100 open with nothing collected stays 100.
std::optional<Decimal> noGet(const std::optional<Decimal>& ysMoney, const std::optional<Decimal>& getedMoney)
{
    if (!ysMoney)
        return std::nullopt;
    return *ysMoney - getedMoney.value_or(Decimal());
}

std::optional<Decimal> spMoney(const std::optional<Decimal>& qty, const std::optional<Decimal>& price)
{
    if (!qty || !price)
        return std::nullopt;
    // Halves round away from zero.
    return qty->mul(*price, Decimal::Rounding::HalfAwayFromZero);
}

} // namespace calc

bool DataServices::isNewAccountSet()
{
    // RDB$DATABASE has exactly one row, so the query yields a row exactly when one of the EXISTS
    // tests holds; no row means the account set is new.
    return !m_con.queryOne(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM ZLSPINFO) "
                                          "OR EXISTS (SELECT 1 FROM BUSBILL) OR EXISTS (SELECT 1 FROM DBBILL) "
                                          "OR EXISTS (SELECT 1 FROM PDBILL)"));
}

} // namespace qv

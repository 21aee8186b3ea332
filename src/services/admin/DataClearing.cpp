/*
 * Clears the ticked tables of the account set and returns one status per entry of tables(), in
 * that order. Names are upper-cased, each bill table pulls in its partner, then base tables are
 * deleted one at a time, so a failure is recorded for that table alone. Bill tables and the stock
 * go through a single m_con.transact call, and the log entry is written after both steps whatever
 * they reported.
 */
#include "services/admin/DataClearing.h"

#include "data/Transaction.h"
#include "services/session/DataServices.h"
#include "services/stock/StockMaintenance.h"

namespace qv {

namespace {

const QStringList kBillTables = {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"),
                                 QStringLiteral("PDBILL"),  QStringLiteral("PDBILL_2"),
                                 QStringLiteral("DBBILL"),  QStringLiteral("DBBILL_2")};

// Maps header to lines and back: "BUSBILL" gives "BUSBILL_2", "PDBILL_2" gives "PDBILL".
QString partnerOf(const QString& table)
{
    return table.endsWith(QLatin1String("_2")) ? table.left(table.size() - 2) : table + QStringLiteral("_2");
}

} // namespace

const QList<DataClearing::Table>& DataClearing::tables()
{
    static const QList<Table> all = {
        {QStringLiteral("ZLTYPE"), QStringLiteral("清空基础类型表")},
        {QStringLiteral("ZLCKINFO"), QStringLiteral("清空仓库设置信息表")},
        {QStringLiteral("ZlEmployeeClass"), QStringLiteral("清空职员类别表")},
        {QStringLiteral("ZlEmployee"), QStringLiteral("清空职员信息表")},
        {QStringLiteral("ZlCustomClass"), QStringLiteral("清空往来单位类别表")},
        {QStringLiteral("ZlCustom"), QStringLiteral("清空往来单位信息表")},
        {QStringLiteral("ZlSpClass"), QStringLiteral("清空商品类别表")},
        {QStringLiteral("ZlSpInfo"), QStringLiteral("清空商品资料表")},
        {QStringLiteral("BUSBILL"), QStringLiteral("清空业务单据主表")},
        {QStringLiteral("BUSBILL_2"), QStringLiteral("清空业务单据明细")},
        {QStringLiteral("PDBILL"), QStringLiteral("清空仓库盘点主表")},
        {QStringLiteral("PDBILL_2"), QStringLiteral("清空仓库盘点明细")},
        {QStringLiteral("DBBILL"), QStringLiteral("清空仓库调货主表")},
        {QStringLiteral("DBBILL_2"), QStringLiteral("清空仓库调货明细")},
        {QStringLiteral("STOCKINFO"), QStringLiteral("清空库存表")},
    };
    return all;
}

QSet<QString> DataClearing::businessTables()
{
    // The six bill tables plus STOCKINFO; the base-data tables are left out.
    QSet<QString> out(kBillTables.begin(), kBillTables.end());
    out.insert(QStringLiteral("STOCKINFO"));
    return out;
}

QList<DataClearing::Status> DataClearing::clear(const QSet<QString>& tickedNames, const QString& operatorName)
{
    QSet<QString> ticked;
    // Trimmed and upper-cased so " zlspinfo" matches "ZLSPINFO"; the names from tables() are
    // upper-cased before each comparison below too.
    for (const QString& n : tickedNames)
        ticked.insert(n.trimmed().toUpper());
    // A bill table brings its partner along.
    for (const QString& t : kBillTables)
        if (ticked.contains(t))
            ticked.insert(partnerOf(t));
    // True only when all six are ticked after partners are added, so ticking BUSBILL, PDBILL and
    // DBBILL is enough.
    bool allBills = true;
    for (const QString& t : kBillTables)
        allBills = allBills && ticked.contains(t);

    QHash<QString, Status> status;
    // Base data first, each table on its own.
    for (const Table& table : tables()) {
        const QString name = table.name.toUpper();
        // Bill tables and STOCKINFO are skipped here and handled in the transaction below.
        if (!ticked.contains(name) || kBillTables.contains(name) || name == QLatin1String("STOCKINFO"))
            continue;
        try {
            // Names come from the fixed table list above, never from input.
            m_con.exec(QStringLiteral("DELETE FROM ") + name);
            status.insert(name, Status::Cleared);
        } catch (...) {
            status.insert(name, Status::Failed);
        }
    }
    // Bills, per kind with its lines, and the stock in step with them.
    const bool clearStock = ticked.contains(QStringLiteral("STOCKINFO"));
    // The stock without every bill table is refused: it is marked Failed and never deleted.
    if (clearStock && !allBills)
        status.insert(QStringLiteral("STOCKINFO"), Status::Failed);
    QStringList bills;
    for (const QString& t : kBillTables)
        if (ticked.contains(t))
            bills.append(t);
    if (!bills.isEmpty() || (clearStock && allBills)) {
        try {
            m_con.transact([&](db::Transaction& t) {
                for (const QString& name : bills)
                    t.exec(QStringLiteral("DELETE FROM ") + name);
                // With every bill gone the stock is simply emptied; otherwise the quantities are
                // recomputed inside the same transaction that deleted the bills.
                if (clearStock && allBills)
                    t.exec(QStringLiteral("DELETE FROM STOCKINFO"));
                else if (!bills.isEmpty())
                    StockMaintenance::recalculateAll(t);
            });
            for (const QString& name : bills)
                status.insert(name, Status::Cleared);
            if (clearStock && allBills)
                status.insert(QStringLiteral("STOCKINFO"), Status::Cleared);
        } catch (...) {
            // Any throw from the transaction marks every ticked bill table, and a ticked stock
            // table, Failed.
            for (const QString& name : bills)
                status.insert(name, Status::Failed);
            if (clearStock)
                status.insert(QStringLiteral("STOCKINFO"), Status::Failed);
        }
    }
    DataServices(m_con).writeLog(operatorName, QStringLiteral("执行了数据初始化清除操作"));
    QList<Status> out;
    for (const Table& table : tables())
        out.append(status.value(table.name.toUpper(), Status::None));
    return out;
}

} // namespace qv

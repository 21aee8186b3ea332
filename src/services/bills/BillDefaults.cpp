/*
 * Picks the stock type, warehouse and handler a new bill starts with, from the settings' values
 * and the stored data; it only reads the connection.
 */
#include "services/bills/BillDefaults.h"

#include "data/Connection.h"

namespace qv {

QString BillDefaults::stockType(BillKind kind, const QString& operatorLogin)
{
    // Transfers and stock counts have no stock type, so they start empty.
    if (!BillKindInfo::isBusiness(kind))
        return {};
    // LASTDATE is "yyyy-MM-dd hh:mm:ss", so text order is time order.
    const auto last = m_con.queryOne(
        QStringLiteral("SELECT FIRST 1 SHTYPE FROM BUSBILL WHERE BILLTYPE=? AND OPERMAN=? AND SHTYPE<>'' "
                       "ORDER BY LASTDATE DESC, BILLCODE DESC"),
        {BillKindInfo::of(kind).code, operatorLogin.trimmed()});
    if (last)
        return last->text("SHTYPE").trimmed();
    // Used when the operator has no bill of this kind with a non-blank type. Type list 10 serves
    // stock-in and 11 stock-out, and the lowest ID is taken.
    const auto first =
        m_con.queryOne(QStringLiteral("SELECT FIRST 1 TYPENAME FROM ZLTYPE WHERE TYPE=? ORDER BY ID"),
                       {kind == BillKind::StockIn ? 10 : 11});
    return first ? first->text("TYPENAME").trimmed() : QString();
}

QString BillDefaults::warehouse(const QString& configured)
{
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    // FIRST 2 is enough to tell one row from several: exactly one row gives its name, while none
    // or two give empty.
    const db::Rows rows = m_con.query(QStringLiteral("SELECT FIRST 2 CKNAME FROM ZLCKINFO WHERE CKSTATE=TRUE"));
    return rows.size() == 1 ? rows.first().text("CKNAME").trimmed() : QString();
}

QString BillDefaults::handler(const QString& configured)
{
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    const db::Rows rows =
        m_con.query(QStringLiteral("SELECT FIRST 2 EMPNAME FROM ZLEMPLOYEE WHERE EMPSTATE=TRUE"));
    return rows.size() == 1 ? rows.first().text("EMPNAME").trimmed() : QString();
}

} // namespace qv

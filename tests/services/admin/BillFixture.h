#pragma once

#include "core/Decimal.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "services/bills/BillStore.h"
#include "services/stock/StockPosting.h"

#include <QTest>

namespace qvtest {

// A stock-in or stock-out bill of one line, saved and audited.
inline QString auditedBill(qv::db::Connection& con, qv::BillKind kind, const QString& warehouse,
                           const QString& code, int qty, int price = 10)
{
    qv::Bill b;
    b.header.kind = kind;
    b.header.billMan = QStringLiteral("张三");
    b.header.warehouse = warehouse;
    qv::BillLine l;
    l.sh = 1;
    l.spCode = code;
    l.spName = QStringLiteral("商品") + code;
    l.qty = qv::Decimal::fromInt(qty);
    l.price = qv::Decimal::fromInt(price);
    l.discPrice = l.price;
    l.amount = l.qty.mul(l.price, qv::Decimal::Rounding::HalfEven);
    b.lines = {l};
    const QString billCode = qv::BillStore(con).saveNew(b, QStringLiteral("admin"));
    const qv::StockPosting::Outcome o = qv::StockPosting(con).audit(kind, billCode, QStringLiteral("admin"));
    if (!o.ok())
        throw qv::Error(o.message);
    return billCode;
}

inline qint64 countOf(qv::db::Connection& con, const QString& table)
{
    return con.queryOne(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table)->integer("N");
}

} // namespace qvtest

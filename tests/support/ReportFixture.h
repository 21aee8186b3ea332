#pragma once

#include "data/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace qvtest {

// The account set the report tests read: base data and bills of every kind in both states, posted by the
// posting engine, on fixed dates around a month and a year boundary. Built into an empty account set.
//
// Product classes: 食品 > 饮料 > 果汁, and 五金 beside them.
// Products (name / spec / unit / brand / colour / barcode are copied onto the bill lines):
//   P01 可乐  饮料  500ml 瓶 甲牌 红 6901                       (one line of RK-B is written with colour 蓝)
//   P02 橙汁  果汁  1L    盒 乙牌 橙 6902  limits 5 .. 20
//   P03 饼干  食品  200g  包 丙牌 黄 6903  disabled, lower limit 10
//   AX1 螺丝  五金  M6    个 丁牌 银 6904  upper limit 100 only
//   Z09 旧货  五金  -     件              deleted from ZLSPINFO with its A仓 stock record at the end
// Warehouses A仓, B仓; partners K001 华东贸易, K002 城南超市, K003 北方批发; employees 张三, 李四.
//
// Bills in the order they are entered (each audited one is audited right after it is saved):
//   RK-A 2025-12-31 RK A仓 K001 张三 audited   P01 10×2.5=25, P02 27×3=81, P03 2.5×1.0001=2.5003
//   RK-B 2026-01-01 RK A仓 K001 李四 audited   P01 5×2.6=13, P01(蓝) 2×2.6=5.2, Z09 6×1=6
//   CK-A 2026-01-01 CK A仓 K002 李四 audited   P01 4×4=16, P02 3×5=15
//   DB-B 2026-01-10 DB B仓→A仓 张三 unaudited  P02 1×3=3
//   RK-D 2026-01-15 RK A仓 K001 张三 unaudited P01 100×2=200
//   CK-C 2026-01-20 CK A仓 K002 张三 unaudited P02 1×5=5
//   RK-C 2026-01-31 RK B仓 K001 张三 audited   AX1 3×1.3333=3.9999, P02 2×3=6, P01 5×2.4=12
//   CK-B 2026-01-31 CK A仓 K002 张三 audited   P01 2×4=8, Z09 1×2=2, AX1 3×2=6
//   DB-A 2026-01-31 DB A仓→B仓 张三 audited    P01 5×2.5=12.5
//   PD-A 2026-01-31 PD A仓 李四 audited        P02 book 24, counted 22: −2
//   RK-E 2026-02-01 RK A仓 K003 张三 audited   P01 1×3=3
//   CK-D 2026-02-01 CK B仓 K002 李四 audited   P02 2×5=10
//   PD-B 2026-02-01 PD B仓 张三 unaudited      AX1 book 3, counted 4: +1
//   CK-E 2025-12-31 CK A仓 K003 张三 audited   P02 2×5=10; discount 1, due 9, settled 9
//   CK-F 2026-01-31 CK B仓 K001 (no handler) audited  P01 3×2.5 at rate 0.8 = 2 → 6 (cost 2.5: below cost);
//                                              discount 0.5, due 5.5, settled 2
//   CK-G 2026-02-28 CK A仓 K002 written "城南百货" 李四 audited  AX1 1×2=2 without cost; due 2, settled not stored
//   RK-F 2026-02-28 RK A仓 K003 李四 audited   P02 4×3=12; discount 2, due 10, settled 4
//   CK-H 2027-01-15 CK A仓 K002 written "城南百货" 李四 audited  Z09 1×2=2; due 2, settled 0.5
//                                              (outside the span below: only a range reaching 2027 reads it)
// Bills without their own money figures are due their whole amount; every third bill entered (RK-A, RK-C)
// is settled in full, the others not at all. Stock-out lines carry the product's stock-in price as cost
// (P01 2.5, P02 3, AX1 1.2, Z09 1).
// Then the stock record B仓/P03 is added without quantity or cost (as an import leaves it).
//
// Stock afterwards (quantity @ average cost):
//   A仓: AX1 −4 @ none, P01 7 @ 2.6067, P02 24 @ 3, P03 2.5 @ 1.0001
//   B仓: AX1 3 @ 1.3333, P01 7 @ 2.45, P02 0 @ 3, P03 none @ none
class ReportFixture
{
public:
    // Fills the account set behind `con`; throws qv::Error when a step fails.
    explicit ReportFixture(qv::db::Connection& con);

    // The code of a bill by its name above ("RK-A" …); empty for an unknown name.
    QString bill(const QString& name) const { return m_bills.value(name); }
    // The id of a product class by its name ("食品" …); 0 for an unknown name.
    qint64 classId(const QString& name) const { return m_classes.value(name); }

    // The span of every bill, and January 2026 alone.
    static QDate first() { return QDate(2025, 12, 1); }
    static QDate last() { return QDate(2026, 2, 28); }
    static QDate januaryFirst() { return QDate(2026, 1, 1); }
    static QDate januaryLast() { return QDate(2026, 1, 31); }

private:
    QHash<QString, QString> m_bills;
    QHash<QString, qint64> m_classes;
};

} // namespace qvtest

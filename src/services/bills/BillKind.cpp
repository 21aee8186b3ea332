/*
 * Maps each bill kind to its codes, tables, rights module, caption flag and title. It also finds a
 * kind from a kind code or from a bill code's prefix.
 */
#include "services/bills/BillKind.h"

#include <array>

namespace qv {

const BillKindInfo& BillKindInfo::of(BillKind kind)
{
    // The array is indexed by the enum's value, so its entries must stay in the order StockIn,
    // StockOut, Transfer, StockCount.
    static const std::array<BillKindInfo, 4> infos{{
        {BillKind::StockIn, QStringLiteral("RK"), QStringLiteral("RK."), QStringLiteral("BUSBILL"),
         QStringLiteral("BUSBILL_2"), QStringLiteral("mmCKJH"), QStringLiteral("CKJH"), QStringLiteral("商品入库单")},
        {BillKind::StockOut, QStringLiteral("CK"), QStringLiteral("CK."), QStringLiteral("BUSBILL"),
         QStringLiteral("BUSBILL_2"), QStringLiteral("mmSXCH"), QStringLiteral("SXCH"), QStringLiteral("商品出库单")},
        {BillKind::Transfer, QStringLiteral("DB"), QStringLiteral("DB."), QStringLiteral("DBBILL"),
         QStringLiteral("DBBILL_2"), QStringLiteral("mmCKDB"), QString(), QStringLiteral("仓库调货单")},
        {BillKind::StockCount, QStringLiteral("PD"), QStringLiteral("PD."), QStringLiteral("PDBILL"),
         QStringLiteral("PDBILL_2"), QStringLiteral("mmCKPD"), QString(), QStringLiteral("仓库盘点单")},
    }};
    return infos[static_cast<size_t>(kind)];
}

// Compares the trimmed, upper-cased text, so " rk " gives StockIn; an unknown code gives nullopt.
std::optional<BillKind> BillKindInfo::fromCode(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    for (BillKind k : {BillKind::StockIn, BillKind::StockOut, BillKind::Transfer, BillKind::StockCount})
        if (of(k).code == c)
            return k;
    return std::nullopt;
}

// The prefix includes its dot, so "ck.0001" gives StockOut while "CK0001" gives nullopt.
std::optional<BillKind> BillKindInfo::fromBillCode(const QString& billCode)
{
    const QString c = billCode.trimmed().toUpper();
    for (BillKind k : {BillKind::StockIn, BillKind::StockOut, BillKind::Transfer, BillKind::StockCount})
        if (c.startsWith(of(k).prefix))
            return k;
    return std::nullopt;
}

} // namespace qv

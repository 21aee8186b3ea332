/*
 * Maps print kinds to and from their names, stored values, bill kinds and titles. kNames holds one
 * name per enum value at that value's index, so name and fromName read the same table. forBill and
 * billKind are inverses over the four bill print kinds. title decides which kinds isUsed counts as
 * used.
 */
#include "services/printing/PrintKind.h"

#include <QStringList>

namespace qv::print {

namespace {
// Indexed by PrintKind value: entry i must name the enumerator whose value is i, so a new kind
// needs its name at the same index and a larger kCount.
const char* const kNames[PrintKinds::kCount] = {"btSXCH",
                                                "btSXSK",
                                                "btNotGetMoney",
                                                "btDaySale",
                                                "btMonthSale",
                                                "btYearSale",
                                                "btEmpSum",
                                                "btKhSum",
                                                "btBillLRSum",
                                                "btSpLRSum",
                                                "btBarCodeBySn",
                                                "btSXTH",
                                                "btCKJH",
                                                "btCKTH",
                                                "btLRCH",
                                                "btLRTH",
                                                "btSCRK",
                                                "btSPRK",
                                                "btSPCK",
                                                "btKCPD",
                                                "btCKDB",
                                                "btViewStock",
                                                "btInOutDetail",
                                                "btInOutDetailByUnit",
                                                "btInOutDetailByDept",
                                                "btNotPayMoney"};
}

QString PrintKinds::name(PrintKind kind)
{
    const int v = int(kind);
    // A value outside 0..kCount-1, which a cast from int can produce, gives an empty string
    // instead of reading past the table.
    return v >= 0 && v < kCount ? QString::fromLatin1(kNames[v]) : QString();
}

std::optional<PrintKind> PrintKinds::fromName(const QString& name)
{
    // A linear scan with the input trimmed and compared without case, so " btsxch " gives btSXCH
    // (0); an unknown name gives nothing.
    for (int i = 0; i < kCount; ++i)
        if (name.trimmed().compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return PrintKind(i);
    return std::nullopt;
}

std::optional<PrintKind> PrintKinds::fromValue(int value)
{
    // The range check keeps the cast below from making a PrintKind with no enumerator: 26 or -1
    // gives nothing.
    if (value < 0 || value >= kCount)
        return std::nullopt;
    return PrintKind(value);
}

std::optional<PrintKind> PrintKinds::forBill(BillKind kind)
{
    // Only these four bill kinds have a print kind; any value not listed reaches the nullopt
    // below.
    switch (kind) {
    case BillKind::StockIn:
        return PrintKind::btCKJH;
    case BillKind::StockOut:
        return PrintKind::btSXCH;
    case BillKind::Transfer:
        return PrintKind::btCKDB;
    case BillKind::StockCount:
        return PrintKind::btKCPD;
    }
    return std::nullopt;
}

std::optional<BillKind> PrintKinds::billKind(PrintKind kind)
{
    // The inverse of forBill: the four kinds it returns map back, and every other kind gives
    // nothing.
    switch (kind) {
    case PrintKind::btCKJH:
        return BillKind::StockIn;
    case PrintKind::btSXCH:
        return BillKind::StockOut;
    case PrintKind::btCKDB:
        return BillKind::Transfer;
    case PrintKind::btKCPD:
        return BillKind::StockCount;
    default:
        return std::nullopt;
    }
}

QString PrintKinds::title(PrintKind kind)
{
    // Kinds without a case here, such as btSXSK or btSXTH, get an empty title, which isUsed reads
    // as unused.
    switch (kind) {
    case PrintKind::btSXCH:
        return QStringLiteral("商品出库单");
    case PrintKind::btNotGetMoney:
        return QStringLiteral("应收款统计表");
    case PrintKind::btDaySale:
        return QStringLiteral("出库日报表");
    case PrintKind::btMonthSale:
        return QStringLiteral("出库月报表");
    case PrintKind::btYearSale:
        return QStringLiteral("出库年报表");
    case PrintKind::btEmpSum:
        return QStringLiteral("员工出库统计表");
    case PrintKind::btKhSum:
        return QStringLiteral("客户出库统计表");
    case PrintKind::btBillLRSum:
        return QStringLiteral("单据利润表");
    case PrintKind::btSpLRSum:
        return QStringLiteral("商品利润表");
    case PrintKind::btBarCodeBySn:
        return QStringLiteral("商品条码标签");
    case PrintKind::btCKJH:
        return QStringLiteral("商品入库单");
    case PrintKind::btKCPD:
        return QStringLiteral("库存盘点单");
    case PrintKind::btCKDB:
        return QStringLiteral("仓库调拨单");
    case PrintKind::btViewStock:
        return QStringLiteral("库存查询表");
    case PrintKind::btInOutDetail:
        return QStringLiteral("商品出入库明细账");
    case PrintKind::btInOutDetailByUnit:
        return QStringLiteral("往来单位出入库明细账");
    case PrintKind::btNotPayMoney:
        return QStringLiteral("应付款统计表");
    default:
        return QString();
    }
}

} // namespace qv::print

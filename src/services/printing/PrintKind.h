#pragma once

#include "services/bills/BillKind.h"

#include <QString>
#include <optional>

namespace qv::print {

// The print kinds (TBillType): one value per printable bill and report; the value is what REPORTS.TYPE
// stores.
enum class PrintKind {
    btSXCH = 0,
    btSXSK = 1,
    btNotGetMoney = 2,
    btDaySale = 3,
    btMonthSale = 4,
    btYearSale = 5,
    btEmpSum = 6,
    btKhSum = 7,
    btBillLRSum = 8,
    btSpLRSum = 9,
    btBarCodeBySn = 10,
    btSXTH = 11,
    btCKJH = 12,
    btCKTH = 13,
    btLRCH = 14,
    btLRTH = 15,
    btSCRK = 16,
    btSPRK = 17,
    btSPCK = 18,
    btKCPD = 19,
    btCKDB = 20,
    btViewStock = 21,
    btInOutDetail = 22,
    btInOutDetailByUnit = 23,
    btInOutDetailByDept = 24,
    btNotPayMoney = 25,
};

struct PrintKinds
{
    static constexpr int kCount = 26;
    static QString name(PrintKind kind);                           // "btSXCH"
    static std::optional<PrintKind> fromName(const QString& name); // any case
    static std::optional<PrintKind> fromValue(int value);
    // The bill print kinds.
    static std::optional<PrintKind> forBill(BillKind kind);
    static std::optional<BillKind> billKind(PrintKind kind);
    // What the kind prints ("商品出库单", "应收款统计" …); empty for the unused kinds.
    static QString title(PrintKind kind);
    static bool isUsed(PrintKind kind) { return !title(kind).isEmpty(); }
};

} // namespace qv::print

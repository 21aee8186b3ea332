#pragma once

#include <QString>
#include <optional>

namespace qv {

enum class BillKind { StockIn, StockOut, Transfer, StockCount };

// What each kind of bill is called and where it is kept.
struct BillKindInfo
{
    BillKind kind;
    QString code;        // "RK", "CK", "DB", "PD"
    QString prefix;      // bill code prefix "RK." …
    QString headerTable; // BUSBILL, DBBILL, PDBILL
    QString lineTable;   // BUSBILL_2, DBBILL_2, PDBILL_2
    QString moduleName;  // rights: mmCKJH, mmSXCH, mmCKDB, mmCKPD
    QString captionFlag; // SYSFIELDINFO flag of the header captions ("CKJH", "SXCH", or empty)
    QString title;       // "商品入库单" …

    static const BillKindInfo& of(BillKind kind);
    // "RK", "CK", "DB", "PD" in any case.
    static std::optional<BillKind> fromCode(const QString& code);
    // The kind a bill code belongs to, by its prefix.
    static std::optional<BillKind> fromBillCode(const QString& billCode);
    // Stock-in and stock-out bills share BUSBILL and carry partners and money.
    static bool isBusiness(BillKind kind) { return kind == BillKind::StockIn || kind == BillKind::StockOut; }
};

} // namespace qv

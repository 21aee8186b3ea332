#pragma once

#include "core/Decimal.h"
#include "data/Connection.h"
#include "services/bills/BillKind.h"

#include <QString>

namespace qv {

// Audit and un-audit of stored bills: the only place where STOCKINFO changes because of a bill.
//
// Each posting runs in one transaction that locks the bill's header row, then locks and reads the stock
// rows it touches one after another in one order for every client (warehouse, then product code): a
// client that meets a row another one holds waits for it and goes on with its committed values, so
// postings over the same products take turns instead of failing. Each update still names the values it
// was computed from. A stock row inserted by another client first, a lock wait that timed out, or a row
// found changed makes the whole posting start again (up to `maxAttempts` times, after a short pause of
// random length), so concurrent postings never overwrite each other's quantities.
//
// Stock-in bills and the receiving side of transfers also move the average cost:
//   receipt:          q1 = q0 + dq; p1 = u if q0 = 0, else (m + p0·q0) / q1 if q1 ≠ 0, else p0
//   reverse receipt:  q1 = q0 − dq; p1 = u if q0 = 0, else (p0·q0 − m) / q1 if q1 ≠ 0, else p0
// with p0·q0 exact and only the quotient rounded half to even at the fourth decimal. A quotient beyond the
// range of the cost column (receipts onto negative stock can drive it there) gives p1 = u instead.
class StockPosting
{
public:
    static inline const QString kAlreadyAudited = QStringLiteral("单据已经处于审核状态，不需执行此操作。");
    static inline const QString kAlreadyUnaudited =
        QStringLiteral("单据已经处于去审核状态，不需执行此操作。");
    static inline const QString kNoLinesAudit = QStringLiteral("没有单据明细信息，审核失败。");
    static inline const QString kNoLinesUnaudit = QStringLiteral("没有单据明细信息，去审核失败。");
    static inline const QString kNoBill = QStringLiteral("当前没有单据。");

    enum class Status {
        Done,           // "审核成功" / "去审核成功"
        AlreadyInState, // warning: already audited / already unaudited
        NoBill,         // the bill does not exist
        NoLines,        // the bill has no lines
        PrepareFailed,  // "处理失败：" + text; nothing written
        InsertMismatch, // "插入审核失败" / "插入去审核失败"; rolled back
        UpdateMismatch, // "更新审核失败" / "更新去审核失败"; rolled back
        Failed          // "单据审核失败。" / "单据去审核失败。" + text; rolled back
    };

    struct Outcome
    {
        Status status = Status::Failed;
        QString message; // the text to show
        int attempts = 0;
        bool ok() const { return status == Status::Done; }
    };

    struct Stock
    {
        Decimal qty;
        Decimal price;
    };
    static Stock receipt(Stock before, Decimal dq, Decimal unitCost, Decimal amount);
    static Stock reverseReceipt(Stock before, Decimal dq, Decimal unitCost, Decimal amount);

    explicit StockPosting(db::Connection& con) : m_con(con) {}

    Outcome audit(BillKind kind, const QString& billCode, const QString& operatorLogin);
    Outcome unaudit(BillKind kind, const QString& billCode, const QString& operatorLogin);

    int maxAttempts = 16;

private:
    Outcome post(BillKind kind, const QString& billCode, const QString& operatorLogin, bool auditing);

    db::Connection& m_con;
};

} // namespace qv

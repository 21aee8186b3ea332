#pragma once

#include "data/Connection.h"
#include "data/Transaction.h"
#include "services/bills/BillKind.h"

#include <QDate>
#include <functional>

namespace qv {

enum class AutoCodeKind { Product, Partner, Employee };

// Bill codes ("RK.20240305-00012") and automatic codes of base data ("S00018").
class CodeService
{
public:
    static inline const QString kBrokenSequence =
        QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。");

    static QString prefix(BillKind kind);                 // "RK.", "CK.", "DB.", "PD."
    static QString table(BillKind kind);                  // BUSBILL, DBBILL, PDBILL
    static QString head(BillKind kind, const QDate& day); // prefix + yyyyMMdd

    // The next bill code of the day, computed inside `tra` so that it sees what this transaction wrote.
    static QString nextBillCode(db::Transaction& tra, BillKind kind, const QDate& day = QDate::currentDate());
    // The same for any table and code column of the account set (names checked against the schema).
    static QString nextBillCode(db::Transaction& tra, const QString& table, const QString& field,
                                const QString& prefix, const QDate& day = QDate::currentDate());

    // Saves a new bill: runs `save` with a fresh code in one transaction and commits. When another
    // client took the same code first (a unique-key conflict), it rolls back and tries again with the
    // next code. Returns the code used.
    static QString saveWithNewBillCode(db::Connection& con, BillKind kind,
                                       const std::function<void(db::Transaction&, const QString& code)>& save,
                                       const QDate& day = QDate::currentDate());

    struct AutoCode
    {
        QString code;        // empty when the sequence is broken
        bool broken = false; // an existing code with this letter has no number after it
    };
    static QString autoPrefix(AutoCodeKind kind);
    static AutoCode nextAutoCode(db::Transaction& tra, AutoCodeKind kind);
    // The code a dialog proposes, read in a read-only transaction of its own.
    static AutoCode proposeAutoCode(db::Connection& con, AutoCodeKind kind);
    static AutoCode nextAutoCode(db::Transaction& tra, const QString& table, const QString& field,
                                 const QString& prefix);
};

} // namespace qv

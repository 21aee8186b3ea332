#pragma once

#include "data/Connection.h"
#include "services/bills/Bill.h"

#include <optional>

namespace qv {

// Storage of bills: a new bill gets its code and is written with its lines in one transaction; an edit
// rewrites header and lines in one transaction; deleting removes both. Audited bills cannot be edited or
// deleted. Stock is never touched here (see StockPosting). Refusals are qv::Error of kind Invalid: a bill
// without lines, without its warehouse(s), or a transfer from a warehouse to itself.
class BillStore
{
public:
    static inline const QString kAuditedNoEdit = QStringLiteral("单据已审核不能修改，请点击去审后再修改。");
    static inline const QString kAuditedNoDelete = QStringLiteral("单据已审核不能删除，请点击去审后再删除。");
    static inline const QString kNoLines = QStringLiteral("单据明细信息为空，不能保存。");
    static inline const QString kNotFound = QStringLiteral("单据不存在，原因：没保存或已被删除。");

    explicit BillStore(db::Connection& con) : m_con(con) {}

    // Stores a new bill with the next code of its kind (retrying with the next code when another client
    // took it first) and returns the code. The header's state is ignored: a new bill is unaudited,
    // unprinted, unsettled, SHMAN empty, OPERMAN `operatorLogin`, INPUTDATE and LASTDATE now.
    QString saveNew(const Bill& bill, const QString& operatorLogin,
                    const QDate& codeDay = QDate::currentDate());
    // Rewrites an unaudited bill (header.billCode) and its lines. INPUTDATE, ISPRINT and SHMAN stay.
    void saveEdit(const Bill& bill, const QString& operatorLogin);
    // Deletes an unaudited bill with its lines.
    void remove(BillKind kind, const QString& billCode);

    std::optional<Bill> load(BillKind kind, const QString& billCode);
    bool hasLines(BillKind kind, const QString& billCode);

    // The line and header rows as the database keeps them (for tests and tools).
    static BillHeader headerFromRow(BillKind kind, const db::Row& row);
    static BillLine lineFromRow(BillKind kind, const db::Row& row);

    // Writes the lines of `bill` under `code` inside `tra`; returns how many were written.
    static int insertLines(db::Transaction& tra, const Bill& bill, const QString& code);

private:
    void insertHeader(db::Transaction& tra, const Bill& bill, const QString& code,
                      const QString& operatorLogin);
    void updateHeader(db::Transaction& tra, const Bill& bill, const QString& operatorLogin);

    db::Connection& m_con;
};

} // namespace qv

#pragma once

#include "core/Error.h"
#include "data/Row.h"

#include <optional>

namespace Firebird {
class ITransaction;
}

namespace qv::db {

class Connection;
class Statement;

// A transaction on one connection. It rolls back when it goes out of scope without commit().
class Transaction
{
public:
    enum class Mode {
        ReadWrite, // read committed, record versions, waits up to the lock timeout on a locked row
        ReadOnly   // read committed read-only: for lists and reports
    };

    explicit Transaction(Connection& connection, Mode mode = Mode::ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_tra != nullptr; }
    Connection& connection() { return m_connection; }

    Rows query(const QString& sql, const Params& params = {});
    std::optional<Row> queryOne(const QString& sql, const Params& params = {});
    // One page of a select: skips `skip` rows and returns at most `first`.
    Rows queryPage(const QString& sql, const Params& params, qint64 skip, qint64 first);
    qint64 exec(const QString& sql, const Params& params = {}); // affected rows
    // One statement prepared once and executed for each parameter row; the affected-row count of each.
    QList<qint64> execBatch(const QString& sql, const QList<Params>& rows);

    // Internal to the data layer.
    Firebird::ITransaction* handle();
    void failed(const qv::Error& e); // forget a transaction whose connection was lost

private:
    Connection& m_connection;
    Firebird::ITransaction* m_tra = nullptr;
};

// Appends the row window of a page to a select: " ROWS skip+1 TO skip+first".
QString pagedSql(const QString& sql, qint64 skip, qint64 first);

} // namespace qv::db

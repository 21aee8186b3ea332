#pragma once

#include "data/Row.h"

#include <memory>
#include <optional>

namespace Firebird {
class IStatement;
class IResultSet;
} // namespace Firebird

namespace qv::db {

class Transaction;
namespace fb {
class InputMessage;
class OutputMessage;
struct Prepared;
} // namespace fb

class Cursor;

// A statement prepared on the transaction's connection. Prepared statements are kept by the
// connection and reused for the same SQL text.
class Statement
{
public:
    Statement(Transaction& tra, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isSelect() const { return m_isSelect; }
    QStringList columnNames() const;

    qint64 execute(const Params& params = {});           // affected rows (0 for a select)
    std::optional<Row> executeReturning(const Params& params = {}); // INSERT … RETURNING, EXECUTE PROCEDURE
    Cursor open(const Params& params = {});
    Rows fetchAll(const Params& params = {});

private:
    friend class Cursor;
    Transaction& m_tra;
    QString m_sql;
    std::unique_ptr<fb::Prepared> m_prepared;
    Firebird::IStatement* m_stmt = nullptr; // m_prepared->statement
    quint64 m_generation = 0;
    bool m_isSelect = false;
    fb::InputMessage* m_in = nullptr;   // owned by m_prepared
    fb::OutputMessage* m_out = nullptr; // owned by m_prepared
};

// An open result of a select, fetched row by row.
class Cursor
{
public:
    Cursor(Cursor&& other) noexcept;
    ~Cursor();
    bool next();
    const Row& row() const { return m_row; }
    void close();

private:
    friend class Statement;
    Cursor(Statement& stmt, Firebird::IResultSet* rs);
    Statement* m_stmt;
    Firebird::IResultSet* m_rs;
    Row m_row;
};

} // namespace qv::db

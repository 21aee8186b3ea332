#pragma once

#include "data/Row.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Firebird {
class IAttachment;
class IStatement;
} // namespace Firebird

namespace qv::db {

class Transaction;
namespace fb {
struct Prepared;
}

// Where a database lives: a file opened by the embedded engine (no host), or host/port:path on a server.
struct ConnectionParams
{
    QString database;  // file path, or the path on the server
    QString host;      // empty: embedded
    QString port;      // empty: the server's default
    QString user = QStringLiteral("SYSDBA");
    QString password;  // never logged or shown
    int forcedWrites = -1; // -1: leave the database's own setting; 0/1: switch synchronous writes off/on
    int pageBuffers = 0;   // > 0: store this page cache size in the database
    // The attachment must be encrypted on the wire: a server that does not encrypt (or someone in between
    // who strips it) is refused instead of being talked to in the clear.
    bool requireWireCrypt = false;
    // Attach without running the database's own triggers (on connect, on transaction start and end): for
    // a file from outside that is looked at before it is trusted. The engine allows it to SYSDBA and the
    // database's owner.
    bool noDatabaseTriggers = false;

    bool isRemote() const { return !host.trimmed().isEmpty(); }
    QString connectString() const;  // "host/port:path" or the path
};

// One attachment to one database. It reconnects on demand: after goOffline(), and after the driver
// reported a lost connection, the next use attaches again with the same parameters.
class Connection
{
public:
    Connection();
    explicit Connection(ConnectionParams params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Creates a new database file (character set UNICODE_FSS) and leaves it closed.
    static void createDatabase(const ConnectionParams& params, int pageSize = 8192);

    // Deletes the database file through the engine (on a server: the server deletes it). Refused while any
    // other attachment holds the database; throws qv::Error with the driver's text.
    static void dropDatabase(const ConnectionParams& params);

    // Stops the embedded engine and every attachment of this process at once (for a process that is
    // told to end: committed work is on disk, open transactions roll back).
    static void shutdownEngine(int timeoutMs);

    void open(); // attaches now; throws qv::Error with the driver's text
    void open(const ConnectionParams& params);
    void close(); // detaches and forgets; the next use throws until open() is called again
    bool isOpen() const { return m_open; }
    bool isAttached() const { return m_att != nullptr; }
    const ConnectionParams& params() const { return m_params; }

    // Drops the physical attachment while keeping the parameters; the next use reconnects. Refused
    // (returns false) while a transaction is running.
    bool goOffline();

    // Runs `work` in one read-write transaction and commits it. When the connection turns out to be lost
    // before the commit was sent, it reconnects once and runs `work` again from the start.
    void transact(const std::function<void(Transaction&)>& work, bool readOnly = false);

    // Single statements in their own transaction (read-only for the two queries, so that no commit has
    // to reach the disk).
    Rows query(const QString& sql, const Params& params = {});
    std::optional<Row> queryOne(const QString& sql, const Params& params = {});
    qint64 exec(const QString& sql, const Params& params = {});

    // Counts how many times the connection attached since construction (for tests and diagnostics).
    int attachCount() const { return m_attachCount; }

    // Internal to the data layer.
    Firebird::IAttachment* attachment();
    void connectionLost(); // forget a broken attachment without talking to it
    void transactionStarted() { ++m_activeTransactions; }
    void transactionEnded() { --m_activeTransactions; }
    std::unique_ptr<fb::Prepared> takeStatement(const QString& sql);
    void giveBackStatement(const QString& sql, std::unique_ptr<fb::Prepared> prepared);
    quint64 generation() const { return m_generation; }

private:
    void attach();
    void releaseStatements(bool talk);

    ConnectionParams m_params;
    Firebird::IAttachment* m_att = nullptr;
    bool m_open = false;
    int m_activeTransactions = 0;
    int m_attachCount = 0;
    quint64 m_generation = 0;
    QMultiHash<QString, std::shared_ptr<fb::Prepared>> m_idleStatements;
};

} // namespace qv::db

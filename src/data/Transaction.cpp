/*
 * Wraps one Firebird transaction on a Connection. The constructor builds a transaction parameter
 * block and starts the transaction; the query and exec helpers each prepare a Statement bound to
 * this transaction; commit, rollback or the destructor end it. Each way of ending clears m_tra and
 * calls transactionEnded, which pairs with the transactionStarted call made at start. When an
 * error counts as a lost connection, failed drops the handle without waiting on the server and
 * marks the connection lost, so later calls to handle throw a connection-lost error.
 */
#include "data/Transaction.h"

#include "data/Connection.h"
#include "data/ConnectionLoss.h"
#include "data/FbApi.h"
#include "data/Statement.h"
#include "data/TestSeams.h"

#include <ibase.h>

namespace qv::db {

using namespace Firebird;

namespace {
constexpr int kLockTimeoutSeconds = 30;
}

Transaction::Transaction(Connection& connection, Mode mode) : m_connection(connection)
{
    IAttachment* att = connection.attachment();
    fb::Status st;
    IXpbBuilder* tpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    if (mode == Mode::ReadOnly) {
        // Read-only transactions never wait on a lock. Read-write ones wait at most
        // kLockTimeoutSeconds (30) for a locked row and then fail.
        tpb->insertTag(&st, isc_tpb_read);
        tpb->insertTag(&st, isc_tpb_nowait);
    } else {
        tpb->insertTag(&st, isc_tpb_write);
        tpb->insertTag(&st, isc_tpb_wait);
        tpb->insertInt(&st, isc_tpb_lock_timeout, kLockTimeoutSeconds);
    }
    // Tag errors collect in st and are checked once here. The builder is disposed before the throw
    // so it is not left behind.
    if (st.failed()) {
        const qv::Error e = st.toError();
        tpb->dispose();
        throw e;
    }
    m_tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    if (st.failed()) {
        // Every start failure is rethrown through lostConnection with LostAt::Work. The connection
        // itself is only marked lost when the error counts as a lost connection.
        m_tra = nullptr;
        const qv::Error e = st.toError();
        if (fb::isConnectionLost(e))
            connection.connectionLost();
        throw fb::lostConnection(e, fb::LostAt::Work);
    }
    connection.transactionStarted();
}

Transaction::~Transaction()
{
    // A committed or rolled-back transaction has a null m_tra and is skipped. Rollback errors are
    // swallowed because a destructor must not throw.
    if (m_tra) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

ITransaction* Transaction::handle()
{
    if (!m_tra) {
        // Ended together with its connection: work that goes on must not run in a new attachment as if
        // nothing had happened, since what it did before is gone.
        if (!m_connection.isAttached())
            throw qv::Error(ConnectionLoss::kLost, qv::Error::Kind::ConnectionLost);
        throw qv::Error(QStringLiteral("事务已结束"));
    }
    return m_tra;
}

void Transaction::failed(const qv::Error& e)
{
    // Only a lost connection on an open transaction is handled here. Any other error leaves m_tra
    // set, so the caller or the destructor still rolls it back.
    if (fb::isConnectionLost(e) && m_tra) {
        // Releasing a transaction that is still open asks the server to roll it back; a server that
        // dropped the attachment may never answer, so the link is closed on this side first.
        if (m_connection.isAttached())
            fb::abortLink(m_connection.attachment());
        m_tra->release();
        m_tra = nullptr;
        m_connection.transactionEnded();
        m_connection.connectionLost();
    }
}

void Transaction::commit()
{
    ITransaction* tra = handle();
    seams::beforeStatement(QStringLiteral("COMMIT"));
    fb::Status st;
    tra->commit(&st);
    if (st.failed()) {
        const qv::Error e = st.toError();
        // failed runs before the rethrow so that a commit lost with its connection already counts
        // as ended. After any other commit error m_tra stays set and the destructor rolls back.
        failed(e);
        throw fb::lostConnection(e, fb::LostAt::Commit);
    }
    m_tra = nullptr;
    m_connection.transactionEnded();
}

void Transaction::rollback()
{
    if (!m_tra)
        return;
    fb::Status st;
    m_tra->rollback(&st);
    // If rollback fails the handle is released instead. Either way the transaction counts as
    // ended, so a second rollback returns at once.
    if (st.failed())
        m_tra->release();
    m_tra = nullptr;
    m_connection.transactionEnded();
}

Rows Transaction::query(const QString& sql, const Params& params)
{
    Statement s(*this, sql);
    return s.fetchAll(params);
}

std::optional<Row> Transaction::queryOne(const QString& sql, const Params& params)
{
    Statement s(*this, sql);
    Cursor c = s.open(params);
    // Only the first row is fetched; any later rows are ignored.
    if (!c.next())
        return std::nullopt;
    Row r = c.row();
    return r;
}

Rows Transaction::queryPage(const QString& sql, const Params& params, qint64 skip, qint64 first)
{
    return query(pagedSql(sql, skip, first), params);
}

qint64 Transaction::exec(const QString& sql, const Params& params)
{
    Statement s(*this, sql);
    return s.execute(params);
}

QList<qint64> Transaction::execBatch(const QString& sql, const QList<Params>& rows)
{
    QList<qint64> counts;
    counts.reserve(rows.size());
    // The statement is prepared once and executed for each parameter row in order, so the counts
    // line up with rows.
    Statement s(*this, sql);
    for (const Params& p : rows)
        counts.append(s.execute(p));
    return counts;
}

QString pagedSql(const QString& sql, qint64 skip, qint64 first)
{
    // Example: skip 20, first 10 gives " ROWS 21 TO 30". A first of zero or less gives a window
    // ending before it starts, so no rows come back.
    if (skip < 0)
        skip = 0;
    if (first <= 0)
        return sql + QStringLiteral(" ROWS 1 TO 0");
    return sql + QStringLiteral(" ROWS %1 TO %2").arg(skip + 1).arg(skip + first);
}

} // namespace qv::db

/*
 * Wraps one Firebird attachment through the engine's object interface. It builds the parameter
 * block, attaches on demand, attaches again after a loss or an idle detach, and keeps up to 256
 * prepared statements keyed by their SQL text. Queries and commands run through transact, which
 * opens a Transaction, runs the caller's work, commits, and retries once when the connection was
 * lost before the commit. m_open records that the caller wants the connection open, m_att whether
 * an attachment exists now; attachment() bridges the two.
 */
#include "data/Connection.h"

#include "data/FbApi.h"
#include "data/FbMessage.h"
#include "data/Transaction.h"

#include <ibase.h>

namespace qv::db {

using namespace Firebird;

namespace {

constexpr int kStatementCacheLimit = 256;

// Every insert writes into the same status, which is checked once at the end; the caller owns the
// returned builder and must dispose of it.
IXpbBuilder* dpbFor(fb::Status& st, const ConnectionParams& p)
{
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    const QByteArray user = p.user.trimmed().toUtf8();
    if (!user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, user.constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    // A negative forcedWrites leaves the database's setting as it is; zero or more writes it into
    // the block.
    if (p.forcedWrites >= 0)
        dpb->insertInt(&st, isc_dpb_force_write, p.forcedWrites);
    if (p.pageBuffers > 0)
        dpb->insertInt(&st, isc_dpb_set_page_buffers, p.pageBuffers);
    if (p.requireWireCrypt)
        dpb->insertString(&st, isc_dpb_config, "WireCrypt = Required");
    if (p.noDatabaseTriggers)
        dpb->insertInt(&st, isc_dpb_no_db_triggers, 1);
    if (st.failed()) {
        const qv::Error e = st.toError();
        // The error is copied out first so the builder is freed on the failure path too.
        dpb->dispose();
        throw e;
    }
    return dpb;
}

// Detaches; a handle that cannot be detached (its server is gone) is only dropped.
void detachQuietly(IAttachment* att)
{
    fb::Status st;
    att->detach(&st);
    if (st.failed())
        att->release();
}

} // namespace

QString ConnectionParams::connectString() const
{
    if (!isRemote())
        return database;
    // Example: host db1, port 3051 and path /d/a.fdb give db1/3051:/d/a.fdb; with no port,
    // db1:/d/a.fdb.
    QString s = host.trimmed();
    if (!port.trimmed().isEmpty())
        s += '/' + port.trimmed();
    return s + ':' + database;
}

Connection::Connection() = default;

Connection::Connection(ConnectionParams params) : m_params(std::move(params)) {}

Connection::~Connection()
{
    close();
}

void Connection::createDatabase(const ConnectionParams& params, int pageSize)
{
    fb::Status st;
    IXpbBuilder* dpb = dpbFor(st, params);
    // Page size, metadata charset and dialect are creation settings, added on top of the common
    // block.
    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    dpb->insertString(&st, isc_dpb_set_db_charset, "UNICODE_FSS");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (st.failed()) {
        const qv::Error e = st.toError();
        dpb->dispose();
        throw e;
    }
    const QByteArray target = params.connectString().toUtf8();
    IAttachment* att = fb::provider()->createDatabase(&st, target.constData(), dpb->getBufferLength(&st),
                                                      dpb->getBuffer(&st));
    dpb->dispose();
    st.check();
    // Creation leaves an attachment open; nothing here uses it, so it is closed at once.
    detachQuietly(att);
}

void Connection::dropDatabase(const ConnectionParams& params)
{
    fb::Status st;
    IXpbBuilder* dpb = dpbFor(st, params);
    const QByteArray target = params.connectString().toUtf8();
    IAttachment* att = fb::provider()->attachDatabase(&st, target.constData(), dpb->getBufferLength(&st),
                                                      dpb->getBuffer(&st));
    dpb->dispose();
    st.check();
    att->dropDatabase(&st);
    if (st.failed()) {
        // The error is taken before clear() wipes the status, and the attachment is detached
        // before rethrowing.
        const qv::Error e = st.toError();
        st.clear();
        detachQuietly(att);
        throw e;
    }
}

void Connection::shutdownEngine(int timeoutMs)
{
    fb_shutdown(unsigned(timeoutMs), fb_shutrsn_signal);
}

void Connection::open(const ConnectionParams& params)
{
    // The old attachment and its cached statements go before the new parameters take effect.
    close();
    m_params = params;
    open();
}

void Connection::open()
{
    if (m_att)
        return;
    attach();
    m_open = true;
}

void Connection::attach()
{
    fb::Status st;
    IXpbBuilder* dpb = dpbFor(st, m_params);
    const QByteArray target = m_params.connectString().toUtf8();
    IAttachment* att = fb::provider()->attachDatabase(&st, target.constData(), dpb->getBufferLength(&st),
                                                      dpb->getBuffer(&st));
    dpb->dispose();
    // check() throws before the counters change, so a failed attach moves neither.
    st.check();
    m_att = att;
    ++m_attachCount;
    ++m_generation;
}

void Connection::releaseStatements(bool talk)
{
    fb::Status st;
    for (const auto& p : std::as_const(m_idleStatements)) {
        IStatement* s = p->statement;
        // The pointer is cleared before the call so no bundle keeps a freed statement. When talk
        // is false the server is not asked at all; only the client handle is released.
        p->statement = nullptr;
        if (talk) {
            s->free(&st);
            if (st.failed()) {
                st.clear();
                s->release();
            }
        } else {
            s->release();
        }
    }
    m_idleStatements.clear();
}

void Connection::close()
{
    if (m_att) {
        releaseStatements(true);
        detachQuietly(m_att);
        m_att = nullptr;
    }
    m_open = false;
}

bool Connection::goOffline()
{
    // An attachment with open transactions is kept. m_open stays set, so attachment() attaches
    // again on the next use.
    if (!m_att || m_activeTransactions > 0)
        return false;
    releaseStatements(true);
    detachQuietly(m_att);
    m_att = nullptr;
    return true;
}

void Connection::connectionLost()
{
    if (!m_att)
        return;
    // Nothing may wait for the server from here on: it dropped this attachment and may never answer.
    fb::abortLink(m_att);
    releaseStatements(false);
    // Detaching a dead attachment still closes the client's side cleanly.
    detachQuietly(m_att);
    m_att = nullptr;
}

IAttachment* Connection::attachment()
{
    if (!m_open)
        throw qv::Error(QStringLiteral("数据库连接未打开"), qv::Error::Kind::ConnectionLost);
    if (!m_att) {
        // Attaching again after a loss or an idle pause: a server that is still away is a lost
        // connection for the operation that asked.
        try {
            attach();
        } catch (const qv::Error& e) {
            throw fb::lostConnection(e, fb::LostAt::Reattach);
        }
    }
    return m_att;
}

std::unique_ptr<fb::Prepared> Connection::takeStatement(const QString& sql)
{
    auto it = m_idleStatements.find(sql);
    if (it == m_idleStatements.end())
        return nullptr;
    std::shared_ptr<fb::Prepared> shared = it.value();
    m_idleStatements.erase(it);
    // The cache held the only reference; hand the bundle over whole.
    auto out = std::make_unique<fb::Prepared>();
    std::swap(out->statement, shared->statement);
    out->isSelect = shared->isSelect;
    out->in = std::move(shared->in);
    out->out = std::move(shared->out);
    return out;
}

void Connection::giveBackStatement(const QString& sql, std::unique_ptr<fb::Prepared> prepared)
{
    // A statement is cached only while attached and under the limit. Otherwise it is freed on the
    // server, or only released when there is no attachment or the free fails.
    if (m_att && m_idleStatements.size() < kStatementCacheLimit) {
        m_idleStatements.insert(sql, std::shared_ptr<fb::Prepared>(std::move(prepared)));
        return;
    }
    fb::Status st;
    IStatement* stmt = prepared->statement;
    if (m_att) {
        stmt->free(&st);
        if (!st.failed())
            return;
    }
    stmt->release();
}

void Connection::transact(const std::function<void(Transaction&)>& work, bool readOnly)
{
    for (int attempt = 0;; ++attempt) {
        bool commitSent = false;
        try {
            Transaction tra(*this, readOnly ? Transaction::Mode::ReadOnly : Transaction::Mode::ReadWrite);
            work(tra);
            // Set before commit(): a loss during the commit may already have committed on the
            // server, so that case is never retried.
            commitSent = true;
            tra.commit();
            return;
        } catch (const qv::Error& e) {
            // There is one retry at most, and only for a loss before the commit. The work can
            // therefore run twice and must give the same result when rerun.
            if (!fb::isConnectionLost(e) || commitSent || attempt > 0)
                throw;
            // Drops the dead attachment and its cached statements before the second round.
            connectionLost();
        }
    }
}

Rows Connection::query(const QString& sql, const Params& params)
{
    Rows rows;
    // Reads run read-only and get the same single retry.
    transact([&](Transaction& t) { rows = t.query(sql, params); }, true);
    return rows;
}

std::optional<Row> Connection::queryOne(const QString& sql, const Params& params)
{
    std::optional<Row> row;
    transact([&](Transaction& t) { row = t.queryOne(sql, params); }, true);
    return row;
}

qint64 Connection::exec(const QString& sql, const Params& params)
{
    qint64 n = 0;
    // Writes use the default read-write mode; n is the count returned by the transaction's exec.
    transact([&](Transaction& t) { n = t.exec(sql, params); });
    return n;
}

} // namespace qv::db

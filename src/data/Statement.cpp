/*
 * Runs SQL in a transaction through Firebird's statement interface. The constructor reuses a
 * statement the connection cached for the same text, or prepares one and works out its message
 * layouts, and the destructor hands it back. Before each run the input message is filled from the
 * parameters. Selects are always read through a Cursor, which decodes each fetched row from the
 * shared output buffer. Every failure is reported to the transaction before it is thrown.
 */
#include "data/Statement.h"

#include "data/Connection.h"
#include "data/FbApi.h"
#include "data/FbMessage.h"
#include "data/TestSeams.h"
#include "data/Transaction.h"

namespace qv::db {

using namespace Firebird;

namespace {

// A statement failed inside `tra`: the transaction learns of it first (a lost link ends it), then the
// failure goes up, in the lost-connection wording when the link is what failed.
[[noreturn]] void failIn(Transaction& tra, const qv::Error& e)
{
    tra.failed(e);
    throw fb::lostConnection(e, fb::LostAt::Work);
}

} // namespace

Statement::Statement(Transaction& tra, const QString& sql) : m_tra(tra), m_sql(sql)
{
    Connection& con = tra.connection();
    tra.handle(); // a transaction that ended (or was lost) must not attach again
    IAttachment* att = con.attachment();
    // Remembered so the destructor can tell whether the connection attached again since this
    // statement was prepared.
    m_generation = con.generation();
    m_prepared = con.takeStatement(sql);
    if (!m_prepared) {
        fb::Status st;
        const QByteArray text = sql.toUtf8();
        // The 3 is the SQL dialect argument. Metadata is prefetched with the prepare, so the
        // queries below can use it.
        IStatement* stmt = att->prepare(&st, tra.handle(), unsigned(text.size()), text.constData(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        if (st.failed()) {
            const qv::Error e = st.toError();
            failIn(tra, e);
        }
        auto prepared = std::make_unique<fb::Prepared>();
        prepared->statement = stmt;
        // If reading the type or the layouts fails, the new statement is released and the error
        // passes on without being cached.
        try {
            const unsigned type = stmt->getType(&st);
            IMessageMetadata* out = stmt->getOutputMetadata(&st);
            st.check();
            // Both kinds of select count as selects, so execute and executeReturning go through a
            // cursor for them.
            prepared->isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
            prepared->out = std::make_unique<fb::OutputMessage>(out);
            // The OutputMessage takes its own reference, so the local one is dropped.
            out->release();
            IMessageMetadata* in = stmt->getInputMetadata(&st);
            st.check();
            prepared->in = std::make_unique<fb::InputMessage>();
            prepared->in->declare(in);
            in->release();
        } catch (...) {
            stmt->release();
            throw;
        }
        m_prepared = std::move(prepared);
    }
    m_stmt = m_prepared->statement;
    m_isSelect = m_prepared->isSelect;
    m_in = m_prepared->in.get();
    m_out = m_prepared->out.get();
}

Statement::~Statement()
{
    Connection& con = m_tra.connection();
    if (!m_prepared)
        return;
    // A statement goes back to the cache only while the connection is still attached and has not
    // reattached since the prepare; otherwise it is released here.
    if (con.generation() == m_generation && con.isAttached()) {
        con.giveBackStatement(m_sql, std::move(m_prepared));
    } else {
        m_prepared->statement->release();
        m_prepared->statement = nullptr;
    }
}

QStringList Statement::columnNames() const
{
    return *m_out->names();
}

qint64 Statement::execute(const Params& params)
{
    // A select is run by draining its cursor, and it reports no affected rows.
    if (m_isSelect) {
        Cursor c = open(params);
        while (c.next()) {
        }
        return 0;
    }
    fb::Status st;
    seams::beforeStatement(m_sql);
    IAttachment* att = m_tra.connection().attachment();
    try {
        m_in->fill(params, att, m_tra.handle());
    } catch (const qv::Error& e) {
        failIn(m_tra, e);
    }
    // No input buffer is passed when there are no parameters. An output buffer is passed only when
    // the statement has output columns, as with RETURNING, so that executeReturning can decode it
    // afterwards.
    m_stmt->execute(&st, m_tra.handle(), m_in->metadata(), params.isEmpty() ? nullptr : m_in->buffer(),
                    m_out->count() ? m_out->metadata() : nullptr, m_out->count() ? m_out->buffer() : nullptr);
    if (st.failed()) {
        const qv::Error e = st.toError();
        failIn(m_tra, e);
    }
    const ISC_UINT64 n = m_stmt->getAffectedRecords(&st);
    if (st.failed()) {
        const qv::Error e = st.toError();
        failIn(m_tra, e);
    }
    return qint64(n);
}

std::optional<Row> Statement::executeReturning(const Params& params)
{
    if (m_isSelect) {
        Cursor c = open(params);
        if (!c.next())
            return std::nullopt;
        return c.row();
    }
    // execute has left the returned values in the output buffer, and decode reads them from there.
    execute(params);
    if (!m_out->count())
        return std::nullopt;
    return m_out->decode(m_tra.connection().attachment(), m_tra.handle());
}

Cursor Statement::open(const Params& params)
{
    fb::Status st;
    seams::beforeStatement(m_sql);
    IAttachment* att = m_tra.connection().attachment();
    IResultSet* rs = nullptr;
    try {
        m_in->fill(params, att, m_tra.handle());
        // The input buffer is passed the same way as in execute; the result set then belongs to
        // the Cursor.
        rs = m_stmt->openCursor(&st, m_tra.handle(), m_in->metadata(), params.isEmpty() ? nullptr : m_in->buffer(),
                                m_out->metadata(), 0);
        st.check();
    } catch (const qv::Error& e) {
        failIn(m_tra, e);
    }
    return Cursor(*this, rs);
}

Rows Statement::fetchAll(const Params& params)
{
    Rows rows;
    Cursor c = open(params);
    while (c.next())
        rows.append(c.row());
    return rows;
}

Cursor::Cursor(Statement& stmt, IResultSet* rs) : m_stmt(&stmt), m_rs(rs) {}

// Clearing the source's result set makes close in the moved-from cursor's destructor do nothing.
Cursor::Cursor(Cursor&& other) noexcept : m_stmt(other.m_stmt), m_rs(other.m_rs), m_row(std::move(other.m_row))
{
    other.m_rs = nullptr;
}

Cursor::~Cursor()
{
    close();
}

bool Cursor::next()
{
    // Once closed or exhausted, the cursor keeps returning false.
    if (!m_rs)
        return false;
    fb::Status st;
    const int rc = m_rs->fetchNext(&st, m_stmt->m_out->buffer());
    // Each fetch overwrites the statement's one output buffer, so the row is decoded at once into
    // m_row.
    if (rc == IStatus::RESULT_OK) {
        try {
            m_row = m_stmt->m_out->decode(m_stmt->m_tra.connection().attachment(), m_stmt->m_tra.handle());
        } catch (const qv::Error& e) {
            failIn(m_stmt->m_tra, e);
        }
        return true;
    }
    // Reaching the end frees the result set now rather than at destruction.
    if (rc == IStatus::RESULT_NO_DATA) {
        close();
        return false;
    }
    const qv::Error e = st.toError();
    m_stmt->m_tra.failed(e); // first: on a lost link nothing below may wait for the server
    m_rs->release();
    m_rs = nullptr;
    throw fb::lostConnection(e, fb::LostAt::Work);
}

// Close releases the interface itself when it succeeds, so release is called only after a failed
// close.
void Cursor::close()
{
    if (!m_rs)
        return;
    fb::Status st;
    m_rs->close(&st);
    if (st.failed())
        m_rs->release();
    m_rs = nullptr;
}

} // namespace qv::db

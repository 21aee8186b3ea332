/*
 * Keeps a select, its parameters and a page position, and reads one page per fetch. Changing the
 * select or the page size resets the position to the first page, while setting the index leaves
 * the select as it is.
 */
#include "services/query/PagedQuery.h"

#include "core/Error.h"
#include "data/Transaction.h"

namespace qv {

PagedQuery::PagedQuery(db::Connection& connection, QString sql, db::Params params, int pageSize)
    : m_connection(connection), m_sql(std::move(sql)), m_params(std::move(params))
{
    setPageSize(pageSize);
}

void PagedQuery::setSql(const QString& sql, const db::Params& params)
{
    m_sql = sql;
    m_params = params;
    m_pageIndex = 0;
}

void PagedQuery::setPageSize(int size)
{
    if (size < 1)
        throw Error(QStringLiteral("每页行数必须大于0。"), Error::Kind::Invalid);
    m_pageSize = size;
    m_pageIndex = 0;
}

void PagedQuery::setPageIndex(int index)
{
    if (index < 0)
        throw Error(QStringLiteral("页码不能小于0。"), Error::Kind::Invalid);
    m_pageIndex = index;
}

PagedQuery::Page PagedQuery::fetch()
{
    Page page;
    // The product is taken in 64 bits so that a large index times the page size cannot overflow
    // int; page 3 of 50-row pages skips 150 rows.
    const qint64 skip = qint64(m_pageIndex) * m_pageSize;
    m_connection.transact(
        [&](db::Transaction& t) { page.rows = t.queryPage(m_sql, m_params, skip, m_pageSize); }, true);
    // A page shorter than the page size is the last one; a full page only means more rows may
    // follow.
    page.full = page.rows.size() >= m_pageSize;
    return page;
}

} // namespace qv

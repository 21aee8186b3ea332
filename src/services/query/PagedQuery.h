#pragma once

#include "data/Connection.h"
#include "data/Row.h"

#include <QString>

namespace qv {

// One list select shown a page at a time. Each fetch reads only the rows of the current page (the select
// gets a ROWS window) in a read-only transaction of its own, so a list never loads the whole table.
class PagedQuery
{
public:
    struct Page
    {
        db::Rows rows;
        bool full = false; // the page holds pageSize rows, so a next page may have more
    };

    PagedQuery(db::Connection& connection, QString sql, db::Params params = {}, int pageSize = 50);

    const QString& sql() const { return m_sql; }
    const db::Params& params() const { return m_params; }
    // A new select (a new filter or ordering) starts again at the first page.
    void setSql(const QString& sql, const db::Params& params = {});

    int pageSize() const { return m_pageSize; }
    // Throws qv::Error (Invalid) for a size below 1; starts again at the first page.
    void setPageSize(int size);

    int pageIndex() const { return m_pageIndex; } // counted from 0
    // Throws qv::Error (Invalid) for a negative index.
    void setPageIndex(int index);

    // The rows of the current page; throws the database's qv::Error.
    Page fetch();

private:
    db::Connection& m_connection;
    QString m_sql;
    db::Params m_params;
    int m_pageSize = 50;
    int m_pageIndex = 0;
};

} // namespace qv

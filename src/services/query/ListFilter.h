#pragma once

#include "data/Row.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

// What a list page asks of its service: a search on one of the list's fields, a chosen class with the
// classes below it, and whether only rows in use show. An empty filter shows the whole list.
struct ListFilter
{
    QString field; // a column of the list's search fields; empty: no search
    QString value; // blank: no search
    bool exact = false;
    bool day = false;       // the field holds dates: `value` ("yyyy-MM-dd") finds the rows of that day
    QList<qint64> classIds; // empty: every class
    bool onlyInUse = false;
};

// A statement built by a service, with its values as parameters.
struct ListStatement
{
    QString sql;
    db::Params params;
};

namespace db {
class Connection;
}

// Where a list page's rows come from: a service turns a filter into the list's statement and a key into
// the stored row of that key.
struct ListSource
{
    std::function<ListStatement(const ListFilter&)> statement;
    std::function<std::optional<db::Row>(db::Connection&, const QString& key)> storedRow;
};

} // namespace qv

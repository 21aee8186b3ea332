#pragma once

#include "data/Connection.h"
#include "data/Row.h"

#include <QList>
#include <QString>

namespace qv {

// The select behind the product picker: the products in use, each with its stock in one warehouse
// (SPQTY, also as KCSL; 0 without a stock row), narrowed by a class with the classes below it or by a
// search key. A key matches code, name, model (规格), barcode, remark, brand or colour as stored and
// the quick code without regard to case.
class ProductPicker
{
public:
    struct Select
    {
        QString sql;
        db::Params params;
    };

    // `classIds`: the chosen class and every class below it; empty for all classes. A blank `key` does
    // not search.
    static Select statement(const QString& warehouse, const QList<qint64>& classIds = {},
                            const QString& key = QString());

    explicit ProductPicker(db::Connection& con) : m_con(con) {}

    // One page (0-based) of the select.
    db::Rows page(const Select& select, int pageIndex, int pageSize);

private:
    db::Connection& m_con;
};

} // namespace qv

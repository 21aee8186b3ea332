#pragma once

#include "core/Decimal.h"
#include "data/Connection.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// Stock rows as they stand, for the command line and tests.
class StockQuery
{
public:
    struct Item
    {
        QString warehouse;
        QString code;
        QString name;
        Decimal qty;
        std::optional<Decimal> price; // empty until a receipt set it
    };
    // Every stock row, or those of one warehouse, ordered by warehouse and product code.
    static QList<Item> list(db::Connection& con, const QString& warehouse = QString());
};

} // namespace qv

#pragma once

#include "data/Connection.h"
#include "data/Row.h"

#include <QString>
#include <optional>

namespace qv {

// The product look-ups of the bill entry forms that do not go through the product picker: a barcode
// scan, and the rows of a stocktaking device import. Every value is a parameter.
class BillProductLookup
{
public:
    explicit BillProductLookup(db::Connection& con) : m_con(con) {}

    // Products in use whose barcode is exactly `barcode` (trimmed), each with its stock in `warehouse`
    // (SPQTY and KCSL, SPPRICE, CKNAME; 0 and '' without a stock row), ordered by code.
    db::Rows byBarcode(const QString& warehouse, const QString& barcode);
    // What a code cell of the line grid takes without the picker: the product in use whose code is
    // exactly `key`, else those whose barcode is exactly `key`; same columns as byBarcode.
    db::Rows byExactKey(const QString& warehouse, const QString& key);
    // The product with that barcode that has a stock row in `warehouse`, with the stock quantity SPQTY.
    std::optional<db::Row> stockedByBarcode(const QString& warehouse, const QString& barcode);

private:
    db::Connection& m_con;
};

} // namespace qv

#pragma once

#include "services/reports/ReportDefinition.h"

namespace qv {

// One searchable field of the stock view: the column it searches and its default caption.
struct StockSearchField
{
    QString column;       // "b.SPCODE" …
    QString caption;      // default caption
    QString captionField; // the ZLSPINFO field whose user caption replaces it; empty: fixed
};

// The stock records with their products' master data and the stock value ("stock"), and the records
// outside their products' stock limits ("stock-warnings").
class StockViewReport
{
public:
    static ReportDefinition stock();
    static ReportDefinition warnings();

    // The nine search fields in the order the field box shows them.
    static QList<StockSearchField> searchFields();
    // The stock value of a row: quantity × average cost, rounded once to four decimals, ties to even;
    // empty when either is empty, or when the product is beyond the range of amounts.
    static std::optional<Decimal> stockValue(const db::Value& qty, const db::Value& price);
};

} // namespace qv

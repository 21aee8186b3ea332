#pragma once

#include "services/reports/ReportDefinition.h"

namespace qv {

// Totals of the stock-in ("in-stats") or stock-out ("out-stats") lines over a date range, grouped by
// partner and product, by handler and product, or by product alone. The columns are named in Chinese
// by the statement and follow the grouping.
class BillStatistics
{
public:
    static ReportDefinition stockIn();
    static ReportDefinition stockOut();
};

} // namespace qv

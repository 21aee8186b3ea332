#pragma once

#include "services/reports/ReportDefinition.h"

namespace qv {

// The bill lines of one kind over a date range, each with its bill's header beside it: stock-out
// ("out-detail"), stock-in ("in-detail"), stock-count ("count-detail") and transfer ("transfer-detail").
// 查看 opens the bill behind a row.
class BillDetailReports
{
public:
    static ReportDefinition stockOut();
    static ReportDefinition stockIn();
    static ReportDefinition stockCount();
    static ReportDefinition transfer();
};

} // namespace qv

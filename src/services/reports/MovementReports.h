#pragma once

#include "services/reports/ReportDefinition.h"

namespace qv {

// Stock movements over a date range: the in/out summary per product and warehouse ("inout-sum"), the
// in/out ledger of every line that moved stock ("inout-ledger") and the ledger of stock-in and stock-out
// lines with their partners ("partner-ledger").
class MovementReports
{
public:
    static ReportDefinition summary();
    static ReportDefinition ledger();
    static ReportDefinition partnerLedger();
};

} // namespace qv

#pragma once

#include "services/reports/ReportDefinition.h"

namespace qv {

// Money per partner and per handler: receivables ("receivables") and payables ("payables") of the
// audited bills, and the stock-out bills totalled per partner ("partner-sales") or per handler
// ("employee-sales").
class MoneyReports
{
public:
    static ReportDefinition receivables();
    static ReportDefinition payables();
    static ReportDefinition partnerSales();
    static ReportDefinition employeeSales();
};

// Stock-out per day, month or year: by product ("day-sale", "month-sale", "year-sale") and by whole bill
// ("day-sale-bill", "month-sale-bill", "year-sale-bill").
class PeriodReports
{
public:
    enum class Period { Day, Month, Year };
    static ReportDefinition byProduct(Period period);
    static ReportDefinition byBill(Period period);
};

// Gross profit of the audited stock-out bills from the cost each line carries: per line ("line-profit")
// and per bill ("bill-profit").
class ProfitReports
{
public:
    static ReportDefinition lines();
    static ReportDefinition bills();
};

} // namespace qv

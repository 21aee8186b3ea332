/*
 * Builds the catalogue of report definitions once and looks one up by its command-line name or its
 * window form name, ignoring case. The list is a function-local static built on the first call to
 * all(), and find() scans that same list. Because the list is const and lives for the whole
 * program, the pointers find() returns stay valid.
 */
#include "services/reports/ReportCatalogue.h"

#include "services/reports/BillDetailReports.h"
#include "services/reports/BillStatistics.h"
#include "services/reports/MoneyReports.h"
#include "services/reports/MovementReports.h"
#include "services/reports/StockViewReport.h"

namespace qv {

const QList<ReportDefinition>& ReportCatalogue::all()
{
    // The static is built on the first call. Each definition keeps a fixed address afterwards, so
    // find() can return pointers into it. This order is the order all() lists the reports in.
    static const QList<ReportDefinition> reports{
        StockViewReport::stock(),       StockViewReport::warnings(),    MovementReports::summary(),
        MovementReports::ledger(),      MovementReports::partnerLedger(), BillDetailReports::stockOut(),
        BillDetailReports::stockIn(),   BillDetailReports::stockCount(), BillDetailReports::transfer(),
        BillStatistics::stockIn(),      BillStatistics::stockOut(),
        MoneyReports::receivables(),    MoneyReports::payables(),
        PeriodReports::byProduct(PeriodReports::Period::Day),
        PeriodReports::byProduct(PeriodReports::Period::Month),
        PeriodReports::byProduct(PeriodReports::Period::Year),
        PeriodReports::byBill(PeriodReports::Period::Day),
        PeriodReports::byBill(PeriodReports::Period::Month),
        PeriodReports::byBill(PeriodReports::Period::Year),
        MoneyReports::partnerSales(),   MoneyReports::employeeSales(),
        ProfitReports::lines(),         ProfitReports::bills(),
    };
    return reports;
}

const ReportDefinition* ReportCatalogue::find(const QString& name)
{
    // This is a linear scan where the first match wins. If two entries shared a name or form name
    // (ignoring case), the earlier one in the list would be returned.
    for (const ReportDefinition& r : all())
        if (r.name.compare(name, Qt::CaseInsensitive) == 0 || r.formName.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

} // namespace qv

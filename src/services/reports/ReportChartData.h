#pragma once

#include "core/Decimal.h"
#include "data/Row.h"
#include "services/reports/ReportDefinition.h"

namespace qv {

// The figures a report chart draws: the category labels and, per series, one exact sum per category.
struct ChartData
{
    QStringList categories;
    QStringList seriesCaptions;
    QList<QList<Decimal>> values; // values[series][category]
};

class ReportChartData
{
public:
    // Sums the series fields of `rows` per category of choice `categoryIndex`. Categories keep the order
    // in which the rows bring them, unless the choice has a limit: then the largest by the first series
    // come first and the rest are left out.
    static ChartData build(const ReportChart& chart, int categoryIndex, const db::Rows& rows);
};

} // namespace qv

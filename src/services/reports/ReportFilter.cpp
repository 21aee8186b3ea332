#include "services/reports/ReportFilter.h"

namespace qv {

std::optional<QString> ReportFilter::value(ReportField field, bool trimmed) const
{
    const auto it = values.constFind(field);
    if (it == values.constEnd() || it->trimmed().isEmpty())
        return std::nullopt;
    return trimmed ? it->trimmed() : *it;
}

std::pair<QDate, QDate> ReportFilter::monthOf(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

std::pair<QDate, QDate> ReportFilter::yearOf(const QDate& day)
{
    return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

} // namespace qv

/*
 * Reads filter values and turns the quick-range items of the month and year reports into date
 * ranges. monthChoices and yearChoices list the items. monthChoice and yearChoice map an item back
 * to an inclusive first and last day, or to nothing for an unknown item. monthOf and yearOf supply
 * the whole-month and whole-year spans they build on.
 */
#include "services/reports/ReportFilter.h"

namespace qv {

// A value that is absent, or blank after trimming, counts as no filter. Otherwise it is trimmed
// only when asked, so a column compared untrimmed keeps its spaces.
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
    // The last day is the day before the next month's first, so QDate handles month lengths and
    // leap years. For example, any day of February in a leap year gives the 1st through the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

std::pair<QDate, QDate> ReportFilter::yearOf(const QDate& day)
{
    return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

QStringList ReportFilter::monthChoices()
{
    return {QStringLiteral("本月"),  QStringLiteral("上月"),  QStringLiteral("下月"),   QStringLiteral("近2月"),
            QStringLiteral("近6月"), QStringLiteral("今年"),  QStringLiteral("上半年"), QStringLiteral("下半年")};
}

std::optional<std::pair<QDate, QDate>> ReportFilter::monthChoice(const QString& item, const QDate& today,
                                                                 const QDate& shownTo)
{
    const QDate month(today.year(), today.month(), 1);
    const QDate monthEnd = month.addMonths(1).addDays(-1);
    if (item == QStringLiteral("本月"))
        return std::pair{month, monthEnd};
    if (item == QStringLiteral("上月") || item == QStringLiteral("下月")) {
        // 上月 and 下月 step from the month the window shows (shownTo), not from today, so repeated
        // choices walk month by month. Without a valid shownTo they step from the current month.
        const QDate shown = shownTo.isValid() ? QDate(shownTo.year(), shownTo.month(), 1) : month;
        return monthOf(shown.addMonths(item == QStringLiteral("上月") ? -1 : 1));
    }
    // 近2月 starts one month back and 近6月 five months back, both ending with the current month. So
    // each covers that many whole months, counting this one.
    if (item == QStringLiteral("近2月"))
        return std::pair{month.addMonths(-1), monthEnd};
    if (item == QStringLiteral("近6月"))
        return std::pair{month.addMonths(-5), monthEnd};
    if (item == QStringLiteral("今年"))
        return yearOf(today);
    if (item == QStringLiteral("上半年"))
        return std::pair{QDate(today.year(), 1, 1), QDate(today.year(), 6, 30)};
    if (item == QStringLiteral("下半年"))
        return std::pair{QDate(today.year(), 7, 1), QDate(today.year(), 12, 31)};
    return std::nullopt;
}

QStringList ReportFilter::yearChoices()
{
    QStringList items{QStringLiteral("今年"), QStringLiteral("去年")};
    // These texts must match the ones yearChoice rebuilds in its own loop over n = 2..10, or those
    // items would map to nothing.
    for (int n = 2; n <= 10; ++n)
        items << QStringLiteral("近%1年").arg(n);
    return items;
}

std::optional<std::pair<QDate, QDate>> ReportFilter::yearChoice(const QString& item, const QDate& today)
{
    const int y = today.year();
    if (item == QStringLiteral("今年"))
        return yearOf(today);
    if (item == QStringLiteral("去年"))
        return std::pair{QDate(y - 1, 1, 1), QDate(y - 1, 12, 31)};
    // 近n年 spans n calendar years ending with the current one. For example, n = 3 in year Y gives 1
    // January of Y-2 through 31 December of Y.
    for (int n = 2; n <= 10; ++n)
        if (item == QStringLiteral("近%1年").arg(n))
            return std::pair{QDate(y - (n - 1), 1, 1), QDate(y, 12, 31)};
    return std::nullopt;
}

} // namespace qv

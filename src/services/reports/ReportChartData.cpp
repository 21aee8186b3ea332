/*
 * Turns report rows into chart figures. Rows are grouped by a label built from the chosen
 * category's fields, and each series field is summed exactly per label. The labels are then
 * optionally ranked by the first series and cut to the category's limit. Finally the sums are laid
 * out as values[series][category].
 */
#include "services/reports/ReportChartData.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace qv {

namespace {

// Joins the non-empty texts of the listed fields with a blank. Missing or null fields are skipped,
// and dates print as yyyy-MM-dd. For example, a row lacking the first field whose name is " Bolt "
// gives "Bolt". A row lacking every field gives an empty label, which still forms its own
// category.
QString labelOf(const db::Row& row, const QStringList& fields)
{
    QStringList parts;
    for (const QString& f : fields) {
        const int i = row.indexOf(f);
        if (i < 0 || row.at(i).isNull())
            continue;
        const db::Value& v = row.at(i);
        const QString text = std::holds_alternative<QDate>(v.storage())
                                 ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                 : v.toText().trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

ChartData ReportChartData::build(const ReportChart& chart, int categoryIndex, const db::Rows& rows)
{
    ChartData data;
    // An out-of-range choice, or a chart without categories or series, yields empty figures
    // instead of failing.
    if (chart.isEmpty() || categoryIndex < 0 || categoryIndex >= chart.categories.size())
        return data;
    const ReportChartCategory& category = chart.categories.at(categoryIndex);
    for (const ReportChartSeries& s : chart.series)
        data.seriesCaptions << s.caption;
    // position maps each label to its index in first-seen order. Row i of sums lines up with
    // data.categories[i].
    QHash<QString, int> position;
    QList<QList<Decimal>> sums; // per category, per series
    for (const db::Row& row : rows) {
        const QString label = labelOf(row, category.fields);
        auto it = position.find(label);
        if (it == position.end()) {
            it = position.insert(label, int(data.categories.size()));
            data.categories << label;
            sums.append(QList<Decimal>(chart.series.size()));
        }
        for (int s = 0; s < chart.series.size(); ++s) {
            const int i = row.indexOf(chart.series.at(s).field);
            // A missing or null series value adds nothing, so that category simply keeps zero for
            // the series.
            if (i >= 0 && !row.at(i).isNull())
                sums[*it][s] += row.at(i).toDecimal();
        }
    }
    QList<int> order(data.categories.size());
    std::iota(order.begin(), order.end(), 0);
    // Without a limit the first-seen order stays. With one, the stable sort ranks by the first
    // series, largest first, and keeps first-seen order among ties. For example, sums 5, 9, 5 with
    // limit 2 keep 9 and then the first 5.
    if (category.limit > 0) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sums[a][0] > sums[b][0]; });
        if (order.size() > category.limit)
            order.resize(category.limit);
    }
    QStringList labels;
    // Transposes from [category][series] to [series][category] in the kept order. The labels then
    // replace the categories so the two stay aligned.
    data.values = QList<QList<Decimal>>(chart.series.size());
    for (int c : order) {
        labels << data.categories.at(c);
        for (int s = 0; s < chart.series.size(); ++s)
            data.values[s].append(sums[c][s]);
    }
    data.categories = labels;
    return data;
}

} // namespace qv

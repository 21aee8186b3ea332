#pragma once

#include "core/Decimal.h"
#include "data/Connection.h"
#include "services/query/PagedQuery.h"
#include "services/reports/ReportDefinition.h"

#include <QHash>
#include <functional>
#include <optional>

namespace qv {

// The footer figures of a report: for each column with a footer, the exact sum over a set of rows.
struct ReportTotals
{
    QHash<QString, std::optional<Decimal>> sums; // keyed by upper-cased field name; empty: no value
    std::optional<Decimal> sum(const QString& field) const { return sums.value(field.toUpper()); }
};

// Runs a report over one filter: a page of its rows, the totals over the whole result (one aggregate
// select with the same filter), or every row (export, command line). Each call reads in a read-only
// transaction of its own and throws the database's qv::Error.
class ReportRunner
{
public:
    ReportRunner(db::Connection& con, const ReportDefinition& report, ReportFilter filter);

    const ReportDefinition& report() const { return m_report; }
    const ReportFilter& filter() const { return m_filter; }
    QList<GridColumn> columns() const;

    // The statement of the rows, in order.
    ListStatement rowStatement() const;
    // The statement of one page: the rows `skip` + 1 .. `skip` + `first` of the row statement.
    ListStatement pageStatement(qint64 skip, qint64 first) const;
    // The aggregate statement of the footer columns over the whole result; empty sql when none.
    ListStatement totalsStatement() const;

    PagedQuery::Page page(int pageIndex, int pageSize) const;
    ReportTotals totals() const;
    // Every row; `progress` gets the rows read so far and may stop by returning false
    // (the rows read until then are returned).
    db::Rows all(const std::function<bool(qint64)>& progress = {}) const;
    // Every row in batches of a few thousand, read through one cursor; `sink` may stop by returning false.
    void forEach(const std::function<bool(const db::Rows&)>& sink) const;

    // Sums of the footer columns over `rows` (the page shown).
    static ReportTotals sumRows(const QList<GridColumn>& columns, const db::Rows& rows);

private:
    // The rows of `s` in batches, decorated as forEach gives them.
    void forEachOf(const ListStatement& s, const std::function<bool(const db::Rows&)>& sink) const;

    // The widths of the grouped texts (ReportDefinition::textWidths), measured once.
    const TextWidths& textWidths() const;
    // The row select at the declared widths, in the report's order.
    ListStatement wideRowStatement() const;

    db::Connection& m_con;
    const ReportDefinition& m_report;
    ReportFilter m_filter;
    mutable std::optional<TextWidths> m_widths;
    mutable std::optional<db::Row> m_widthsRow; // the row that gave them, with the footer's sums if it carries them
};

} // namespace qv

#pragma once

#include "services/query/GridColumn.h"
#include "services/query/ListFilter.h"
#include "services/reports/ReportDefinition.h"

namespace qv {

// Pieces the report definitions share: the conditions of the filter pairs and the audit state, the
// date range, and the column and filter lists that several reports have in common.
class ReportSql
{
public:
    // " AND <column> = ?" for each filter pair with a value in `filter`, in the report's
    // order. The class filter compares the class id; a class that is no number is refused (Invalid).
    static void addFilters(const QList<ReportFilterSpec>& specs, const ReportFilter& filter, ListStatement& s);
    // " AND <column>=TRUE" / "=FALSE" for the audited or unaudited state; nothing for all.
    static void addState(const QString& column, AuditState state, ListStatement& s);
    // The date range's two parameters; a missing or reversed range is refused (Invalid).
    static void addRange(const ReportFilter& filter, db::Params& params);

    // The six product filter pairs, comparing `prefix` + SpCode … SpSn.
    static QList<ReportFilterSpec> productFilters(const QString& prefix, bool fixedCaptions = false);
    static ReportFilterSpec classFilter();
    // "审核状态" with the items "未审核" and "已审核", comparing a.ISSH.
    static ReportFilterSpec auditFilter();
    static ReportFilterSpec warehouseFilter(const QString& column, ReportField field = ReportField::Warehouse,
                                            const QString& checkName = QStringLiteral("btnCK"),
                                            const QString& comboName = QStringLiteral("cbbCK"),
                                            const QString& caption = QStringLiteral("仓库名称"));
    static ReportFilterSpec employeeFilter(const QString& column, const QString& table = QString(),
                                           const QString& flag = QString());
    static ReportFilterSpec partnerFilter(const QString& column, const QString& table = QString(),
                                          const QString& flag = QString());

    // The footer of a grouped select whose footer columns are plain sums: the same select and conditions
    // with `sums` as its columns and without its GROUP BY (the sum of the groups' sums, grouped once less).
    static ListStatement ungrouped(const ListStatement& grouped, const QString& sums);

    // The select of the longest value of each of `texts` (expressions) over " FROM … WHERE …" of `body`:
    // one row of MAX(CHAR_LENGTH) as C<i> and MAX(OCTET_LENGTH) as O<i>.
    static ListStatement textWidths(const QStringList& texts, const ListStatement& body);
    // `expression` cast to a VARCHAR as long as the `i`th width; unchanged when no width is known.
    static QString narrowText(const QString& expression, const TextWidths& widths, int i);
    // `select` (of `columns` columns) as a derived table's body that the engine materialises as a record of
    // its own: a UNION ALL with an empty select. Without it the engine merges the derived table into the
    // grouping and sorts the base columns at their declared width, casts or not.
    static QString ownRecord(const QString& select, int columns);

    static GridColumn column(const char* field, const QString& caption, GridColumn::Kind kind = GridColumn::Kind::Text,
                             bool footer = false, int width = 100);
};

namespace reportcolumns {

// The short name the report definitions' long column tables use for ReportSql::column.
inline GridColumn col(const char* field, const QString& caption,
                      GridColumn::Kind kind = GridColumn::Kind::Text, bool footer = false, int width = 100)
{
    return ReportSql::column(field, caption, kind, footer, width);
}

} // namespace reportcolumns

} // namespace qv

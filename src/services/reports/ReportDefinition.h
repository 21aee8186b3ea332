#pragma once

#include "data/Row.h"
#include "services/bills/BillKind.h"
#include "services/query/GridColumn.h"
#include "services/query/ListFilter.h"
#include "services/reports/ReportFilter.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

// One filter pair of a report's left panel: the check box and combo box names, the caption the check
// box shows unless the user chose another, and the column the value is compared with.
struct ReportFilterSpec
{
    ReportField field;
    QString column;     // the report's own SQL expression, never user input
    bool trimmed;       // the value is trimmed before the comparison
    QString checkName;  // "btnUnit"
    QString comboName;  // "cbbUnit"
    QString caption;    // default caption of the check box
    QString captionTable; // where the user's caption of the check box is stored; empty: fixed caption
    QString captionField;
    QString captionFlag;  // the bill kind under which bill captions are stored; empty: none
    int lookupType = 0;   // BillType / MoneyType: the lookup kind the picker lists
};

// The chart of a report: bars over the whole result, one bar group per category (a period or a product),
// one bar per series, summed over the rows of the category. Several category choices make the chart
// switchable.
struct ReportChartCategory
{
    QString caption;    // "按期间", "按商品"
    QStringList fields; // the label of a category: these fields joined by a blank
    int limit = 0;      // >0: only the categories with the largest first series, largest first
};
struct ReportChartSeries
{
    QString field;
    QString caption;
};
struct ReportChart
{
    QList<ReportChartCategory> categories;
    QList<ReportChartSeries> series;
    bool isEmpty() const { return categories.isEmpty() || series.isEmpty(); }
};

// One grouping of the bill statistics.
struct ReportGrouping
{
    QString key;     // "partner", "employee", "product"
    QString caption; // the item of the grouping box
};

// The longest value of each grouped text of a result, in characters, in the order the report lists its texts.
using TextWidths = QList<int>;

// A report of the stock and money reports: what it shows, which filters it takes, and the select that
// turns a filter into its rows. The windows show it, the command line prints it; both go through
// ReportRunner.
struct ReportDefinition
{
    QString name;       // the command line's name, e.g. "inout-sum"
    QString formName;   // the window's object name, e.g. "TfrmInOutSum" (layouts are saved under it)
    QString caption;    // the window's title
    QString moduleName; // the main menu item whose catalogue entry holds the buttons' rights, e.g. "mmJXCSUM"
    QString errorText;  // shown before the reason when the report cannot be built
    bool errorAsWarning = false;
    bool dated = true;       // the report takes a date range (the stock view and the warnings do not)
    bool yearRange = false;  // the window starts on the current year instead of the month
    bool stockOptions = false; // the report takes the stock view's classes, search, hide-zero and in-use choices
    bool hasState = false;   // the window offers the audit-state choice
    bool redUnaudited = true; // rows whose ISSH is false show in red
    QString note;             // a line shown under the filters ("未审核单据不在汇总范围")
    QString printKind;        // the print kind of the template ("btInOutDetail"); empty: no print button
    std::optional<BillKind> billKind; // the bill that 查看 opens
    QString emptyViewText;            // 查看 on an empty grid
    QList<ReportFilterSpec> filters;
    QList<ReportGrouping> groupings;
    QString captionTable; // the table whose user captions the product columns take ("ZLSPINFO")
    QString billCaptionTable; // then the bill table's captions, under billCaptionFlag when given
    QString billCaptionFlag;
    QStringList billCaptionFields; // only these columns take the bill table's captions; empty: all
    enum class QuickRange { None, Month, Year };
    QuickRange quickRange = QuickRange::None; // the month or year reports' quick-range box
    ReportChart chart;                        // the chart beside the grid; no categories: none

    // The columns for a filter (the statistics change them with the grouping).
    std::function<QList<GridColumn>(const ReportFilter&)> columns;
    // The select without its order; every value a parameter.
    std::function<ListStatement(const ReportFilter&)> statement;
    // " ORDER BY …" appended for the rows, not for the totals; may be empty.
    QString orderBy;
    // The tables of the row select that a page reads back by record key, alias and table in join order:
    // the page then sorts only the order columns and the record keys with its window inside, and reads
    // its rows' wide columns for the page's rows alone. Needs a plain join select (no GROUP BY) and an
    // orderBy of plain columns. Empty: the page is the row select with a window.
    QList<std::pair<QString, QString>> keyedTables;
    // The footer figures over the whole result in one row, when summing the row select again would do its
    // grouping a second time or would count a value more than once. Empty: the row select's footer
    // columns summed.
    std::function<ListStatement(const ReportFilter&)> totals;
    // Computed columns added to fetched rows (the stock value); may be empty.
    std::function<db::Rows(db::Rows)> decorate;
    // The select whose rows, decorated, give the computed footer columns over the whole result: the row
    // select's conditions with only the footer columns and what the computation reads, and no order; when
    // the footer select of `totals` fails in the engine, every footer column is summed over it instead.
    // Empty: the row select.
    std::function<ListStatement(const ReportFilter&)> decoratedTotals;
    // Grouped reports: the engine sorts every grouped text at its declared width (up to 1,000 characters
    // of 3 bytes), whatever the values hold. `textWidths` is a one-row select of the longest value of each
    // grouped text over the result's lines (MAX(CHAR_LENGTH) as C<i>, MAX(OCTET_LENGTH) as O<i>); the runner
    // runs it first and hands the widths to `narrowed`, the row select with each grouped text cast to its
    // width: the same rows in the same order as `statement`. Empty: the row select as it stands.
    // When the widths select also has a column for every footer column (named as the column), its row is
    // the footer as well, one pass over the lines for both.
    std::function<ListStatement(const ReportFilter&)> textWidths;
    std::function<ListStatement(const ReportFilter&, const TextWidths&)> narrowed;
    // A page of its own: the select of rows skip+1 .. skip+first in the report's order, for reports whose
    // row select cannot be windowed narrowly by keyedTables (a union of branches). Empty: see keyedTables.
    std::function<ListStatement(const ReportFilter&, qint64 skip, qint64 first)> page;

    // The filter pair this report offers for `field`; nullptr when it offers none.
    const ReportFilterSpec* filterSpec(ReportField field) const;
    // The grouping key of the window's start (the first), or empty.
    QString defaultGrouping() const { return groupings.isEmpty() ? QString() : groupings.first().key; }
};

} // namespace qv

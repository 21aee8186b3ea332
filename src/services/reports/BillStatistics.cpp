/*
 * Builds the stock-in and stock-out statistics reports from one shared definition. The two differ
 * only in bill type, the names of the quantity and money sums, and one filter caption.
 * statisticsKeys gives the grouped expressions for a grouping, and statisticsLines gives the
 * joined, filtered lines. statisticsStatement wraps the two into a grouped select, either directly
 * or over a derived table of narrowed texts. Every lambda of the definition treats an empty
 * grouping as "partner", and statisticsColumns names its fields exactly as the statement aliases
 * its keys and sums, so the two must change together.
 */
#include "services/reports/BillStatistics.h"

#include "core/Error.h"
#include "services/reports/ReportSql.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

// The bill type is spliced into the SQL as a quoted literal rather than bound. qty and money serve
// both as the sum aliases and as the field names and captions of the last two columns.
struct Names
{
    QString billType; // 'RK' / 'CK'
    QString qty;
    QString money;
};

// Unlike statisticsKeys, this does not reject an unknown grouping: it returns the product columns
// alone.
QList<GridColumn> statisticsColumns(const Names& n, const QString& grouping)
{
    // Field and caption are both the name, so each column finds the result column that the
    // statement aliased with the same text; the width defaults to 100.
    auto text = [](const QString& name, int width = 100) {
        GridColumn c;
        c.field = name;
        c.caption = name;
        c.width = width;
        return c;
    };
    QList<GridColumn> c;
    if (grouping == QLatin1String("partner"))
        c << text(QStringLiteral("单位编码")) << text(QStringLiteral("单位名称"), 140);
    else if (grouping == QLatin1String("employee"))
        c << text(QStringLiteral("经手人"), 70);
    // The product columns follow statisticsKeys in both order and name, colour before brand, and
    // the name column takes a different caption only for the partner grouping.
    c << text(QStringLiteral("商品编码"))
      << text(grouping == QLatin1String("partner") ? QStringLiteral("货品名称") : QStringLiteral("商品名称"), 140)
      << text(QStringLiteral("规格型号")) << text(QStringLiteral("单位"), 60) << text(QStringLiteral("颜色"), 70)
      << text(QStringLiteral("品牌"), 80) << text(QStringLiteral("条形码"));
    // Both sums are totalled in the footer.
    GridColumn q = text(n.qty);
    q.kind = K::Quantity;
    q.footerSum = true;
    GridColumn m = text(n.money);
    m.kind = K::Money;
    m.footerSum = true;
    c << q << m;
    return c;
}

// The grouped texts of a grouping, as (expression, column name).
QList<std::pair<QString, QString>> statisticsKeys(const QString& grouping)
{
    QList<std::pair<QString, QString>> keys;
    if (grouping == QLatin1String("partner"))
        keys << std::pair{QStringLiteral("a.CUSCODE"), QStringLiteral("单位编码")}
             << std::pair{QStringLiteral("a.CUSNAME"), QStringLiteral("单位名称")};
    else if (grouping == QLatin1String("employee"))
        keys << std::pair{QStringLiteral("a.BILLMAN"), QStringLiteral("经手人")};
    else if (grouping != QLatin1String("product"))
        throw Error(QStringLiteral("统计类型无效：") + grouping, Error::Kind::Invalid);
    // With the seven product texts, the partner grouping has nine keys, the employee grouping
    // eight and the product grouping seven.
    keys << std::pair{QStringLiteral("b.SPCODE"), QStringLiteral("商品编码")}
         << std::pair{QStringLiteral("b.SPNAME"),
                      grouping == QLatin1String("partner") ? QStringLiteral("货品名称") : QStringLiteral("商品名称")}
         << std::pair{QStringLiteral("b.SPKG"), QStringLiteral("规格型号")}
         << std::pair{QStringLiteral("b.SPDW"), QStringLiteral("单位")}
         << std::pair{QStringLiteral("b.SPCOLOR"), QStringLiteral("颜色")}
         << std::pair{QStringLiteral("b.SPPINPAI"), QStringLiteral("品牌")}
         << std::pair{QStringLiteral("b.SPSN"), QStringLiteral("条形码")};
    return keys;
}

// " FROM … WHERE …" of the lines a statistics report groups.
ListStatement statisticsLines(const Names& n, const QList<ReportFilterSpec>& filters, const ReportFilter& filter)
{
    ListStatement s;
    s.sql = QStringLiteral(" FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE JOIN ZLSPINFO c ON "
                           "c.SPCODE = b.SPCODE WHERE a.BILLTYPE = '%1' AND a.DDATE BETWEEN ? AND ?")
                .arg(n.billType);
    // The two dates bind the BETWEEN placeholders first, and the state and filter conditions are
    // appended after them in that order.
    ReportSql::addRange(filter, s.params);
    ReportSql::addState(QStringLiteral("a.ISSH"), filter.state, s);
    ReportSql::addFilters(filters, filter, s);
    return s;
}

// The grouped select; with `widths`, each text is cast to its width in a derived table first, so that
// the grouping sorts the values' lengths instead of the declared ones.
ListStatement statisticsStatement(const Names& n, const QList<ReportFilterSpec>& filters, const ReportFilter& filter,
                                  const TextWidths* widths = nullptr)
{
    // An invalid grouping throws here, before any SQL is built.
    const QList<std::pair<QString, QString>> keys = statisticsKeys(filter.grouping);
    ListStatement s = statisticsLines(n, filters, filter);
    QStringList head, group;
    if (!widths) {
        for (const auto& [expression, name] : keys) {
            head << QStringLiteral("%1 AS \"%2\"").arg(expression, name);
            group << expression;
        }
        // For the employee grouping of stock-in this reads SELECT a.BILLMAN AS "经手人", b.SPCODE AS
        // "商品编码", …, SUM(b.SPQTY) AS "入库数量", SUM(b.SPMONEY) AS "入库金额" FROM … GROUP BY a.BILLMAN,
        // b.SPCODE, ….
        s.sql = QStringLiteral("SELECT %1, SUM(b.SPQTY) AS \"%2\", SUM(b.SPMONEY) AS \"%3\"%4 GROUP BY %5")
                    .arg(head.join(QStringLiteral(", ")), n.qty, n.money, s.sql, group.join(QStringLiteral(", ")));
        return s;
    }
    QStringList inner;
    for (int i = 0; i < keys.size(); ++i) {
        // Key i becomes column Ki of the derived table and is narrowed with the i-th width, so the
        // widths must list the texts in statisticsKeys order; for the employee grouping, K0 is
        // a.BILLMAN and K1 to K7 are the product texts.
        inner << QStringLiteral("%1 AS K%2").arg(ReportSql::narrowText(keys.at(i).first, *widths, i)).arg(i);
        head << QStringLiteral("T.K%1 AS \"%2\"").arg(i).arg(keys.at(i).second);
        group << QStringLiteral("T.K%1").arg(i);
    }
    // The count passed is the derived select's column count, the keys plus Q and M: 11 for the
    // partner grouping.
    const QString lines = ReportSql::ownRecord(
        QStringLiteral("SELECT %1, b.SPQTY AS Q, b.SPMONEY AS M%2").arg(inner.join(QStringLiteral(", ")), s.sql),
        int(inner.size()) + 2);
    s.sql = QStringLiteral("SELECT %1, SUM(T.Q) AS \"%2\", SUM(T.M) AS \"%3\" FROM (%4) T GROUP BY %5")
                .arg(head.join(QStringLiteral(", ")), n.qty, n.money, lines, group.join(QStringLiteral(", ")));
    return s;
}

ReportDefinition statistics(const Names& n, bool stockIn)
{
    ReportDefinition r;
    // hasState pairs with the addState condition on a.ISSH in statisticsLines.
    r.hasState = true;
    r.redUnaudited = false; // the rows carry no audit state
    r.groupings = {{QStringLiteral("partner"), QStringLiteral("按往来单位统计")},
                   {QStringLiteral("employee"), QStringLiteral("按经手人统计")},
                   {QStringLiteral("product"), QStringLiteral("按商品统计")}};
    ReportFilterSpec partner = ReportSql::partnerFilter(QStringLiteral("a.CUSNAME"));
    partner.caption = stockIn ? QStringLiteral("对方单位") : QStringLiteral("单位名称");
    ReportFilterSpec man = ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"));
    man.caption = QStringLiteral("经  手 人");
    man.captionTable.clear();
    // The filter list must be complete before the lambdas below copy it by value; a filter added
    // afterwards would not reach their statements.
    r.filters << partner << man;
    r.filters += ReportSql::productFilters(QStringLiteral("b."), true);
    r.filters << ReportSql::classFilter() << ReportSql::warehouseFilter(QStringLiteral("a.CKNAME"));
    // The columns, statement, widths and narrowed lambdas each default an empty grouping to
    // "partner" on their own, so a change to that default has to be made in all four.
    r.columns = [n](const ReportFilter& filter) {
        return statisticsColumns(n, filter.grouping.isEmpty() ? QStringLiteral("partner") : filter.grouping);
    };
    r.statement = [n, filters = r.filters](const ReportFilter& filter) {
        ReportFilter f = filter;
        if (f.grouping.isEmpty())
            f.grouping = QStringLiteral("partner");
        return statisticsStatement(n, filters, f);
    };
    r.textWidths = [n, filters = r.filters](const ReportFilter& filter) {
        ReportFilter f = filter;
        if (f.grouping.isEmpty())
            f.grouping = QStringLiteral("partner");
        QStringList texts;
        for (const auto& key : statisticsKeys(f.grouping))
            texts << key.first;
        ListStatement s = ReportSql::textWidths(texts, statisticsLines(n, filters, f));
        // The sums go into the width query's select list just before its first " FROM ", so one
        // pass over the lines also returns the quantity and money totals.
        s.sql.insert(s.sql.indexOf(QLatin1String(" FROM ")),
                     QStringLiteral(", SUM(b.SPQTY) AS \"%1\", SUM(b.SPMONEY) AS \"%2\"").arg(n.qty, n.money));
        return s;
    };
    r.narrowed = [n, filters = r.filters](const ReportFilter& filter, const TextWidths& widths) {
        ReportFilter f = filter;
        if (f.grouping.isEmpty())
            f.grouping = QStringLiteral("partner");
        return statisticsStatement(n, filters, f, &widths);
    };
    // The footer is derived from the grouped statement, so it sees the same lines, grouping
    // default and conditions.
    r.totals = [n, statement = r.statement](const ReportFilter& filter) {
        return ReportSql::ungrouped(statement(filter), QStringLiteral("SUM(b.SPQTY) AS \"%1\", SUM(b.SPMONEY) AS \"%2\"")
                                                           .arg(n.qty, n.money));
    };
    return r;
}

} // namespace

ReportDefinition BillStatistics::stockIn()
{
    // Stock-in sums the bills of type RK, and its partner filter takes the stock-in caption.
    ReportDefinition r =
        statistics({QStringLiteral("RK"), QStringLiteral("入库数量"), QStringLiteral("入库金额")}, true);
    r.name = QStringLiteral("in-stats");
    r.formName = QStringLiteral("TfrmCKCount");
    r.caption = QStringLiteral("入库单统计表");
    r.moduleName = QStringLiteral("mmCKCount");
    r.errorText = QStringLiteral("生成入库单统计报表出错,请重试：");
    r.errorAsWarning = true;
    return r;
}

ReportDefinition BillStatistics::stockOut()
{
    ReportDefinition r =
        statistics({QStringLiteral("CK"), QStringLiteral("出库数量"), QStringLiteral("出库金额")}, false);
    r.name = QStringLiteral("out-stats");
    r.formName = QStringLiteral("TfrmXSCount");
    r.caption = QStringLiteral("出库单统计报表");
    r.moduleName = QStringLiteral("mmXSCount");
    r.errorText = QStringLiteral("生成出库单统计报表出错,请重试：");
    r.errorAsWarning = true;
    return r;
}

} // namespace qv

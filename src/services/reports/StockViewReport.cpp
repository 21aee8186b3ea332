/*
 * Defines two stock reports over STOCKINFO joined with ZLSPINFO on SPCODE: the stock view and the
 * list of stock outside a product's limits. The stock view's select follows the filter's
 * stock-only options, and its decorator withStockValue appends an SPMONEY column that stockValue
 * computes for each row. Its footer is normally one SQL sum that rebuilds the same rounding inside
 * the engine. When the engine rejects that select, ReportRunner::totals reads quantity and cost
 * through decoratedTotals and sums the decorated rows in C++. Both reports sort by warehouse name,
 * then product code.
 */
#include "services/reports/StockViewReport.h"

#include "core/Error.h"
#include "services/query/InList.h"
#include "services/query/LikePattern.h"
#include "services/reports/ReportSql.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

using reportcolumns::col;

// One name list, shared by every output row, is built per batch and SPMONEY is appended after the
// original values. The positions of SPQTY and SPPRICE are read from the first row, so all rows of
// the batch must share its layout. An empty batch is returned as it is.
db::Rows withStockValue(db::Rows rows)
{
    if (rows.isEmpty())
        return rows;
    auto names = std::make_shared<QStringList>(rows.first().names());
    names->append(QStringLiteral("SPMONEY"));
    const int qty = rows.first().indexOf(QStringLiteral("SPQTY"));
    const int price = rows.first().indexOf(QStringLiteral("SPPRICE"));
    db::Rows out;
    out.reserve(rows.size());
    for (const db::Row& row : rows) {
        QList<db::Value> values = row.values();
        const std::optional<Decimal> value = StockViewReport::stockValue(row.at(qty), row.at(price));
        values.append(value ? db::Value(*value) : db::Value());
        out.append(db::Row(names, std::move(values)));
    }
    return out;
}

} // namespace

std::optional<Decimal> StockViewReport::stockValue(const db::Value& qty, const db::Value& price)
{
    // A missing quantity or cost gives an empty value rather than zero, so the footer sums skip
    // that row.
    if (qty.isNull() || price.isNull())
        return std::nullopt;
    try {
        return qty.toDecimal().mul(price.toDecimal(), Decimal::Rounding::HalfEven);
    } catch (const Error& e) {
        // A value beyond the range of amounts stays empty, like a record without a cost, instead of
        // failing the whole stock view.
        if (e.kind() != Error::Kind::Overflow)
            throw;
        return std::nullopt;
    }
}

QList<StockSearchField> StockViewReport::searchFields()
{
    // The first text of each entry is a column the stock select may compare; a.IMCODE is the only
    // entry with an empty third text.
    return {{QStringLiteral("b.SPCODE"), QStringLiteral("商品编码"), QStringLiteral("SPCODE")},
            {QStringLiteral("b.SPNAME"), QStringLiteral("商品名称"), QStringLiteral("SPNAME")},
            {QStringLiteral("b.SPKG"), QStringLiteral("规格型号"), QStringLiteral("SPKG")},
            {QStringLiteral("b.SPDW"), QStringLiteral("单位"), QStringLiteral("SPDW")},
            {QStringLiteral("b.SPPINPAI"), QStringLiteral("品牌名称"), QStringLiteral("SPPINPAI")},
            {QStringLiteral("b.SPCOLOR"), QStringLiteral("颜色"), QStringLiteral("SPCOLOR")},
            {QStringLiteral("b.SPSN"), QStringLiteral("条形码"), QStringLiteral("SPSN")},
            {QStringLiteral("a.SPNOTE"), QStringLiteral("备注说明"), QStringLiteral("SPNOTE")},
            {QStringLiteral("a.IMCODE"), QStringLiteral("拼音简码"), QString()}};
}

ReportDefinition StockViewReport::stock()
{
    ReportDefinition r;
    r.name = QStringLiteral("stock");
    r.formName = QStringLiteral("TfrmViewStock");
    r.caption = QStringLiteral("库存查看");
    r.moduleName = QStringLiteral("mmViewStock");
    r.printKind = QStringLiteral("btViewStock");
    r.errorText = QStringLiteral("异常信息：");
    r.errorAsWarning = true;
    r.redUnaudited = false;
    r.dated = false;
    r.stockOptions = true;
    r.captionTable = QStringLiteral("ZLSPINFO");
    r.filters << ReportSql::warehouseFilter(QStringLiteral("b.CKNAME"));
    // SPMONEY is not in the select: withStockValue adds it. SPQTY and SPMONEY are the two footer
    // columns.
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{
            col("IMCODE", "拼音简码"),
            col("CKNAME", "仓库名称"),
            col("SPCOLOR", "商品颜色", K::Text, false, 70),
            col("SPPINPAI", "品牌名称", K::Text, false, 80),
            col("SPLOW", "库存下限", K::Quantity),
            col("SPHI", "库存上限", K::Quantity),
            col("SPSN", "条形码"),
            col("SPCODE", "商品编码"),
            col("SPNAME", "商品名称", K::Text, false, 140),
            col("SPKG", "规格型号"),
            col("SPDW", "计量单位", K::Text, false, 60),
            col("SPQTY", "库存数量", K::Quantity, true),
            col("SPPRICE", "平均成本", K::Price),
            col("SPMONEY", "库存金额", K::Money, true),
            GridColumn::flag("SPSTATE", QStringLiteral("使用状态"), QStringLiteral("启用"), QStringLiteral("停用"), 70),
            col("SPNOTE", "备注说明"),
        };
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        ListStatement s;
        s.sql = QStringLiteral("SELECT a.SPNOTE, a.SPSTATE, a.IMCODE, b.CKNAME, b.SPCOLOR, b.SPPINPAI, a.SPLOW, "
                               "a.SPHI, b.SPSN, b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPQTY, b.SPPRICE "
                               "FROM STOCKINFO b JOIN ZLSPINFO a ON a.SPCODE = b.SPCODE WHERE 1 = 1");
        // A null quantity counts as 0 and is hidden too.
        if (filter.hideZero)
            s.sql += QStringLiteral(" AND COALESCE(b.SPQTY, 0) <> 0");
        if (!filter.classIds.isEmpty())
            s.sql += QStringLiteral(" AND ") + InList::condition(QStringLiteral("a.CLASSID"), filter.classIds, s.params);
        if (!filter.searchColumn.isEmpty()) {
            // searchColumn goes into the SQL text, so it must match one of the search fields'
            // columns, ignoring case; anything else is refused before any SQL is built.
            bool known = false;
            for (const StockSearchField& f : searchFields())
                known = known || f.column.compare(filter.searchColumn, Qt::CaseInsensitive) == 0;
            if (!known)
                throw Error(QStringLiteral("查询字段无效：") + filter.searchColumn, Error::Kind::Invalid);
            const QString text = filter.searchText.trimmed();
            if (!text.isEmpty()) {
                // Without 精确查询 the text is a pattern: "%" and "_" typed by the user keep their meaning.
                if (filter.exactSearch) {
                    s.sql += QStringLiteral(" AND %1 = ").arg(filter.searchColumn) + LikePattern::kParameter;
                    s.params << LikePattern::checked(text);
                } else {
                    // " red " is trimmed and passed as %red% after LikePattern::checked.
                    s.sql += QStringLiteral(" AND %1 LIKE ").arg(filter.searchColumn) + LikePattern::kParameter;
                    s.params << QStringLiteral("%") + LikePattern::checked(text) + QStringLiteral("%");
                }
            }
        }
        // The params come in the order class ids, search text, then filter pairs, the same order
        // as their markers in the text.
        ReportSql::addFilters(filters, filter, s);
        if (filter.onlyInUse)
            s.sql += QStringLiteral(" AND a.SPSTATE = TRUE");
        return s;
    };
    // A fixed order keeps the pages stable, so that the page-wide corrections act on the rows shown.
    r.orderBy = QStringLiteral(" ORDER BY b.CKNAME, b.SPCODE");
    r.decorate = withStockValue;
    // The footer as one SQL sum: each stock value is the exact product of quantity and cost (scale 8)
    // rounded half to even to 4 places as the rows show it. The engine refuses a product or sum beyond
    // its 64-bit exact range; the footer is then computed over the two figures in C++ (decoratedTotals).
    r.totals = [statement = r.statement](const ReportFilter& filter) {
        const ListStatement rows = statement(filter);
        // Keeps the statement's FROM and WHERE with its params; the ORDER BY is added only by the
        // runner, so it is not in this text.
        const qsizetype from = rows.sql.indexOf(QLatin1String(" FROM "));
        const QString product = QStringLiteral("(b.SPQTY * b.SPPRICE)");
        const QString cut = QStringLiteral("CAST(TRUNC(%1, 4) AS NUMERIC(18,4))").arg(product);
        const QString rest = QStringLiteral("ABS(%1 - TRUNC(%1, 4))").arg(product);
        const QString unit = QStringLiteral("CAST(0.0001 * SIGN(%1) AS NUMERIC(18,4))").arg(product);
        const QString odd = QStringLiteral("MOD(CAST(ABS(%1 - TRUNC(%1, 3)) * 10000 AS INTEGER), 2) = 1").arg(cut);
        const QString value = QStringLiteral("CASE WHEN %2 > 0.00005 OR (%2 = 0.00005 AND %4) THEN %1 + %3 ELSE %1 END")
                                  .arg(cut, rest, unit, odd);
        // The aliases SPQTY and SPMONEY match the footer columns, so the runner reads both
        // straight from this row.
        return ListStatement{QStringLiteral("SELECT SUM(b.SPQTY) AS SPQTY, SUM(%1) AS SPMONEY").arg(value) + rows.sql.mid(from),
                             rows.params};
    };
    r.decoratedTotals = [statement = r.statement](const ReportFilter& filter) {
        const ListStatement rows = statement(filter);
        const qsizetype from = rows.sql.indexOf(QLatin1String(" FROM "));
        // Only the two figures, under the same conditions; the runner decorates these rows, which
        // adds SPMONEY for the C++ sum.
        return ListStatement{QStringLiteral("SELECT b.SPQTY, b.SPPRICE") + rows.sql.mid(from), rows.params};
    };
    return r;
}

ReportDefinition StockViewReport::warnings()
{
    ReportDefinition r;
    r.name = QStringLiteral("stock-warnings");
    r.formName = QStringLiteral("TfrmShowStockWarning");
    r.caption = QStringLiteral("库存警报簿");
    r.moduleName = QStringLiteral("mmViewStock");
    r.redUnaudited = false;
    r.dated = false;
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{col("CKNAME", "仓库名称"),
                                 col("SPCODE", "商品编码"),
                                 col("SPNAME", "商品名称", K::Text, false, 140),
                                 col("SPKG", "规格型号"),
                                 col("SPDW", "计量单位", K::Text, false, 60),
                                 col("SPCOLOR", "颜色", K::Text, false, 70),
                                 col("SPPINPAI", "品牌", K::Text, false, 80),
                                 col("SPSN", "条形码"),
                                 col("SPLOW", "库存下限", K::Quantity),
                                 col("SPHI", "库存上限", K::Quantity),
                                 col("SPQTY", "库存数量", K::Quantity)};
    };
    // Takes no filter values. With SPLOW 10 a quantity of 4 warns; with SPLOW 0 or null only the
    // upper limit is checked, and a null quantity counts as 0.
    r.statement = [](const ReportFilter&) {
        // Limits belong to the product and are compared with each warehouse's quantity; a limit of 0 or
        // none is no limit, and disabled products never warn.
        return ListStatement{
            QStringLiteral("SELECT b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN, a.SPLOW, "
                           "a.SPHI, b.CKNAME, b.SPQTY FROM ZLSPINFO a JOIN STOCKINFO b ON a.SPCODE = b.SPCODE "
                           "WHERE a.SPSTATE = TRUE AND (((COALESCE(b.SPQTY, 0) < COALESCE(a.SPLOW, 0)) AND "
                           "(COALESCE(a.SPLOW, 0) <> 0)) OR ((COALESCE(b.SPQTY, 0) > COALESCE(a.SPHI, 0)) AND "
                           "(COALESCE(a.SPHI, 0) <> 0)))"),
            {}};
    };
    // Sorted like the stock view: warehouse name, then product code.
    r.orderBy = QStringLiteral(" ORDER BY b.CKNAME, b.SPCODE");
    return r;
}

} // namespace qv

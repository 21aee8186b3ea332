#include "services/reports/MovementReports.h"

#include "services/reports/ReportSql.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

const char* const kMeasures[] = {"CKJHQTY",   "CKJHMONEY",   "SXCHQTY",    "SXCHMONEY",   "KCPDQTY",
                                 "CKDBINQTY", "CKDBINMONEY", "CKDBOUTQTY", "CKDBOUTMONEY"};

// One grouped branch of the summary: the audited lines of a header table within the range, per product
// and warehouse, giving `qty` (and `money`) and 0 for every other measure.
QString summaryBranch(const QString& header, const QString& lines, const QString& typeCondition,
                      const QString& warehouse, const QString& qty, const QString& money)
{
    QStringList measures;
    for (const char* m : kMeasures) {
        const QString name = QString::fromLatin1(m);
        if (name == qty)
            measures << QStringLiteral("COALESCE(SUM(l.SPQTY), 0) AS %1").arg(name);
        else if (name == money)
            measures << QStringLiteral("COALESCE(SUM(l.SPMONEY), 0) AS %1").arg(name);
        else
            measures << QStringLiteral("CAST(0 AS NUMERIC(18,4)) AS %1").arg(name);
    }
    return QStringLiteral("SELECT l.SPCODE, l.SPNAME, l.SPKG, l.SPDW, l.SPCOLOR, l.SPPINPAI, l.SPSN, "
                          "h.%1 AS CKNAME, %2 FROM %3 h JOIN %4 l ON l.BILLCODE = h.BILLCODE "
                          "WHERE h.ISSH = TRUE%5 AND h.DDATE BETWEEN ? AND ? "
                          "GROUP BY l.SPCODE, l.SPNAME, l.SPKG, l.SPDW, l.SPCOLOR, l.SPPINPAI, l.SPSN, h.%1")
        .arg(warehouse, measures.join(QStringLiteral(", ")), header, lines, typeCondition);
}

struct SummaryBranch
{
    QString header, lines, typeCondition, warehouse, qty, money;
};

QList<SummaryBranch> summaryBranches()
{
    return {
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND h.BILLTYPE = 'RK'"),
         QStringLiteral("CKNAME"), QStringLiteral("CKJHQTY"), QStringLiteral("CKJHMONEY")},
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND h.BILLTYPE = 'CK'"),
         QStringLiteral("CKNAME"), QStringLiteral("SXCHQTY"), QStringLiteral("SXCHMONEY")},
        {QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("INCK"),
         QStringLiteral("CKDBINQTY"), QStringLiteral("CKDBINMONEY")},
        {QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("OUTCK"),
         QStringLiteral("CKDBOUTQTY"), QStringLiteral("CKDBOUTMONEY")},
        {QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"), QString(), QStringLiteral("CKNAME"),
         QStringLiteral("KCPDQTY"), QString()},
    };
}

// The summary's filters compare the union's columns (T.); within one branch they compare the line's
// columns and the header's warehouse.
QList<ReportFilterSpec> branchFilters(QList<ReportFilterSpec> filters, const QString& warehouse)
{
    for (ReportFilterSpec& f : filters)
        f.column = f.column == QLatin1String("T.CKNAME") ? QStringLiteral("h.") + warehouse
                                                          : QStringLiteral("l.") + f.column.mid(2);
    return filters;
}

// The summary's footer without grouping anything twice: each measure is the plain sum of its branch's
// lines that have a stock row (the rows' inner join with STOCKINFO), and the current stock is counted once
// per warehouse and product of the result.
ListStatement summaryTotals(const QList<ReportFilterSpec>& filters, const ReportFilter& filter)
{
    ListStatement s;
    QStringList parts, pairs, counts;
    db::Params partParams; // the branch sums come after the current stock's select in the text
    QHash<QString, QString> measure; // measure -> its expression over the branch sums
    int i = 0;
    for (const SummaryBranch& b : summaryBranches()) {
        const QString r = QStringLiteral("R%1").arg(++i);
        ListStatement part;
        // The stock-count lines carry no amount.
        const QString money = b.money.isEmpty() ? QStringLiteral("CAST(NULL AS NUMERIC(18,4))") : QStringLiteral("SUM(l.SPMONEY)");
        part.sql = QStringLiteral("SELECT COUNT(*) AS N, SUM(l.SPQTY) AS Q, %5 AS M FROM %1 h JOIN %2 l "
                                  "ON l.BILLCODE = h.BILLCODE WHERE h.ISSH = TRUE%3 AND h.DDATE BETWEEN ? AND ? "
                                  "AND EXISTS (SELECT 1 FROM STOCKINFO S WHERE S.CKNAME = h.%4 AND S.SPCODE = l.SPCODE)")
                       .arg(b.header, b.lines, b.typeCondition, b.warehouse, money);
        ReportSql::addRange(filter, part.params);
        ReportSql::addFilters(branchFilters(filters, b.warehouse), filter, part);
        parts << QStringLiteral("(%1) %2").arg(part.sql, r);
        partParams += part.params;
        counts << r + QStringLiteral(".N");
        measure.insert(b.qty, QStringLiteral("COALESCE(%1.Q, 0)").arg(r));
        if (!b.money.isEmpty())
            measure.insert(b.money, QStringLiteral("COALESCE(%1.M, 0)").arg(r));
    }
    // The warehouse and product pairs of the result, for the current stock.
    i = 0;
    for (const SummaryBranch& b : summaryBranches()) {
        ListStatement pair;
        pair.sql = QStringLiteral("SELECT h.%1 AS CKNAME, l.SPCODE FROM %2 h JOIN %3 l ON l.BILLCODE = h.BILLCODE "
                                  "WHERE h.ISSH = TRUE%4 AND h.DDATE BETWEEN ? AND ?")
                       .arg(b.warehouse, b.header, b.lines, b.typeCondition);
        ReportSql::addRange(filter, pair.params);
        ReportSql::addFilters(branchFilters(filters, b.warehouse), filter, pair);
        pairs << pair.sql;
        s.params += pair.params;
    }
    for (const char* m : kMeasures)
        if (!measure.contains(QString::fromLatin1(m)))
            measure.insert(QString::fromLatin1(m), QStringLiteral("0"));
    auto m = [&](const char* name) { return measure.value(QString::fromLatin1(name)); };
    const QString rk = QStringLiteral("%1 + %2 + %3").arg(m("CKJHQTY"), m("CKDBINQTY"), m("KCPDQTY"));
    const QString ck = QStringLiteral("%1 + %2").arg(m("SXCHQTY"), m("CKDBOUTQTY"));
    QStringList columns;
    for (const char* name : kMeasures)
        columns << QStringLiteral("%1 AS %2").arg(m(name), QString::fromLatin1(name));
    columns << QStringLiteral("%1 AS RKQTY").arg(rk)
            << QStringLiteral("%1 + %2 AS RKMONEY").arg(m("CKJHMONEY"), m("CKDBINMONEY"))
            << QStringLiteral("%1 AS CKQTY").arg(ck)
            << QStringLiteral("%1 + %2 AS CKMONEY").arg(m("SXCHMONEY"), m("CKDBOUTMONEY"))
            << QStringLiteral("(%1) - (%2) AS THISQTY").arg(rk, ck)
            << QStringLiteral("(SELECT SUM(S.SPQTY) FROM (SELECT P.CKNAME, P.SPCODE FROM (%1) P GROUP BY P.CKNAME, "
                              "P.SPCODE) G JOIN STOCKINFO S ON S.CKNAME = G.CKNAME AND S.SPCODE = G.SPCODE) AS NOWQTY")
                   .arg(pairs.join(QStringLiteral(" UNION ALL ")));
    // No row of the result: no figure at all, as a sum over no rows gives.
    QStringList guarded;
    for (const QString& c : columns) {
        const qsizetype as = c.lastIndexOf(QLatin1String(" AS "));
        guarded << QStringLiteral("CASE WHEN %1 = 0 THEN NULL ELSE %2 END%3")
                       .arg(counts.join(QStringLiteral(" + ")), c.left(as), c.mid(as));
    }
    s.sql = QStringLiteral("SELECT %1 FROM %2").arg(guarded.join(QStringLiteral(", ")), parts.join(QStringLiteral(", ")));
    s.params += partParams;
    return s;
}

QList<GridColumn> summaryColumns()
{
    QList<GridColumn> c{
        ReportSql::column("SPCODE", QStringLiteral("商品编码")),
        ReportSql::column("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
        ReportSql::column("SPKG", QStringLiteral("规格型号")),
        ReportSql::column("SPDW", QStringLiteral("单位"), K::Text, false, 60),
        ReportSql::column("SPCOLOR", QStringLiteral("颜色"), K::Text, false, 70),
        ReportSql::column("SPPINPAI", QStringLiteral("品牌"), K::Text, false, 80),
        ReportSql::column("SPSN", QStringLiteral("条形码")),
        ReportSql::column("CKNAME", QStringLiteral("仓库名称")),
        ReportSql::column("CKJHQTY", QStringLiteral("入库总数量"), K::Quantity, true),
        ReportSql::column("CKJHMONEY", QStringLiteral("入库总金额"), K::Money, true),
        ReportSql::column("SXCHQTY", QStringLiteral("出库总数量"), K::Quantity, true),
        ReportSql::column("SXCHMONEY", QStringLiteral("出库总金额"), K::Money, true),
        ReportSql::column("KCPDQTY", QStringLiteral("盘点损溢总数量"), K::Quantity, true),
        ReportSql::column("CKDBINQTY", QStringLiteral("调货入库总数量"), K::Quantity, true),
        ReportSql::column("CKDBINMONEY", QStringLiteral("调货入库总金额"), K::Money, true),
        ReportSql::column("CKDBOUTQTY", QStringLiteral("调货出库总数量"), K::Quantity, true),
        ReportSql::column("CKDBOUTMONEY", QStringLiteral("调货出库总金额"), K::Money, true),
        // The combined columns keep the plain number format.
        ReportSql::column("RKQTY", QStringLiteral("本期入库总数量"), K::Integer, true),
        ReportSql::column("RKMONEY", QStringLiteral("本期入库总金额"), K::Integer, true),
        ReportSql::column("CKQTY", QStringLiteral("本期出库总数量"), K::Integer, true),
        ReportSql::column("CKMONEY", QStringLiteral("本期出库总金额"), K::Integer, true),
        ReportSql::column("THISQTY", QStringLiteral("本期结余总数量"), K::Quantity, true),
        ReportSql::column("NOWQTY", QStringLiteral("现有库存数量"), K::Quantity, true),
    };
    // The current stock of a warehouse and product shows on the row of each variant of its texts.
    c.last().sumOncePer = QStringList{QStringLiteral("CKNAME"), QStringLiteral("SPCODE")};
    const QString blue = QStringLiteral("#0000ff"), green = QStringLiteral("#008040"), red = QStringLiteral("#ff0000");
    for (GridColumn& col : c) {
        if (col.field.startsWith(QLatin1String("RK")))
            col.titleColor = blue;
        else if (col.field == QLatin1String("CKQTY") || col.field == QLatin1String("CKMONEY"))
            col.titleColor = green;
        else if (col.field == QLatin1String("THISQTY") || col.field == QLatin1String("NOWQTY"))
            col.titleColor = red;
    }
    return c;
}

// One branch of the ledgers: the lines of a header table within the range with their signed quantity.
QString ledgerBranch(const QString& header, const QString& lines, const QString& typeCondition,
                     const QString& warehouse, const QString& typeText, bool out, bool withPartner)
{
    const QString qty = out ? QStringLiteral("0 - COALESCE(b.SPQTY, 0)") : QStringLiteral("b.SPQTY");
    if (!withPartner)
        return QStringLiteral(
                   "SELECT a.%1 AS CKNAME, a.BILLCODE, a.DDATE, a.BILLMAN, CAST('%2' AS VARCHAR(20)) AS STYPE, "
                   "a.ISSH, %3 AS SPQTY, b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN, b.SH "
                   "FROM %4 a JOIN %5 b ON b.BILLCODE = a.BILLCODE WHERE a.DDATE BETWEEN ? AND ?%6")
            .arg(warehouse, typeText, qty, header, lines, typeCondition);
    const QString money = out ? QStringLiteral("0 - COALESCE(b.SPMONEY, 0)") : QStringLiteral("b.SPMONEY");
    return QStringLiteral(
               "SELECT a.CKNAME, a.BILLCODE, a.CUSCODE, a.CUSNAME, a.DBILLCODE, a.MYBILLCODE, a.DDATE, a.BILLMAN, "
               "CAST('%1' AS VARCHAR(20)) AS STYPE, a.ISSH, a.SHMAN, %2 AS SPQTY, b.SPCODE, b.SPNAME, b.SPPRICE, "
               "b.JK, b.JKPRICE, %3 AS SPMONEY, b.SPNOTE, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN, b.SH "
               "FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE WHERE a.DDATE BETWEEN ? AND ?%4")
        .arg(typeText, qty, money, typeCondition);
}

// The ledgers: every branch with its own date range, then the filters and the audit state on the union.
ListStatement ledgerStatement(const QStringList& branches, const QList<ReportFilterSpec>& filters,
                              const ReportFilter& filter)
{
    ListStatement s;
    for (int i = 0; i < branches.size(); ++i)
        ReportSql::addRange(filter, s.params);
    s.sql = QStringLiteral("SELECT * FROM (%1) SPINOUT WHERE 1 = 1").arg(branches.join(QStringLiteral(" UNION ALL ")));
    ReportSql::addFilters(filters, filter, s);
    ReportSql::addState(QStringLiteral("SPINOUT.ISSH"), filter.state, s);
    return s;
}

QList<ReportFilterSpec> movementFilters(bool summary)
{
    const QString p = summary ? QStringLiteral("T.") : QStringLiteral("SPINOUT.");
    QList<ReportFilterSpec> f = ReportSql::productFilters(p);
    if (summary)
        f[4].trimmed = false; // the summary compares the colour as the box shows it
    f << ReportSql::warehouseFilter(p + QStringLiteral("CKNAME"), ReportField::Warehouse, QStringLiteral("btnCK"),
                                    QStringLiteral("cbbCK"), QStringLiteral("仓库选择"));
    return f;
}

} // namespace

ReportDefinition MovementReports::summary()
{
    ReportDefinition r;
    r.name = QStringLiteral("inout-sum");
    r.formName = QStringLiteral("TfrmInOutSum");
    r.caption = QStringLiteral("进出存汇总");
    r.moduleName = QStringLiteral("mmJXCSUM"); // its menu item: rights hang below it
    r.errorText = QStringLiteral("生成商品进出存汇总表出错,请重试：");
    r.errorAsWarning = true;
    r.note = QStringLiteral("未审核单据不在汇总范围");
    r.redUnaudited = false;
    r.captionTable = QStringLiteral("ZLSPINFO");
    r.filters = movementFilters(true);
    r.columns = [](const ReportFilter&) { return summaryColumns(); };
    r.totals = [filters = r.filters](const ReportFilter& filter) { return summaryTotals(filters, filter); };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        QStringList branches{
            summaryBranch(QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND h.BILLTYPE = 'RK'"),
                          QStringLiteral("CKNAME"), QStringLiteral("CKJHQTY"), QStringLiteral("CKJHMONEY")),
            summaryBranch(QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND h.BILLTYPE = 'CK'"),
                          QStringLiteral("CKNAME"), QStringLiteral("SXCHQTY"), QStringLiteral("SXCHMONEY")),
            summaryBranch(QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("INCK"),
                          QStringLiteral("CKDBINQTY"), QStringLiteral("CKDBINMONEY")),
            summaryBranch(QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("OUTCK"),
                          QStringLiteral("CKDBOUTQTY"), QStringLiteral("CKDBOUTMONEY")),
            summaryBranch(QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"), QString(), QStringLiteral("CKNAME"),
                          QStringLiteral("KCPDQTY"), QString()),
        };
        ListStatement s;
        for (int i = 0; i < branches.size(); ++i)
            ReportSql::addRange(filter, s.params);
        s.sql = QStringLiteral(
                    "SELECT T.SPCODE, T.SPNAME, T.SPKG, T.SPDW, T.SPCOLOR, T.SPPINPAI, T.SPSN, T.CKNAME, "
                    "SUM(T.CKJHQTY) AS CKJHQTY, SUM(T.CKJHMONEY) AS CKJHMONEY, SUM(T.SXCHQTY) AS SXCHQTY, "
                    "SUM(T.SXCHMONEY) AS SXCHMONEY, SUM(T.KCPDQTY) AS KCPDQTY, SUM(T.CKDBINQTY) AS CKDBINQTY, "
                    "SUM(T.CKDBINMONEY) AS CKDBINMONEY, SUM(T.CKDBOUTQTY) AS CKDBOUTQTY, "
                    "SUM(T.CKDBOUTMONEY) AS CKDBOUTMONEY, "
                    "SUM(T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY) AS RKQTY, SUM(T.CKJHMONEY + T.CKDBINMONEY) AS RKMONEY, "
                    "SUM(T.SXCHQTY + T.CKDBOUTQTY) AS CKQTY, SUM(T.SXCHMONEY + T.CKDBOUTMONEY) AS CKMONEY, "
                    "SUM(T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY) - SUM(T.SXCHQTY + T.CKDBOUTQTY) AS THISQTY, "
                    "MAX(S.SPQTY) AS NOWQTY FROM (%1) T JOIN STOCKINFO S ON S.CKNAME = T.CKNAME AND "
                    "S.SPCODE = T.SPCODE WHERE 1 = 1")
                    .arg(branches.join(QStringLiteral(" UNION ALL ")));
        ReportSql::addFilters(filters, filter, s);
        s.sql += QStringLiteral(" GROUP BY T.SPCODE, T.SPNAME, T.SPKG, T.SPDW, T.SPCOLOR, T.CKNAME, T.SPPINPAI, T.SPSN");
        return s;
    };
    return r;
}

ReportDefinition MovementReports::ledger()
{
    ReportDefinition r;
    r.name = QStringLiteral("inout-ledger");
    r.formName = QStringLiteral("TfrmInOutDetail");
    r.caption = QStringLiteral("库存出入明细报表");
    r.moduleName = QStringLiteral("mmJXCDetail");
    r.printKind = QStringLiteral("btInOutDetail");
    r.errorText = QStringLiteral("生成商品出入库明细报表错误,请重试：");
    r.hasState = true;
    r.captionTable = QStringLiteral("ZLSPINFO");
    r.filters = movementFilters(false);
    r.filters << ReportSql::employeeFilter(QStringLiteral("SPINOUT.BILLMAN"));
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{
            ReportSql::column("CKNAME", QStringLiteral("仓库名称")),
            ReportSql::column("BILLCODE", QStringLiteral("单据编号"), K::Text, false, 150),
            ReportSql::column("BILLMAN", QStringLiteral("经手人"), K::Text, false, 70),
            ReportSql::column("STYPE", QStringLiteral("单据类型"), K::Text, false, 80),
            ReportSql::column("SPQTY", QStringLiteral("数量变动"), K::Quantity, true),
            ReportSql::column("SPCODE", QStringLiteral("商品编码")),
            ReportSql::column("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
            ReportSql::column("SPKG", QStringLiteral("规格型号")),
            ReportSql::column("SPDW", QStringLiteral("单位"), K::Text, false, 60),
            ReportSql::column("SPCOLOR", QStringLiteral("颜色"), K::Text, false, 70),
            ReportSql::column("SPPINPAI", QStringLiteral("品牌"), K::Text, false, 80),
            ReportSql::column("SPSN", QStringLiteral("条形码")),
            GridColumn::flag("ISSH", QStringLiteral("审核状态"), QStringLiteral("已审核"), QStringLiteral("未审核"), 70),
            ReportSql::column("DDATE", QStringLiteral("业务日期"), K::Date, false, 90),
        };
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        const QStringList branches{
            ledgerBranch(QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND a.BILLTYPE = 'RK'"),
                         QStringLiteral("CKNAME"), QStringLiteral("入库单"), false, false),
            ledgerBranch(QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND a.BILLTYPE = 'CK'"),
                         QStringLiteral("CKNAME"), QStringLiteral("出库单"), true, false),
            ledgerBranch(QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("INCK"),
                         QStringLiteral("仓库调货单"), false, false),
            ledgerBranch(QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("OUTCK"),
                         QStringLiteral("仓库调货单"), true, false),
            ledgerBranch(QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"), QString(), QStringLiteral("CKNAME"),
                         QStringLiteral("仓库盘点单"), false, false),
        };
        return ledgerStatement(branches, filters, filter);
    };
    r.orderBy = QStringLiteral(" ORDER BY SPINOUT.DDATE, SPINOUT.BILLCODE, SPINOUT.SH, SPINOUT.CKNAME");
    return r;
}

ReportDefinition MovementReports::partnerLedger()
{
    ReportDefinition r;
    r.name = QStringLiteral("partner-ledger");
    r.formName = QStringLiteral("TfrmInOutDetailByUnit");
    r.caption = QStringLiteral("往来单位出入库明细");
    r.moduleName = QStringLiteral("mmInOutDetailByUnit");
    r.printKind = QStringLiteral("btInOutDetailByUnit");
    r.errorText = QStringLiteral("生成往来单位出入库明细报表错误,请重试：");
    r.hasState = true;
    r.captionTable = QStringLiteral("ZLSPINFO");
    r.filters = movementFilters(false);
    r.filters << ReportSql::employeeFilter(QStringLiteral("SPINOUT.BILLMAN"))
              << ReportSql::partnerFilter(QStringLiteral("SPINOUT.CUSNAME"));
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{
            ReportSql::column("CKNAME", QStringLiteral("仓库名称")),
            ReportSql::column("BILLCODE", QStringLiteral("单据编号"), K::Text, false, 150),
            ReportSql::column("CUSCODE", QStringLiteral("往来单位编码")),
            ReportSql::column("CUSNAME", QStringLiteral("往来单位名称"), K::Text, false, 140),
            ReportSql::column("DBILLCODE", QStringLiteral("订单号码")),
            ReportSql::column("MYBILLCODE", QStringLiteral("自定义单号")),
            ReportSql::column("DDATE", QStringLiteral("业务日期"), K::Date, false, 90),
            ReportSql::column("BILLMAN", QStringLiteral("经手人"), K::Text, false, 70),
            ReportSql::column("STYPE", QStringLiteral("单据类型"), K::Text, false, 70),
            GridColumn::flag("ISSH", QStringLiteral("审核状态"), QStringLiteral("已审核"), QStringLiteral("未审核"), 70),
            ReportSql::column("SHMAN", QStringLiteral("审核人"), K::Text, false, 70),
            ReportSql::column("SPQTY", QStringLiteral("数量"), K::Quantity, true),
            ReportSql::column("SPCODE", QStringLiteral("商品编码")),
            ReportSql::column("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
            ReportSql::column("SPPRICE", QStringLiteral("单价"), K::Price),
            ReportSql::column("JK", QStringLiteral("折扣"), K::Price, false, 60),
            ReportSql::column("JKPRICE", QStringLiteral("折后价"), K::Price),
            ReportSql::column("SPMONEY", QStringLiteral("金额"), K::Money, true),
            ReportSql::column("SPNOTE", QStringLiteral("备注说明")),
            ReportSql::column("SPKG", QStringLiteral("规格型号")),
            ReportSql::column("SPDW", QStringLiteral("单位"), K::Text, false, 60),
            ReportSql::column("SPCOLOR", QStringLiteral("颜色"), K::Text, false, 70),
            ReportSql::column("SPPINPAI", QStringLiteral("品牌"), K::Text, false, 80),
            ReportSql::column("SPSN", QStringLiteral("条形码")),
        };
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        const QStringList branches{
            ledgerBranch({}, {}, QStringLiteral(" AND a.BILLTYPE = 'RK'"), {}, QStringLiteral("入库单"), false, true),
            ledgerBranch({}, {}, QStringLiteral(" AND a.BILLTYPE = 'CK'"), {}, QStringLiteral("出库单"), true, true),
        };
        return ledgerStatement(branches, filters, filter);
    };
    r.orderBy = QStringLiteral(" ORDER BY SPINOUT.DDATE, SPINOUT.BILLCODE, SPINOUT.SH");
    return r;
}

} // namespace qv

/*
 * Defines the money, period and profit reports, each as a ReportDefinition whose columns lambda
 * names the fields that its statement lambda selects. Receivables and payables sum audited
 * stock-out or stock-in bills per partner, and the sales reports sum stock-out bills by partner or
 * by handler. The period reports group stock-out lines by product, or bill headers alone, by day,
 * month or year. The profit reports show each line's margin or each bill's due amount less its
 * lines' cost. Every lambda copies r.filters when it is assigned, so a report's filter list is
 * finished before its lambdas are set; the bill profit report also supplies its own paged and
 * footer statements, both built from billProfitLines.
 */
#include "services/reports/MoneyReports.h"

#include "data/Transaction.h"
#include "services/reports/ReportSql.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

using reportcolumns::col;

// Receivables read the stock-out bills (type CK) and payables the stock-in bills (type RK). The
// flag, SXCH or CKJH, goes both to the bill captions and to the partner filter.
ReportDefinition balance(bool receivable)
{
    ReportDefinition r;
    r.name = receivable ? QStringLiteral("receivables") : QStringLiteral("payables");
    r.formName = receivable ? QStringLiteral("TfrmYsGetCount") : QStringLiteral("TfrmYfGetCount");
    r.caption = receivable ? QStringLiteral("应收款统计") : QStringLiteral("应付款统计");
    r.moduleName = receivable ? QStringLiteral("mmYS") : QStringLiteral("mmYF");
    r.printKind = receivable ? QStringLiteral("btNotGetMoney") : QStringLiteral("btNotPayMoney");
    r.errorText = receivable ? QStringLiteral("统计应收款时发生错误：") : QStringLiteral("统计应付款时发生错误：");
    r.note = QStringLiteral("提醒：未审核单据不在统计范围内");
    r.redUnaudited = false;
    const QString flag = receivable ? QStringLiteral("SXCH") : QStringLiteral("CKJH");
    r.billCaptionTable = QStringLiteral("BUSBILL");
    r.billCaptionFlag = flag;
    r.billCaptionFields = {QStringLiteral("CUSCODE"), QStringLiteral("CUSNAME")};
    ReportFilterSpec partner = ReportSql::partnerFilter(QStringLiteral("CUSNAME"), QStringLiteral("BUSBILL"), flag);
    partner.caption = QStringLiteral("对方单位");
    r.filters << partner;
    const QString due = receivable ? QStringLiteral("应收总金额") : QStringLiteral("应付总金额");
    const QString settled = receivable ? QStringLiteral("已收总金额") : QStringLiteral("已付总金额");
    const QString open = receivable ? QStringLiteral("未收总金额") : QStringLiteral("未付总金额");
    r.columns = [due, settled, open](const ReportFilter&) {
        return QList<GridColumn>{col("CUSCODE", QStringLiteral("单位编码")),
                                 col("CUSNAME", QStringLiteral("单位名称"), K::Text, false, 160),
                                 col("BILLMONEY", QStringLiteral("单据总金额"), K::Money, true),
                                 col("YHMONEY", QStringLiteral("优惠总金额"), K::Money, true),
                                 col("YSMONEY", due, K::Money, true),
                                 col("GETEDMONEY", settled, K::Money, true),
                                 col("NOGETMONEY", open, K::Money, true)};
    };
    const QString type = receivable ? QStringLiteral("CK") : QStringLiteral("RK");
    // Only audited bills are read, because ISSH = TRUE is fixed in the text, so this report sets
    // no hasState and its note says the same.
    r.statement = [type, filters = r.filters](const ReportFilter& filter) {
        // A bill whose amount due or settled amount is empty adds nothing to what is still open.
        ListStatement s;
        // A partner with one bill due 300 and settled 100 and another due 200 and settled 200
        // shows 200 still open.
        s.sql = QStringLiteral("SELECT CUSCODE, CUSNAME, SUM(BILLMONEY) AS BILLMONEY, SUM(YHMONEY) AS YHMONEY, "
                               "SUM(YSMONEY) AS YSMONEY, SUM(GETEDMONEY) AS GETEDMONEY, "
                               "SUM(YSMONEY - GETEDMONEY) AS NOGETMONEY FROM BUSBILL WHERE ISSH = TRUE AND "
                               "BILLTYPE = '%1' AND DDATE BETWEEN ? AND ?")
                    .arg(type);
        ReportSql::addRange(filter, s.params);
        ReportSql::addFilters(filters, filter, s);
        // Grouping by both code and name means a partner whose name differs between bills appears
        // once per name.
        s.sql += QStringLiteral(" GROUP BY CUSCODE, CUSNAME");
        return s;
    };
    return r;
}

ReportDefinition sales(bool byPartner)
{
    ReportDefinition r;
    r.name = byPartner ? QStringLiteral("partner-sales") : QStringLiteral("employee-sales");
    r.formName = byPartner ? QStringLiteral("TfrmKhSum") : QStringLiteral("TfrmEmpSum");
    r.caption = byPartner ? QStringLiteral("按往来单位统计出库") : QStringLiteral("按经手人统计报表");
    r.moduleName = byPartner ? QStringLiteral("mmkhSum") : QStringLiteral("mmEmpSum");
    r.printKind = byPartner ? QStringLiteral("btKhSum") : QStringLiteral("btEmpSum");
    r.errorText = byPartner ? QStringLiteral("按往来单位统计报表出错：") : QStringLiteral("按经手人统计报表出错：");
    // Unlike the balance report, the audit state is a choice here: addState appends its condition
    // on ISSH after the filter conditions.
    r.hasState = true;
    r.redUnaudited = false;
    // The single filter is on the column the report groups by.
    ReportFilterSpec pair = byPartner ? ReportSql::partnerFilter(QStringLiteral("CUSNAME"))
                                      : ReportSql::employeeFilter(QStringLiteral("BILLMAN"));
    r.filters << pair;
    r.columns = [byPartner](const ReportFilter&) {
        const GridColumn money = col("BILLMONEY", QStringLiteral("单据总金额"), K::Money, true);
        const GridColumn qty = col("BILLQTY", QStringLiteral("送货总数量"), K::Quantity, true);
        const GridColumn discount = col("YHMONEY", QStringLiteral("优惠总金额"), K::Money, true);
        const GridColumn due = col("YSMONEY", QStringLiteral("应收总金额"), K::Money, true);
        const GridColumn settled = col("GETEDMONEY", QStringLiteral("已收总金额"), K::Money, true);
        if (byPartner)
            return QList<GridColumn>{col("CUSCODE", QStringLiteral("单位编码")),
                                     col("CUSNAME", QStringLiteral("单位名称"), K::Text, false, 160),
                                     money, qty, discount, due, settled};
        // The handler layout puts the quantity last, while the partner layout puts it after the
        // bill amount; the field names are the same in both.
        return QList<GridColumn>{col("BILLMAN", QStringLiteral("经手人")), money, discount, due, settled, qty};
    };
    // The same text is both the leading select columns and the GROUP BY, so the selected keys and
    // the grouping cannot drift apart.
    const QString group = byPartner ? QStringLiteral("CUSCODE, CUSNAME") : QStringLiteral("BILLMAN");
    r.statement = [group, filters = r.filters](const ReportFilter& filter) {
        ListStatement s;
        s.sql = QStringLiteral("SELECT %1, SUM(BILLMONEY) AS BILLMONEY, SUM(BILLQTY) AS BILLQTY, SUM(YHMONEY) AS "
                               "YHMONEY, SUM(YSMONEY) AS YSMONEY, SUM(GETEDMONEY) AS GETEDMONEY FROM BUSBILL "
                               "WHERE BILLTYPE = 'CK' AND DDATE BETWEEN ? AND ?")
                    .arg(group);
        ReportSql::addRange(filter, s.params);
        ReportSql::addFilters(filters, filter, s);
        ReportSql::addState(QStringLiteral("ISSH"), filter.state, s);
        s.sql += QStringLiteral(" GROUP BY ") + group;
        return s;
    };
    return r;
}

QString periodKey(PeriodReports::Period p)
{
    // Day groups by the date itself, while month and year take the leading 7 and 4 characters of
    // DDATE. This gives calendar periods only while DDATE's text begins with the year and then the
    // month.
    switch (p) {
    case PeriodReports::Period::Day:
        return QStringLiteral("a.DDATE");
    case PeriodReports::Period::Month:
        return QStringLiteral("LEFT(a.DDATE, 7)");
    case PeriodReports::Period::Year:
        return QStringLiteral("LEFT(a.DDATE, 4)");
    }
    // Reached only for a Period outside the three cases, giving an empty expression.
    return {};
}

GridColumn periodColumn(PeriodReports::Period p, bool byBill)
{
    switch (p) {
    case PeriodReports::Period::Day:
        return col("DDATE", byBill ? QStringLiteral("日期") : QStringLiteral("业务日期"), K::Date, false, 90);
    case PeriodReports::Period::Month:
        return col("DDATE", QStringLiteral("月份"), K::Text, false, 80);
    case PeriodReports::Period::Year:
        return col("DDATE", QStringLiteral("年份"), K::Text, false, 70);
    }
    return {};
}

void describePeriod(ReportDefinition& r, PeriodReports::Period p, bool byBill)
{
    // Each array lists day, month and year in that order and is indexed by int(p), so Period must
    // convert to 0, 1 and 2 in the same order.
    static const char* const names[] = {"day-sale", "month-sale", "year-sale"};
    static const char* const forms[] = {"TfrmDaySale", "TfrmMonthSale", "TfrmYearSale"};
    static const char* const billForms[] = {"TfrmDaySaleBill", "TfrmMonthSaleBill", "TfrmYearSaleBill"};
    static const char* const captions[] = {"每日商品出库统计", "每月商品出库统计", "年终出库报表"};
    static const char* const billCaptions[] = {"每日商品送货统计", "每月商品送货统计", "年终销售报表"};
    static const char* const modules[] = {"mmDaySaleReport", "mmMonthSaleReport", "mmYearSaleReport"};
    static const char* const prints[] = {"btDaySale", "btMonthSale", "btYearSale"};
    static const char* const errors[] = {"生成每日出库统计报表错误：", "生成每月出库统计报表错误：",
                                         "生成年终出库统计报表错误："};
    static const char* const billErrors[] = {"生成每日送货统计报表错误：", "生成每月送货统计报表错误：",
                                             "生成年终送货统计报表错误："};
    const int i = int(p);
    // Month by bill, for instance, gives the name "month-sale-bill" and the form
    // TfrmMonthSaleBill; the bill variants carry no module or print kind.
    r.name = QString::fromLatin1(names[i]) + (byBill ? QStringLiteral("-bill") : QString());
    r.formName = QString::fromLatin1(byBill ? billForms[i] : forms[i]);
    r.caption = QString::fromUtf8(byBill ? billCaptions[i] : captions[i]);
    r.moduleName = byBill ? QString() : QString::fromLatin1(modules[i]);
    r.printKind = byBill ? QString() : QString::fromLatin1(prints[i]);
    r.errorText = QString::fromUtf8(byBill ? billErrors[i] : errors[i]);
    // Only the year report uses a year range, and the day report has no quick range.
    r.yearRange = p == PeriodReports::Period::Year;
    r.quickRange = p == PeriodReports::Period::Month  ? ReportDefinition::QuickRange::Month
                   : p == PeriodReports::Period::Year ? ReportDefinition::QuickRange::Year
                                                      : ReportDefinition::QuickRange::None;
    r.redUnaudited = false;
}

// The product texts the stock-out reports by period group.
const QStringList kPeriodTexts{QStringLiteral("b.SPCODE"),  QStringLiteral("b.SPNAME"),   QStringLiteral("b.SPKG"),
                               QStringLiteral("b.SPDW"),    QStringLiteral("b.SPPINPAI"), QStringLiteral("b.SPCOLOR"),
                               QStringLiteral("b.SPSN")};

// " FROM … WHERE …" of the stock-out lines the reports by period and product group.
ListStatement periodLines(const QList<ReportFilterSpec>& filters, const ReportFilter& filter)
{
    ListStatement s;
    // "|| ''" keeps the engine from reading every line first and the headers by code: without an audit
    // condition it chose that plan over the date index of the headers.
    s.sql = QStringLiteral(" FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE || '' JOIN ZLSPINFO c ON "
                           "c.SPCODE = b.SPCODE WHERE a.BILLTYPE = 'CK' AND a.DDATE BETWEEN ? AND ?");
    // No audit condition is fixed here; byProduct adds the audit filter to its list instead.
    ReportSql::addRange(filter, s.params);
    ReportSql::addFilters(filters, filter, s);
    return s;
}

// " FROM … WHERE …" of the audited stock-out lines the bill profit report reads, with its filters.
ListStatement billProfitLines(const QList<ReportFilterSpec>& filters, const ReportFilter& filter)
{
    ListStatement s;
    // The bill profit footer strips the line join by replacing this exact text, so the join must
    // stay written as it is here, and every filter of that report must use only a.* columns.
    s.sql = QStringLiteral(" FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE "
                           "WHERE a.BILLTYPE = 'CK' AND a.ISSH = TRUE AND a.DDATE BETWEEN ? AND ?");
    ReportSql::addRange(filter, s.params);
    ReportSql::addFilters(filters, filter, s);
    return s;
}

} // namespace

ReportDefinition MoneyReports::receivables()
{
    return balance(true);
}

ReportDefinition MoneyReports::payables()
{
    return balance(false);
}

ReportDefinition MoneyReports::partnerSales()
{
    return sales(true);
}

ReportDefinition MoneyReports::employeeSales()
{
    return sales(false);
}

ReportDefinition PeriodReports::byProduct(Period period)
{
    ReportDefinition r;
    describePeriod(r, period, false);
    r.captionTable = QStringLiteral("ZLSPINFO");
    // The partner and handler filters carry the BUSBILL table and the SXCH flag, as the
    // receivables report does.
    r.filters << ReportSql::partnerFilter(QStringLiteral("a.CUSNAME"), QStringLiteral("BUSBILL"), QStringLiteral("SXCH"))
              << ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"), QStringLiteral("BUSBILL"), QStringLiteral("SXCH"));
    r.filters << ReportFilterSpec{ReportField::MoneyType, QStringLiteral("a.MONEYTYPE"), false,
                                  QStringLiteral("btnMoneyType"), QStringLiteral("cbbMoneyType"),
                                  QStringLiteral("结算方式"), QStringLiteral("BUSBILL"), QStringLiteral("MONEYTYPE"),
                                  QStringLiteral("SXCH"), 7};
    r.filters << ReportFilterSpec{ReportField::BillType, QStringLiteral("a.SHTYPE"), false, QStringLiteral("btnShType"),
                                  QStringLiteral("cbbShType"), QStringLiteral("送货方式"), QStringLiteral("BUSBILL"),
                                  QStringLiteral("SHTYPE"), QStringLiteral("SXCH"), 11};
    r.filters += ReportSql::productFilters(QStringLiteral("b."));
    r.filters << ReportSql::classFilter() << ReportSql::auditFilter();
    const QString qtyCaption = period == Period::Day ? QStringLiteral("总送货数量") : QStringLiteral("送货总数量");
    r.columns = [period, qtyCaption](const ReportFilter&) {
        return QList<GridColumn>{periodColumn(period, false),
                                 col("SPCODE", QStringLiteral("商品编码")),
                                 col("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
                                 col("SPKG", QStringLiteral("规格型号")),
                                 col("SPDW", QStringLiteral("计量单位"), K::Text, false, 60),
                                 col("SPPINPAI", QStringLiteral("品牌名称"), K::Text, false, 80),
                                 col("SPCOLOR", QStringLiteral("颜色名称"), K::Text, false, 70),
                                 col("SPSN", QStringLiteral("条形码")),
                                 col("SPQTY", qtyCaption, K::Money, true),
                                 col("SPMONEY", QStringLiteral("商品总金额"), K::Money, true)};
    };
    const QString key = periodKey(period);
    r.statement = [key, filters = r.filters](const ReportFilter& filter) {
        const QString product = kPeriodTexts.join(QStringLiteral(", "));
        ListStatement s = periodLines(filters, filter);
        // Month, for instance, gives SELECT LEFT(a.DDATE, 7) AS DDATE, b.SPCODE, b.SPNAME, …,
        // SUM(b.SPMONEY) AS SPMONEY FROM … GROUP BY LEFT(a.DDATE, 7), b.SPCODE, …. The product
        // texts come back under their own names, which are the column fields.
        s.sql = QStringLiteral("SELECT %1 AS DDATE, %2, SUM(b.SPQTY) AS SPQTY, SUM(b.SPMONEY) AS SPMONEY%3 GROUP BY %1, %2")
                    .arg(key, product, s.sql);
        return s;
    };
    r.textWidths = [filters = r.filters](const ReportFilter& filter) {
        // The widths are measured over kPeriodTexts in order, the same order narrowed indexes them
        // by. The two sums are inserted before the first " FROM " so they come back in the same
        // pass.
        ListStatement s = ReportSql::textWidths(kPeriodTexts, periodLines(filters, filter));
        s.sql.insert(s.sql.indexOf(QLatin1String(" FROM ")), QStringLiteral(", SUM(b.SPQTY) AS SPQTY, SUM(b.SPMONEY) AS SPMONEY"));
        return s;
    };
    r.narrowed = [key, filters = r.filters](const ReportFilter& filter, const TextWidths& widths) {
        QStringList inner, outer;
        for (int i = 0; i < kPeriodTexts.size(); ++i) {
            // Dropping the "b." prefix gives the field name the columns expect, so "b.SPPINPAI"
            // becomes "SPPINPAI".
            const QString name = kPeriodTexts.at(i).mid(2);
            inner << QStringLiteral("%1 AS %2").arg(ReportSql::narrowText(kPeriodTexts.at(i), widths, i), name);
            outer << QStringLiteral("T.") + name;
        }
        ListStatement s = periodLines(filters, filter);
        // The count passed is the derived select's column count: DDATE, the seven texts, Q and M,
        // 10 in all.
        const QString lines = ReportSql::ownRecord(QStringLiteral("SELECT %1 AS DDATE, %2, b.SPQTY AS Q, b.SPMONEY AS M%3")
                                                       .arg(key, inner.join(QStringLiteral(", ")), s.sql),
                                                   int(inner.size()) + 3);
        // The outer select groups the derived table by period and the narrowed texts, and sums the
        // raw quantity and money columns Q and M.
        s.sql = QStringLiteral("SELECT T.DDATE, %1, SUM(T.Q) AS SPQTY, SUM(T.M) AS SPMONEY FROM (%2) T GROUP BY T.DDATE, %1")
                    .arg(outer.join(QStringLiteral(", ")), lines);
        return s;
    };
    // The footer comes from the grouped statement, so it keeps the same lines and conditions.
    r.totals = [statement = r.statement](const ReportFilter& filter) {
        return ReportSql::ungrouped(statement(filter), QStringLiteral("SUM(b.SPQTY) AS SPQTY, SUM(b.SPMONEY) AS SPMONEY"));
    };
    r.chart.categories = {{QStringLiteral("按期间"), {QStringLiteral("DDATE")}, 0},
                          {QStringLiteral("按商品"), {QStringLiteral("SPCODE"), QStringLiteral("SPNAME")}, 20}};
    r.chart.series = {{QStringLiteral("SPMONEY"), QStringLiteral("商品总金额")}};
    return r;
}

ReportDefinition PeriodReports::byBill(Period period)
{
    ReportDefinition r;
    // This report reads bill headers alone, without lines, so each bill's amounts count once in
    // its period.
    describePeriod(r, period, true);
    ReportFilterSpec partner = ReportSql::partnerFilter(QStringLiteral("a.CUSNAME"));
    partner.caption = QStringLiteral("客户名称");
    ReportFilterSpec man = ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"));
    if (period == Period::Day) {
        // Only the daily form takes the user's captions of these two.
        partner.captionTable = man.captionTable = QStringLiteral("BUSBILL");
        partner.captionFlag = man.captionFlag = QStringLiteral("SXCH");
    }
    // The audit state comes from the audit filter, as in byProduct.
    r.filters << partner << man << ReportSql::auditFilter();
    r.columns = [period](const ReportFilter&) {
        return QList<GridColumn>{periodColumn(period, true),
                                 col("BILLMONEY", QStringLiteral("单据总金额"), K::Money, true),
                                 col("YHMONEY", QStringLiteral("优惠总金额"), K::Money, true),
                                 col("YSMONEY", QStringLiteral("应收总金额"), K::Money, true),
                                 col("GETEDMONEY", QStringLiteral("已收总金额"), K::Money, true)};
    };
    const QString key = periodKey(period);
    r.statement = [key, filters = r.filters](const ReportFilter& filter) {
        ListStatement s;
        s.sql = QStringLiteral("SELECT %1 AS DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.YHMONEY) AS YHMONEY, "
                               "SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS GETEDMONEY FROM BUSBILL a "
                               "WHERE a.BILLTYPE = 'CK' AND a.DDATE BETWEEN ? AND ?")
                    .arg(key);
        ReportSql::addRange(filter, s.params);
        ReportSql::addFilters(filters, filter, s);
        // Grouping on the same expression as the selected DDATE gives one row per day, month or
        // year.
        s.sql += QStringLiteral(" GROUP BY ") + key;
        return s;
    };
    r.chart.categories = {{QStringLiteral("按期间"), {QStringLiteral("DDATE")}, 0}};
    r.chart.series = {{QStringLiteral("BILLMONEY"), QStringLiteral("单据总金额")},
                      {QStringLiteral("YSMONEY"), QStringLiteral("应收总金额")}};
    return r;
}

ReportDefinition ProfitReports::lines()
{
    ReportDefinition r;
    r.name = QStringLiteral("line-profit");
    r.formName = QStringLiteral("TfrmSpLR");
    r.caption = QStringLiteral("商品利润明细");
    r.moduleName = QStringLiteral("mmSpLR");
    r.errorText = QStringLiteral("生成商品利润明细出错：");
    r.note = QStringLiteral("未审核单据不在统计范围内");
    r.redUnaudited = false;
    r.captionTable = QStringLiteral("ZLSPINFO");
    // The product filters apply to the line alias b, and the class, partner and handler filters
    // follow them.
    r.filters = ReportSql::productFilters(QStringLiteral("b."));
    r.filters << ReportSql::classFilter() << ReportSql::partnerFilter(QStringLiteral("a.CUSNAME"))
              << ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"));
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{col("DDATE", QStringLiteral("业务日期"), K::Date, false, 90),
                                 col("BILLCODE", QStringLiteral("单据编号"), K::Text, false, 150),
                                 col("SPCODE", QStringLiteral("商品编码")),
                                 col("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
                                 col("SPKG", QStringLiteral("规格型号")),
                                 col("SPDW", QStringLiteral("计量单位"), K::Text, false, 60),
                                 col("SPPINPAI", QStringLiteral("品牌名称"), K::Text, false, 80),
                                 col("SPCOLOR", QStringLiteral("颜色名称"), K::Text, false, 70),
                                 col("SPSN", QStringLiteral("条形码")),
                                 col("SPQTY", QStringLiteral("送货数量"), K::Money, true),
                                 col("SPPRICE", QStringLiteral("商品单价"), K::Price),
                                 col("JK", QStringLiteral("折扣"), K::Price, true, 60),
                                 col("JKPRICE", QStringLiteral("折后单价"), K::Price),
                                 col("SPMONEY", QStringLiteral("送货金额"), K::Money, true),
                                 col("MYPRICE", QStringLiteral("成本单价"), K::Price),
                                 col("SPINMONEY", QStringLiteral("成本金额"), K::Money, true),
                                 col("MYMONEY", QStringLiteral("商品利润"), K::Money, true),
                                 col("CUSCODE", QStringLiteral("客户编码")),
                                 col("CUSNAME", QStringLiteral("客户名称"), K::Text, false, 140),
                                 col("BILLMAN", QStringLiteral("经手人"), K::Text, false, 70)};
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        ListStatement s;
        // MYMONEY treats an empty money or cost as zero. A line with money 120 and no cost shows
        // 120, and one with no money and cost 30 shows -30.
        s.sql = QStringLiteral(
            "SELECT a.DDATE, b.BILLCODE, a.CUSCODE, a.CUSNAME, a.BILLMAN, b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, "
            "b.SPPINPAI, b.SPCOLOR, b.SPSN, b.SPQTY, b.SPPRICE, b.JK, b.JKPRICE, b.SPMONEY, b.SPINPRICE AS MYPRICE, "
            "b.SPINMONEY, COALESCE(b.SPMONEY, 0) - COALESCE(b.SPINMONEY, 0) AS MYMONEY, b.SH FROM BUSBILL a "
            "JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE JOIN ZLSPINFO c ON c.SPCODE = b.SPCODE "
            "WHERE a.BILLTYPE = 'CK' AND a.ISSH = TRUE AND a.DDATE BETWEEN ? AND ?");
        ReportSql::addRange(filter, s.params);
        ReportSql::addFilters(filters, filter, s);
        return s;
    };
    // The order clause names the aliases a and b and the line column SH, so it relies on the
    // statement keeping those aliases; lines stay in SH order within each bill.
    r.orderBy = QStringLiteral(" ORDER BY a.DDATE, b.BILLCODE, b.SH");
    r.keyedTables = {{QStringLiteral("a"), QStringLiteral("BUSBILL")},
                     {QStringLiteral("c"), QStringLiteral("ZLSPINFO")},
                     {QStringLiteral("b"), QStringLiteral("BUSBILL_2")}};
    r.chart.categories = {{QStringLiteral("按商品"), {QStringLiteral("SPCODE"), QStringLiteral("SPNAME")}, 20},
                          {QStringLiteral("按日期"), {QStringLiteral("DDATE")}, 0}};
    r.chart.series = {{QStringLiteral("SPMONEY"), QStringLiteral("送货金额")},
                      {QStringLiteral("MYMONEY"), QStringLiteral("商品利润")}};
    return r;
}

ReportDefinition ProfitReports::bills()
{
    ReportDefinition r;
    r.name = QStringLiteral("bill-profit");
    r.formName = QStringLiteral("TfrmBillLRSum");
    r.caption = QStringLiteral("整张出库单利润统计");
    r.moduleName = QStringLiteral("mmBillLR");
    r.errorText = QStringLiteral("生成出库单利润报表错误：");
    r.note = QStringLiteral("提醒：未审核单据不在统计范围内\n\n            利润=应收金额-成本金额");
    r.redUnaudited = false;
    r.billCaptionTable = QStringLiteral("BUSBILL");
    r.billCaptionFlag = QStringLiteral("SXCH");
    ReportFilterSpec partner =
        ReportSql::partnerFilter(QStringLiteral("a.CUSNAME"), QStringLiteral("BUSBILL"), QStringLiteral("SXCH"));
    partner.caption = QStringLiteral("客户名称");
    ReportFilterSpec man =
        ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"), QStringLiteral("BUSBILL"), QStringLiteral("SXCH"));
    man.trimmed = true;
    r.filters << partner << man;
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{col("BILLCODE", QStringLiteral("单据编号"), K::Text, false, 150),
                                 col("DDATE", QStringLiteral("业务日期"), K::Date, false, 90),
                                 col("CUSCODE", QStringLiteral("单位编码")),
                                 col("CUSNAME", QStringLiteral("单位名称"), K::Text, false, 140),
                                 col("BILLMAN", QStringLiteral("经手人"), K::Text, false, 70),
                                 col("BILLMONEY", QStringLiteral("单据金额"), K::Money, true),
                                 col("YHMONEY", QStringLiteral("优惠金额"), K::Money, true),
                                 col("YSMONEY", QStringLiteral("应收金额"), K::Money, true),
                                 col("SPINMONEY", QStringLiteral("成本金额"), K::Money, true),
                                 col("MYMONEY", QStringLiteral("整单利润"), K::Money, true)};
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        ListStatement s = billProfitLines(filters, filter);
        // A bill due 500 with two lines, one costing 200 and one with no cost, gives SPINMONEY 200
        // and MYMONEY 300; with no due amount it gives -200. The header fields all go into the
        // GROUP BY, and since they come from one header they still yield one row per bill.
        s.sql = QStringLiteral(
                    "SELECT a.BILLCODE, a.DDATE, a.CUSCODE, a.CUSNAME, a.BILLMAN, a.BILLMONEY, a.YHMONEY, a.YSMONEY, "
                    "SUM(COALESCE(b.SPINMONEY, 0)) AS SPINMONEY, COALESCE(a.YSMONEY, 0) - SUM(COALESCE(b.SPINMONEY, 0)) "
                    "AS MYMONEY") +
                s.sql;
        s.sql += QStringLiteral(" GROUP BY a.BILLCODE, a.DDATE, a.CUSCODE, a.CUSNAME, a.BILLMAN, a.BILLMONEY, "
                                "a.YHMONEY, a.YSMONEY");
        return s;
    };
    // Sorting by position 2 then 1 means date then bill code, so the select must keep BILLCODE
    // first and DDATE second.
    r.orderBy = QStringLiteral(" ORDER BY 2, 1");
    // The bill's code identifies its header: a page groups the lines by code and date alone, sorted with
    // the window inside, and reads the page's headers by code.
    r.page = [filters = r.filters](const ReportFilter& filter, qint64 skip, qint64 first) {
        ListStatement s = billProfitLines(filters, filter);
        // The inner list is grouped by code and date only and sorted as orderBy sorts, so the
        // window that pagedSql takes holds the rows in the order the full report shows.
        s.sql = QStringLiteral("SELECT a.BILLCODE, a.DDATE, SUM(COALESCE(b.SPINMONEY, 0)) AS SPINMONEY") + s.sql +
                QStringLiteral(" GROUP BY a.BILLCODE, a.DDATE ORDER BY a.DDATE, a.BILLCODE");
        // After the join to the headers, the outer ORDER BY restores date and code order, and each
        // bill's profit is worked out as in the statement; the only parameters are those of the
        // inner lines.
        s.sql = QStringLiteral("SELECT a.BILLCODE, a.DDATE, a.CUSCODE, a.CUSNAME, a.BILLMAN, a.BILLMONEY, a.YHMONEY, "
                               "a.YSMONEY, K.SPINMONEY, COALESCE(a.YSMONEY, 0) - K.SPINMONEY AS MYMONEY FROM (%1) K "
                               "JOIN BUSBILL a ON a.BILLCODE = K.BILLCODE ORDER BY K.DDATE, K.BILLCODE")
                    .arg(db::pagedSql(s.sql, skip, first));
        return s;
    };
    // The footer: the headers' figures summed once per bill that has lines, the lines' cost summed apart.
    r.totals = [filters = r.filters](const ReportFilter& filter) {
        const ListStatement lines = billProfitLines(filters, filter);
        ListStatement headers = billProfitLines(filters, filter);
        // With the line join removed, each header is summed once; joined to its lines, a bill of
        // three lines would add its amounts three times.
        headers.sql.replace(QStringLiteral(" JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE"), QString());
        // EXISTS keeps only bills that have lines, the same bills the grouped statement returns
        // through its inner join.
        headers.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM BUSBILL_2 b WHERE b.BILLCODE = a.BILLCODE)");
        ListStatement s;
        // The two one-row subqueries are cross-joined. H.DUE counts an empty due amount as zero,
        // as MYMONEY does per bill, while the YSMONEY total shown stays a plain sum.
        s.sql = QStringLiteral("SELECT H.BILLMONEY, H.YHMONEY, H.YSMONEY, L.SPINMONEY, H.DUE - L.SPINMONEY AS MYMONEY "
                               "FROM (SELECT SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.YHMONEY) AS YHMONEY, "
                               "SUM(a.YSMONEY) AS YSMONEY, SUM(COALESCE(a.YSMONEY, 0)) AS DUE%1) H, "
                               "(SELECT SUM(COALESCE(b.SPINMONEY, 0)) AS SPINMONEY%2) L")
                    .arg(headers.sql, lines.sql);
        // The header parameters come first because their select sits at %1, ahead of the lines at
        // %2.
        s.params = headers.params + lines.params;
        return s;
    };
    r.chart.categories = {{QStringLiteral("按日期"), {QStringLiteral("DDATE")}, 0}};
    r.chart.series = {{QStringLiteral("YSMONEY"), QStringLiteral("应收金额")},
                      {QStringLiteral("MYMONEY"), QStringLiteral("整单利润")}};
    return r;
}

} // namespace qv

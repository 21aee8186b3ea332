#include "services/reports/BillStatistics.h"

#include "core/Error.h"
#include "services/reports/ReportSql.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

struct Names
{
    QString billType; // 'RK' / 'CK'
    QString qty;
    QString money;
};

QList<GridColumn> statisticsColumns(const Names& n, const QString& grouping)
{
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
    c << text(QStringLiteral("商品编码"))
      << text(grouping == QLatin1String("partner") ? QStringLiteral("货品名称") : QStringLiteral("商品名称"), 140)
      << text(QStringLiteral("规格型号")) << text(QStringLiteral("单位"), 60) << text(QStringLiteral("颜色"), 70)
      << text(QStringLiteral("品牌"), 80) << text(QStringLiteral("条形码"));
    GridColumn q = text(n.qty);
    q.kind = K::Quantity;
    q.footerSum = true;
    GridColumn m = text(n.money);
    m.kind = K::Money;
    m.footerSum = true;
    c << q << m;
    return c;
}

ListStatement statisticsStatement(const Names& n, const QList<ReportFilterSpec>& filters, const ReportFilter& filter)
{
    QString head;
    QString group;
    const QString product = QStringLiteral("b.SPCODE AS \"商品编码\", b.SPNAME AS \"%1\", b.SPKG AS \"规格型号\", "
                                           "b.SPDW AS \"单位\", b.SPCOLOR AS \"颜色\", b.SPPINPAI AS \"品牌\", "
                                           "b.SPSN AS \"条形码\"");
    const QString productGroup =
        QStringLiteral("b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN");
    if (filter.grouping == QLatin1String("partner")) {
        head = QStringLiteral("a.CUSCODE AS \"单位编码\", a.CUSNAME AS \"单位名称\", ") +
               product.arg(QStringLiteral("货品名称"));
        group = QStringLiteral("a.CUSCODE, a.CUSNAME, ") + productGroup;
    } else if (filter.grouping == QLatin1String("employee")) {
        head = QStringLiteral("a.BILLMAN AS \"经手人\", ") + product.arg(QStringLiteral("商品名称"));
        group = QStringLiteral("a.BILLMAN, ") + productGroup;
    } else if (filter.grouping == QLatin1String("product")) {
        head = product.arg(QStringLiteral("商品名称"));
        group = productGroup;
    } else {
        throw Error(QStringLiteral("统计类型无效：") + filter.grouping, Error::Kind::Invalid);
    }
    ListStatement s;
    s.sql = QStringLiteral("SELECT %1, SUM(b.SPQTY) AS \"%2\", SUM(b.SPMONEY) AS \"%3\" FROM BUSBILL a "
                           "JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE JOIN ZLSPINFO c ON c.SPCODE = b.SPCODE "
                           "WHERE a.BILLTYPE = '%4' AND a.DDATE BETWEEN ? AND ?")
                .arg(head, n.qty, n.money, n.billType);
    ReportSql::addRange(filter, s.params);
    ReportSql::addState(QStringLiteral("a.ISSH"), filter.state, s);
    ReportSql::addFilters(filters, filter, s);
    s.sql += QStringLiteral(" GROUP BY ") + group;
    return s;
}

ReportDefinition statistics(const Names& n, bool stockIn)
{
    ReportDefinition r;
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
    r.filters << partner << man;
    r.filters += ReportSql::productFilters(QStringLiteral("b."), true);
    r.filters << ReportSql::classFilter() << ReportSql::warehouseFilter(QStringLiteral("a.CKNAME"));
    r.columns = [n](const ReportFilter& filter) {
        return statisticsColumns(n, filter.grouping.isEmpty() ? QStringLiteral("partner") : filter.grouping);
    };
    r.statement = [n, filters = r.filters](const ReportFilter& filter) {
        ReportFilter f = filter;
        if (f.grouping.isEmpty())
            f.grouping = QStringLiteral("partner");
        return statisticsStatement(n, filters, f);
    };
    r.totals = [n, statement = r.statement](const ReportFilter& filter) {
        return ReportSql::ungrouped(statement(filter), QStringLiteral("SUM(b.SPQTY) AS \"%1\", SUM(b.SPMONEY) AS \"%2\"")
                                                           .arg(n.qty, n.money));
    };
    return r;
}

} // namespace

ReportDefinition BillStatistics::stockIn()
{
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

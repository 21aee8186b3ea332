/*
 * Defines the four bill detail reports (stock out, stock in, stock count and transfer), each as a
 * ReportDefinition whose filters, grid columns and statement builder are set here. Every statement
 * joins a bill header a, its lines b and the product table c, keeps rows within the date range,
 * then adds the chosen filters and the audit state through ReportSql. Each grid column below names
 * a field its statement selects, so a column added to one lambda needs its field added to the
 * other.
 */
#include "services/reports/BillDetailReports.h"

#include "services/reports/ReportSql.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

using reportcolumns::col;

// ISSH shows as 已审核 when set and 未审核 otherwise; all four grids include this column.
GridColumn stateColumn()
{
    return GridColumn::flag("ISSH", QStringLiteral("审核状态"), QStringLiteral("已审核"), QStringLiteral("未审核"), 70);
}

// ISPRINT shows as 已打印 when set and 未打印 otherwise; all four grids include it next to the audit
// state.
GridColumn printedColumn()
{
    return GridColumn::flag("ISPRINT", QStringLiteral("打印状态"), QStringLiteral("已打印"), QStringLiteral("未打印"), 70);
}

// Header columns of a BUSBILL bill, shared by the stock-in and stock-out statements; the stock-in
// grid does not show BILLTYPE, but it is still selected.
const QString kBusHeader = QStringLiteral(
    "a.BILLCODE, a.DDATE, a.BILLMAN, a.CUSCODE, a.CUSNAME, a.CUSADDR, a.CUSPHONE, a.CUSMAN, a.DBILLCODE, "
    "a.BILLMONEY, a.BILLQTY, a.YHMONEY, a.YSMONEY, a.GETEDMONEY, a.BILLNOTE, a.ISSH, a.ISPRINT, a.OPERMAN, "
    "a.INPUTDATE, a.LASTDATE, a.FPCODE, a.SHMAN, a.MONEYTYPE, a.SHTYPE, a.WLMONEY, a.BILLTYPE, a.ISOVER, "
    "a.MYBILLCODE, a.CARNO, a.CKNAME");
// Product fields are read from the line b, not from ZLSPINFO c, so the values stored on the line
// are the ones shown; c is joined only for CLASSID and the keys.
const QString kLineProduct =
    QStringLiteral("b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPPINPAI, b.SPCOLOR, b.SPSN");

// Fields shared by every detail report: each one sets hasState and also passes filter.state to
// addState in its statement, and each points captionTable at ZLSPINFO. Callers add the bill
// caption table, filters, columns, statement, order and keyed tables afterwards.
ReportDefinition detail(const QString& name, const QString& form, const QString& caption, const QString& module,
                        BillKind kind, const QString& errorText, const QString& emptyText)
{
    ReportDefinition r;
    r.name = name;
    r.formName = form;
    r.caption = caption;
    r.moduleName = module;
    r.errorText = errorText;
    r.emptyViewText = emptyText;
    r.hasState = true;
    r.billKind = kind;
    r.captionTable = QStringLiteral("ZLSPINFO");
    return r;
}

// The statement of a detail report: the selected columns of header `a`, lines `b` and the product's class
// from `c`, within the date range, with the filters and the state.
ListStatement detailStatement(const QString& columns, const QString& header, const QString& lines,
                              const QString& typeCondition, const QList<ReportFilterSpec>& filters,
                              const ReportFilter& filter)
{
    ListStatement s;
    // typeCondition sits between WHERE and the date range, so it is either empty or starts with a
    // space and ends with AND: " a.BILLTYPE = 'CK' AND" gives "WHERE a.BILLTYPE = 'CK' AND a.DDATE
    // BETWEEN ? AND ?", and an empty one gives "WHERE a.DDATE BETWEEN ? AND ?". c.CLASSID always
    // follows the caller's columns.
    s.sql = QStringLiteral("SELECT %1, c.CLASSID FROM %2 a JOIN %3 b ON b.BILLCODE = a.BILLCODE "
                           "JOIN ZLSPINFO c ON c.SPCODE = b.SPCODE WHERE%4 a.DDATE BETWEEN ? AND ?")
                .arg(columns, header, lines, typeCondition);
    // The range goes first because its marks come first in the text; filters and state then append
    // both their conditions and their values, so the order of these three calls has to match the
    // order of the marks in sql.
    ReportSql::addRange(filter, s.params);
    ReportSql::addFilters(filters, filter, s);
    ReportSql::addState(QStringLiteral("a.ISSH"), filter.state, s);
    return s;
}

// Sorts by business date, then by bill, then by line number SH, so the lines of one bill stay
// together in SH order.
const QString kDetailOrder = QStringLiteral(" ORDER BY a.DDATE, a.BILLCODE, b.SH");

// A page sorts the order columns and the record keys of header, product and line only.
QList<std::pair<QString, QString>> keyedTables(const QString& header, const QString& lines)
{
    // The aliases pair with the tables just as detailStatement's FROM clause names them: a the
    // header, c ZLSPINFO, b the lines.
    return {{QStringLiteral("a"), header}, {QStringLiteral("c"), QStringLiteral("ZLSPINFO")}, {QStringLiteral("b"), lines}};
}

QList<ReportFilterSpec> busFilters(BillKind kind)
{
    // Any kind other than StockIn takes SXCH; only the two BUSBILL reports call this, with StockIn
    // or StockOut.
    const QString flag = kind == BillKind::StockIn ? QStringLiteral("CKJH") : QStringLiteral("SXCH");
    QList<ReportFilterSpec> f;
    // Partner, employee, money-type and bill-type filters all name BUSBILL with the same flag, so
    // their lists follow the kind of bill.
    f << ReportSql::partnerFilter(QStringLiteral("a.CUSNAME"), QStringLiteral("BUSBILL"), flag);
    f << ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"), QStringLiteral("BUSBILL"), flag);
    f << ReportFilterSpec{ReportField::MoneyType, QStringLiteral("a.MONEYTYPE"), false, QStringLiteral("btnMoneyType"),
                          QStringLiteral("cbbMoneyType"), QStringLiteral("结算方式"), QStringLiteral("BUSBILL"),
                          QStringLiteral("MONEYTYPE"), flag, 7};
    // The bill-type filter's caption and trailing number depend on the kind, while the money-type
    // filter keeps the same values for both kinds.
    f << ReportFilterSpec{ReportField::BillType, QStringLiteral("a.SHTYPE"), false, QStringLiteral("btnShType"),
                          QStringLiteral("cbbShType"),
                          kind == BillKind::StockIn ? QStringLiteral("入库类型") : QStringLiteral("送货方式"),
                          QStringLiteral("BUSBILL"), QStringLiteral("SHTYPE"), flag,
                          kind == BillKind::StockIn ? 10 : 11};
    // Product filters address the line alias b, the warehouse filter the header's CKNAME.
    f += ReportSql::productFilters(QStringLiteral("b."));
    f << ReportSql::classFilter();
    f << ReportSql::warehouseFilter(QStringLiteral("a.CKNAME"));
    return f;
}

} // namespace

// Stock out reads BUSBILL headers whose BILLTYPE is 'CK' with their BUSBILL_2 lines; bill captions
// use BUSBILL with the SXCH flag.
ReportDefinition BillDetailReports::stockOut()
{
    ReportDefinition r = detail(QStringLiteral("out-detail"), QStringLiteral("TfrmSXCHDetail"),
                                QStringLiteral("出库单明细表"), QStringLiteral("mmSXCHDetail"), BillKind::StockOut,
                                QStringLiteral("生成出库单明细报表出错："), QStringLiteral("当前没有出库单明细报表。"));
    r.billCaptionTable = QStringLiteral("BUSBILL");
    r.billCaptionFlag = QStringLiteral("SXCH");
    r.filters = busFilters(BillKind::StockOut);
    r.columns = [](const ReportFilter&) {
        // Here the fourth col argument is true for SPPRICE, SPQTY and SPMONEY; the stock-in grid
        // sets it only for SPQTY and SPMONEY. SPINPRICE appears only in this grid and in its
        // statement.
        QList<GridColumn> c{col("BILLCODE", "单据编号", K::Text, false, 150),
                            col("DDATE", "业务日期", K::Date, false, 90),
                            col("BILLMAN", "经手人", K::Text, false, 70),
                            col("CUSCODE", "单位编码"),
                            col("CUSNAME", "单位名称", K::Text, false, 140),
                            col("CUSADDR", "联系地址"),
                            col("CUSPHONE", "联系电话"),
                            col("CUSMAN", "联系人", K::Text, false, 70),
                            col("DBILLCODE", "订单号码"),
                            col("BILLMONEY", "单据金额", K::Money),
                            col("BILLQTY", "单据数量", K::Quantity),
                            col("YHMONEY", "优惠金额", K::Money),
                            col("YSMONEY", "应收金额", K::Money),
                            col("GETEDMONEY", "已收金额", K::Money),
                            col("BILLNOTE", "摘要说明"),
                            stateColumn(),
                            printedColumn(),
                            col("OPERMAN", "操作员", K::Text, false, 70),
                            col("INPUTDATE", "录入时间", K::Text, false, 140),
                            col("LASTDATE", "最后修改时间", K::Text, false, 140),
                            col("FPCODE", "发票号码"),
                            col("SHMAN", "审核人", K::Text, false, 70),
                            col("MONEYTYPE", "结算方式"),
                            col("SHTYPE", "出库类型"),
                            col("WLMONEY", "运输费用", K::Money),
                            col("BILLTYPE", "单据类型", K::Text, false, 60),
                            GridColumn::flag("ISOVER", QStringLiteral("结算状态"), QStringLiteral("已结算"),
                                             QStringLiteral("未结算"), 70),
                            col("MYBILLCODE", "自定义单号"),
                            col("CARNO", "送货车号"),
                            col("SPCODE", "商品编码"),
                            col("SPNAME", "商品名称", K::Text, false, 140),
                            col("SPKG", "规格型号"),
                            col("SPDW", "计量单位", K::Text, false, 60),
                            col("SPPINPAI", "品牌名称", K::Text, false, 80),
                            col("SPCOLOR", "商品颜色", K::Text, false, 70),
                            col("SPSN", "条形码"),
                            col("SPPRICE", "单价", K::Price, true),
                            col("SPQTY", "数量", K::Quantity, true),
                            col("JK", "折扣", K::Price, false, 60),
                            col("JKPRICE", "折后价", K::Price),
                            col("SPMONEY", "金额", K::Money, true),
                            col("SH", "序号", K::Integer, false, 50),
                            col("SPNOTE", "备注说明"),
                            col("SPINPRICE", "成本价", K::Price),
                            col("CKNAME", "出货仓库")};
        return c;
    };
    // The filter specs are captured by copy, so the statement builder still holds them after this
    // function returns r by value; capturing r by reference would leave the lambda pointing at a
    // gone object.
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        return detailStatement(kBusHeader + QStringLiteral(", ") + kLineProduct +
                                   QStringLiteral(", b.SPPRICE, b.SPQTY, b.JK, b.JKPRICE, b.SPMONEY, b.SH, b.SPNOTE, "
                                                  "b.SPINPRICE"),
                               QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"),
                               QStringLiteral(" a.BILLTYPE = 'CK' AND"), filters, filter);
    };
    r.orderBy = kDetailOrder;
    r.keyedTables = keyedTables(QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"));
    return r;
}

// Stock in uses the same tables as stock out, with BILLTYPE 'RK' and the CKJH flag; its grid
// leaves out BILLTYPE and SPINPRICE, and it names YSMONEY and GETEDMONEY as amounts payable and
// paid rather than receivable and received.
ReportDefinition BillDetailReports::stockIn()
{
    ReportDefinition r = detail(QStringLiteral("in-detail"), QStringLiteral("TfrmCKJHDetail"),
                                QStringLiteral("入库单明细表"), QStringLiteral("mmCKJHDetail"), BillKind::StockIn,
                                QStringLiteral("生成入库单明细报表出错："), QStringLiteral("当前没有入库单明细报表。"));
    r.billCaptionTable = QStringLiteral("BUSBILL");
    r.billCaptionFlag = QStringLiteral("CKJH");
    r.filters = busFilters(BillKind::StockIn);
    r.columns = [](const ReportFilter&) {
        // CKNAME and YHMONEY come after CARNO here, not in the header order of the stock-out grid;
        // only the grid's order changes, since fields are matched by name.
        return QList<GridColumn>{col("BILLCODE", "单据编码", K::Text, false, 150),
                                 col("DDATE", "业务日期", K::Date, false, 90),
                                 col("BILLMAN", "经手人", K::Text, false, 70),
                                 col("CUSCODE", "单位编码"),
                                 col("CUSNAME", "单位名称", K::Text, false, 140),
                                 col("CUSADDR", "联系地址"),
                                 col("CUSPHONE", "联系电话"),
                                 col("CUSMAN", "联系人", K::Text, false, 70),
                                 col("DBILLCODE", "订单号码"),
                                 col("BILLMONEY", "单据金额", K::Money),
                                 col("BILLQTY", "单据数量", K::Quantity),
                                 col("YSMONEY", "应付金额", K::Money),
                                 col("GETEDMONEY", "已付金额", K::Money),
                                 col("BILLNOTE", "摘要说明"),
                                 stateColumn(),
                                 printedColumn(),
                                 col("OPERMAN", "操作员", K::Text, false, 70),
                                 col("INPUTDATE", "录入时间", K::Text, false, 140),
                                 col("LASTDATE", "最后修改时间", K::Text, false, 140),
                                 col("FPCODE", "发票号码"),
                                 col("SHMAN", "审核人", K::Text, false, 70),
                                 col("MONEYTYPE", "结算方式"),
                                 col("SHTYPE", "入库类型"),
                                 col("WLMONEY", "物流费用", K::Money),
                                 GridColumn::flag("ISOVER", QStringLiteral("结算状态"), QStringLiteral("已结算"),
                                                  QStringLiteral("未结算"), 70),
                                 col("MYBILLCODE", "自定义单号"),
                                 col("CARNO", "送货车号"),
                                 col("CKNAME", "仓库名称"),
                                 col("YHMONEY", "优惠金额", K::Money),
                                 col("SPCODE", "商品编码"),
                                 col("SPNAME", "商品名称", K::Text, false, 140),
                                 col("SPKG", "规格型号"),
                                 col("SPDW", "单位", K::Text, false, 60),
                                 col("SPPINPAI", "品牌", K::Text, false, 80),
                                 col("SPCOLOR", "颜色", K::Text, false, 70),
                                 col("SPSN", "条形码"),
                                 col("SPPRICE", "单价", K::Price),
                                 col("SPQTY", "数量", K::Quantity, true),
                                 col("JK", "折扣", K::Price, false, 60),
                                 col("JKPRICE", "折后价", K::Price),
                                 col("SPMONEY", "金额", K::Money, true),
                                 col("SH", "序号", K::Integer, false, 50),
                                 col("SPNOTE", "备注说明")};
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        // The same line columns as stock out, but without b.SPINPRICE, matching this grid.
        return detailStatement(kBusHeader + QStringLiteral(", ") + kLineProduct +
                                   QStringLiteral(", b.SPPRICE, b.SPQTY, b.JK, b.JKPRICE, b.SPMONEY, b.SH, b.SPNOTE"),
                               QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"),
                               QStringLiteral(" a.BILLTYPE = 'RK' AND"), filters, filter);
    };
    r.orderBy = kDetailOrder;
    r.keyedTables = keyedTables(QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"));
    return r;
}

ReportDefinition BillDetailReports::stockCount()
{
    // Count bills live in PDBILL with lines in PDBILL_2; the statement passes an empty type
    // condition, so WHERE goes straight to the date range.
    ReportDefinition r = detail(QStringLiteral("count-detail"), QStringLiteral("TfrmKCPDDetail"),
                                QStringLiteral("仓库盘点明细表"), QStringLiteral("mmKCPDDetail"), BillKind::StockCount,
                                QStringLiteral("生成仓库盘点单明细报表出错："),
                                QStringLiteral("当前没有仓库盘点单明细报表。"));
    r.billCaptionTable = QStringLiteral("PDBILL");
    // Unlike busFilters, the employee filter here gets no flag, only the PDBILL table.
    r.filters << ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"), QStringLiteral("PDBILL"));
    r.filters += ReportSql::productFilters(QStringLiteral("b."));
    r.filters << ReportSql::classFilter();
    // The warehouse filter keeps its condition on a.CKNAME but reads its captions from PDBILL's
    // own CKNAME column instead of the defaults warehouseFilter sets.
    ReportFilterSpec ck = ReportSql::warehouseFilter(QStringLiteral("a.CKNAME"));
    ck.captionTable = QStringLiteral("PDBILL");
    ck.captionField = QStringLiteral("CKNAME");
    r.filters << ck;
    // SPSYSQTY, SPPDQTY and SPQTY are the system stock, the counted stock and their difference, as
    // the captions say; none of them is passed a true fourth argument.
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{col("BILLCODE", "单据编号", K::Text, false, 150),
                                 col("DDATE", "业务日期", K::Date, false, 90),
                                 col("BILLMAN", "经手人", K::Text, false, 70),
                                 col("BILLNOTE", "摘要说明"),
                                 stateColumn(),
                                 printedColumn(),
                                 col("OPERMAN", "操作员", K::Text, false, 70),
                                 col("INPUTDATE", "录入时间", K::Text, false, 140),
                                 col("SHMAN", "审核人", K::Text, false, 70),
                                 col("LASTDATE", "最后修改时间", K::Text, false, 140),
                                 col("MYBILLCODE", "自定义单号"),
                                 col("CKNAME", "仓库名称"),
                                 col("SPCODE", "商品编码"),
                                 col("SPNAME", "商品名称", K::Text, false, 140),
                                 col("SPKG", "规格型号"),
                                 col("SPDW", "单位", K::Text, false, 60),
                                 col("SPPINPAI", "品牌", K::Text, false, 80),
                                 col("SPCOLOR", "颜色", K::Text, false, 70),
                                 col("SPSN", "条形码"),
                                 col("SPSYSQTY", "系统库存", K::Quantity),
                                 col("SPPDQTY", "实际盘点库存", K::Quantity),
                                 col("SPQTY", "库存损溢", K::Quantity),
                                 col("SH", "序号", K::Integer, false, 50),
                                 col("SPNOTE", "备注说明")};
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        // The header list here is written out in full because PDBILL's header has none of the
        // partner or money fields of kBusHeader.
        return detailStatement(QStringLiteral("a.BILLCODE, a.DDATE, a.BILLMAN, a.BILLNOTE, a.ISSH, a.ISPRINT, "
                                              "a.OPERMAN, a.INPUTDATE, a.SHMAN, a.LASTDATE, a.MYBILLCODE, a.CKNAME, ") +
                                   kLineProduct + QStringLiteral(", b.SPSYSQTY, b.SPPDQTY, b.SPQTY, b.SH, b.SPNOTE"),
                               QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"), QString(), filters, filter);
    };
    r.orderBy = kDetailOrder;
    r.keyedTables = keyedTables(QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"));
    return r;
}

ReportDefinition BillDetailReports::transfer()
{
    // Transfer bills live in DBBILL with lines in DBBILL_2, again with no type condition.
    ReportDefinition r = detail(QStringLiteral("transfer-detail"), QStringLiteral("TfrmCKDBDetail"),
                                QStringLiteral("仓库调货明细表"), QStringLiteral("mmCKDBDetail"), BillKind::Transfer,
                                QStringLiteral("生成仓库调货单明细报表出错："), QStringLiteral("当前没有调货单明细报表。"));
    r.billCaptionTable = QStringLiteral("DBBILL");
    r.filters << ReportSql::employeeFilter(QStringLiteral("a.BILLMAN"), QStringLiteral("DBBILL"));
    r.filters += ReportSql::productFilters(QStringLiteral("b."));
    r.filters << ReportSql::classFilter();
    // One warehouse filter per direction, each with its own field, button, combo box and caption,
    // so incoming and outgoing warehouses can be chosen apart; each reads its captions from the
    // matching DBBILL column.
    ReportFilterSpec in = ReportSql::warehouseFilter(QStringLiteral("a.INCK"), ReportField::InWarehouse,
                                                     QStringLiteral("btnInCK"), QStringLiteral("cbbInCK"),
                                                     QStringLiteral("调入仓"));
    in.captionTable = QStringLiteral("DBBILL");
    in.captionField = QStringLiteral("INCK");
    ReportFilterSpec out = ReportSql::warehouseFilter(QStringLiteral("a.OUTCK"), ReportField::OutWarehouse,
                                                      QStringLiteral("btnOutCK"), QStringLiteral("cbbOutCK"),
                                                      QStringLiteral("调出仓"));
    out.captionTable = QStringLiteral("DBBILL");
    out.captionField = QStringLiteral("OUTCK");
    // The incoming filter is listed before the outgoing one, while the grid shows the outgoing
    // warehouse first.
    r.filters << in << out;
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{col("BILLCODE", "单据编号", K::Text, false, 150),
                                 col("DDATE", "业务日期", K::Date, false, 90),
                                 col("BILLMAN", "经手人", K::Text, false, 70),
                                 col("BILLNOTE", "摘要说明"),
                                 stateColumn(),
                                 printedColumn(),
                                 col("OPERMAN", "操作员", K::Text, false, 70),
                                 col("INPUTDATE", "录入时间", K::Text, false, 140),
                                 col("LASTDATE", "最后修改时间", K::Text, false, 140),
                                 col("SHMAN", "审核人", K::Text, false, 70),
                                 col("MYBILLCODE", "自定义单号"),
                                 col("OUTCK", "调出仓库"),
                                 col("INCK", "调入仓库"),
                                 col("BILLMONEY", "单据金额", K::Money),
                                 col("BILLQTY", "单据数量", K::Quantity),
                                 col("SPCODE", "商品编码"),
                                 col("SPNAME", "商品名称", K::Text, false, 140),
                                 col("SPKG", "规格型号"),
                                 col("SPDW", "单位", K::Text, false, 60),
                                 col("SPPINPAI", "品牌", K::Text, false, 80),
                                 col("SPCOLOR", "颜色", K::Text, false, 70),
                                 col("SPSN", "条形码"),
                                 col("SPPRICE", "单价", K::Price),
                                 col("SPQTY", "数量", K::Quantity),
                                 col("SPMONEY", "金额", K::Money),
                                 col("SH", "序号", K::Integer, false, 50),
                                 col("SPNOTE", "备注说明")};
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        // No CKNAME is selected here, since a transfer header records OUTCK and INCK instead; the
        // header's BILLMONEY and BILLQTY are repeated on each line.
        return detailStatement(QStringLiteral("a.BILLCODE, a.DDATE, a.BILLMAN, a.BILLNOTE, a.ISSH, a.ISPRINT, "
                                              "a.OPERMAN, a.INPUTDATE, a.LASTDATE, a.SHMAN, a.MYBILLCODE, a.OUTCK, "
                                              "a.INCK, a.BILLMONEY, a.BILLQTY, ") +
                                   kLineProduct + QStringLiteral(", b.SPPRICE, b.SPQTY, b.SPMONEY, b.SH, b.SPNOTE"),
                               QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), filters, filter);
    };
    r.orderBy = kDetailOrder;
    // The order and keyed tables follow the same pattern as the other three reports, naming DBBILL
    // and DBBILL_2.
    r.keyedTables = keyedTables(QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"));
    return r;
}

} // namespace qv

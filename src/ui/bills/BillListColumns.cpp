/*
 * Builds the column lists of the bill grids: each bill kind's header and line grids, and the two
 * grids of the line picker. Every column comes from col, which sets field, caption, kind, footer
 * sum and a default width; flag makes a boolean column with its two display texts. Stock-in and
 * stock-out share one header list whose captions differ by direction, while transfer and stock
 * count get a shorter list with their own warehouse columns. Line lists start with the product
 * columns, whose order of barcode, brand and colour depends on the kind, then add the kind's
 * quantity and money columns.
 */
#include "ui/bills/BillListColumns.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

GridColumn col(const char* field, const QString& caption, K kind = K::Text, bool sum = false)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.kind = kind;
    c.footerSum = sum;
    // Text columns are 110 wide and other kinds 90; for example a K::Date column is 90. BILLCODE
    // is widened to 150 whatever its kind.
    c.width = kind == K::Text ? 110 : 90;
    if (c.field == QLatin1String("BILLCODE"))
        c.width = 150;
    return c;
}

GridColumn flag(const char* field, const QString& caption, const QString& yes, const QString& no)
{
    // col starts a boolean column at 90 wide; it is then narrowed to 70.
    GridColumn c = col(field, caption, K::Boolean);
    c.trueText = yes;
    c.falseText = no;
    c.width = 70;
    return c;
}

GridColumn audited()
{
    return flag("ISSH", QStringLiteral("审核状态"), QStringLiteral("已审核"), QStringLiteral("未审核"));
}

GridColumn printed()
{
    return flag("ISPRINT", QStringLiteral("打印状态"), QStringLiteral("已打印"), QStringLiteral("未打印"));
}

QList<GridColumn> productColumns(bool pinpaiBeforeSn, bool colorBeforePinpai)
{
    // The first five columns are fixed. SH is index 0 and is narrowed to 50 below.
    QList<GridColumn> c{col("SH", QStringLiteral("序号"), K::Integer),
                        col("SPCODE", QStringLiteral("商品编码")), col("SPNAME", QStringLiteral("商品名称")),
                        col("SPKG", QStringLiteral("规格型号")), col("SPDW", QStringLiteral("计量单位"))};
    const GridColumn sn = col("SPSN", QStringLiteral("条形码"));
    const GridColumn pinpai = col("SPPINPAI", QStringLiteral("品牌名称"));
    const GridColumn color = col("SPCOLOR", QStringLiteral("颜色"));
    // pinpaiBeforeSn wins if both are true. (true, any) gives brand, colour, barcode; (false,
    // true) gives barcode, colour, brand; (false, false) gives barcode, brand, colour.
    if (pinpaiBeforeSn)
        c << pinpai << color << sn;
    else if (colorBeforePinpai)
        c << sn << color << pinpai;
    else
        c << sn << pinpai << color;
    c[0].width = 50;
    return c;
}

QList<GridColumn> pricedLines()
{
    // Only quantity and amount carry footer sums; price, discount and note do not.
    return {col("SPQTY", QStringLiteral("数量"), K::Quantity, true),
            col("SPPRICE", QStringLiteral("单价"), K::Price),
            col("JK", QStringLiteral("折扣"), K::Ratio),
            col("JKPRICE", QStringLiteral("折后价"), K::Price),
            col("SPMONEY", QStringLiteral("金额"), K::Money, true),
            col("SPNOTE", QStringLiteral("备注说明"))};
}

} // namespace

QList<GridColumn> BillListColumns::headers(BillKind kind)
{
    // `in` is true only for StockIn. The other business kind gets the receivable captions (应收, 已收,
    // 未收, 出库类型, 发货仓库).
    if (BillKindInfo::isBusiness(kind)) {
        const bool in = kind == BillKind::StockIn;
        return {
            col("BILLCODE", QStringLiteral("单据编号")),
            col("DDATE", QStringLiteral("业务日期"), K::Date),
            col("BILLMAN", QStringLiteral("经手人")),
            col("CUSCODE", QStringLiteral("单位编码")),
            col("CUSNAME", QStringLiteral("单位名称")),
            col("CUSADDR", QStringLiteral("联系地址")),
            col("CUSPHONE", QStringLiteral("联系电话")),
            col("CUSMAN", QStringLiteral("联系人")),
            col("DBILLCODE", QStringLiteral("订单号")),
            col("BILLMONEY", QStringLiteral("单据金额"), K::Money, true),
            col("BILLQTY", QStringLiteral("单据数量"), K::Quantity, true),
            col("YHMONEY", QStringLiteral("优惠金额"), K::Money, true),
            col("YSMONEY", in ? QStringLiteral("应付金额") : QStringLiteral("应收金额"), K::Money, true),
            col("GETEDMONEY", in ? QStringLiteral("已付金额") : QStringLiteral("已收金额"), K::Money, true),
            col("BILLNOTE", QStringLiteral("摘要说明")),
            audited(),
            printed(),
            col("OPERMAN", QStringLiteral("操作员")),
            col("INPUTDATE", QStringLiteral("录入时间")),
            col("LASTDATE", QStringLiteral("最后修改时间")),
            col("FPCODE", in ? QStringLiteral("发票号码") : QStringLiteral("发票编码")),
            col("SHMAN", QStringLiteral("审核人")),
            col("MONEYTYPE", QStringLiteral("结算方式")),
            col("SHTYPE", in ? QStringLiteral("入库类型") : QStringLiteral("出库类型")),
            flag("ISOVER", QStringLiteral("结算状态"), QStringLiteral("已结算"), QStringLiteral("未结算")),
            col("MYBILLCODE", QStringLiteral("自定义单号")),
            col("CKNAME", in ? QStringLiteral("收货仓库") : QStringLiteral("发货仓库")),
            col("NOGET", in ? QStringLiteral("未付金额") : QStringLiteral("未收金额"), K::Money, true)};
    }
    // Kinds that are not business kinds share these eleven columns; the ones that follow depend on
    // the kind.
    QList<GridColumn> c{col("BILLCODE", QStringLiteral("单据编码")),
                        col("DDATE", QStringLiteral("业务日期"), K::Date),
                        col("BILLMAN", QStringLiteral("经手人")),
                        col("BILLNOTE", QStringLiteral("摘要说明")),
                        audited(),
                        printed(),
                        col("OPERMAN", QStringLiteral("操作员")),
                        col("INPUTDATE", QStringLiteral("录入时间")),
                        col("LASTDATE", QStringLiteral("最后修改时间")),
                        col("SHMAN", QStringLiteral("审核人")),
                        col("MYBILLCODE", QStringLiteral("自定义单号"))};
    // Transfer adds outgoing and incoming warehouses plus summed money and quantity. Any other
    // kind here gets a single warehouse column captioned "盘点仓库".
    if (kind == BillKind::Transfer)
        c << col("OUTCK", QStringLiteral("调出仓库")) << col("INCK", QStringLiteral("调入仓库"))
          << col("BILLMONEY", QStringLiteral("单据金额"), K::Money, true)
          << col("BILLQTY", QStringLiteral("单据数量"), K::Quantity, true);
    else
        c << col("CKNAME", QStringLiteral("盘点仓库"));
    return c;
}

QList<GridColumn> BillListColumns::lines(BillKind kind)
{
    switch (kind) {
    case BillKind::StockIn:
        // Stock-in lines order barcode, brand, colour after the five fixed columns; stock-out
        // lines order brand, colour, barcode.
        return productColumns(false, false) + pricedLines();
    case BillKind::StockOut:
        return productColumns(true, false) + pricedLines();
    case BillKind::Transfer: {
        // With this order, index 5 is barcode, 6 colour and 7 brand, so c[7] is the brand column
        // and gets the shorter caption "品牌".
        QList<GridColumn> c = productColumns(false, true);
        c[7].caption = QStringLiteral("品牌");
        // Transfer lines have no discount or discounted-price columns.
        return c + QList<GridColumn>{col("SPQTY", QStringLiteral("数量"), K::Quantity, true),
                                     col("SPPRICE", QStringLiteral("单价"), K::Price),
                                     col("SPMONEY", QStringLiteral("金额"), K::Money, true),
                                     col("SPNOTE", QStringLiteral("备注说明"))};
    }
    case BillKind::StockCount:
        // Stock-count lines sum the system quantity, the counted quantity and the difference
        // between them.
        return productColumns(false, true) +
               QList<GridColumn>{col("SPSYSQTY", QStringLiteral("系统库存"), K::Quantity, true),
                                 col("SPPDQTY", QStringLiteral("本次实际库存"), K::Quantity, true),
                                 col("SPQTY", QStringLiteral("损溢数量"), K::Quantity, true),
                                 col("SPNOTE", QStringLiteral("备注说明"))};
    }
    // A kind the switch does not handle gets an empty list.
    return {};
}

QList<GridColumn> BillListColumns::selectionHeaders()
{
    // The picker's bill grid uses its own captions and has no audit, print or settlement status
    // columns.
    return {col("BILLCODE", QStringLiteral("单据编号")),
            col("DDATE", QStringLiteral("业务日期"), K::Date),
            col("BILLMAN", QStringLiteral("经手人")),
            col("CUSCODE", QStringLiteral("单位编号")),
            col("CUSNAME", QStringLiteral("单位名称")),
            col("CUSADDR", QStringLiteral("地址")),
            col("CUSPHONE", QStringLiteral("电话")),
            col("CUSMAN", QStringLiteral("联系人")),
            col("BILLMONEY", QStringLiteral("单据金额"), K::Money, true),
            col("BILLQTY", QStringLiteral("单据数量"), K::Quantity, true),
            col("DBILLCODE", QStringLiteral("订单号码")),
            col("BILLNOTE", QStringLiteral("摘要说明")),
            col("INPUTDATE", QStringLiteral("录入时间")),
            col("LASTDATE", QStringLiteral("最后修改时间")),
            col("SHMAN", QStringLiteral("审核人")),
            col("MONEYTYPE", QStringLiteral("结算方式")),
            col("MYBILLCODE", QStringLiteral("自定义单号")),
            col("CKNAME", QStringLiteral("仓库名称"))};
}

QList<GridColumn> BillListColumns::selectionLines()
{
    // The picker's line grid has no SH column, and brand and colour come before unit and barcode.
    return {col("SPCODE", QStringLiteral("商品编码")),
            col("SPNAME", QStringLiteral("商品名称")),
            col("SPKG", QStringLiteral("规格型号")),
            col("SPPINPAI", QStringLiteral("品牌")),
            col("SPCOLOR", QStringLiteral("颜色")),
            col("SPDW", QStringLiteral("单位")),
            col("SPSN", QStringLiteral("条形码")),
            col("SPQTY", QStringLiteral("数量"), K::Quantity, true),
            col("SPPRICE", QStringLiteral("单价"), K::Price),
            col("JK", QStringLiteral("折扣"), K::Ratio),
            col("JKPRICE", QStringLiteral("折后价"), K::Price),
            col("SPMONEY", QStringLiteral("金额"), K::Money, true),
            col("SPNOTE", QStringLiteral("备注"))};
}

} // namespace qv

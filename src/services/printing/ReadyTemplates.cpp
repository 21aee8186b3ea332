#include "services/printing/ReadyTemplates.h"

#include "data/Transaction.h"
#include "services/printing/ReportFile.h"
#include "services/printing/ReportInput.h"
#include "services/reports/ReportCatalogue.h"

#include <QSet>

namespace qv::print {

namespace {

// One column of a printed grid.
struct Col
{
    QString caption;
    QString field;
    double weight;
    enum Kind { Text, Qty, Price, Money, Rate, Line, Integer, Boolean } kind = Text;
    bool sum = false;
    bool noWrap = false; // codes, barcodes and dates are never broken over two lines
    double minWidth = 0; // what the column needs on paper (report columns)
    QString trueText = QStringLiteral("是");
    QString falseText = QStringLiteral("否");
};

const QString kSongTi = QStringLiteral("宋体");
const QString kHeiTi = QStringLiteral("黑体");

ReportNode& memo(ReportNode& band, const QString& name, double l, double t, double w, double h,
                 const QString& text, int points = 10, bool bold = false,
                 const QString& align = QStringLiteral("haLeft"), int frame = 0,
                 const QString& font = kSongTi)
{
    ReportNode& m = ReportDocument::addMemo(band, name, l, t, w, h, text);
    m.setAttr(QStringLiteral("Font.Charset"), QStringLiteral("134"));
    m.setAttr(QStringLiteral("Font.Color"), QStringLiteral("0"));
    m.setNumber(QStringLiteral("Font.Height"), -points * 96.0 / 72.0);
    m.setAttr(QStringLiteral("Font.Name"), font);
    m.setAttr(QStringLiteral("Font.Style"), bold ? QStringLiteral("1") : QStringLiteral("0"));
    m.setAttr(QStringLiteral("HAlign"), align);
    m.setAttr(QStringLiteral("VAlign"), QStringLiteral("vaCenter"));
    if (frame)
        m.setAttr(QStringLiteral("Frame.Typ"), QString::number(frame));
    return m;
}

void numeric(ReportNode& m, const QString& format)
{
    m.setAttr(QStringLiteral("DisplayFormat.FormatStr"), format);
    m.setAttr(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkNumeric"));
}

QString formatOf(Col::Kind k)
{
    switch (k) {
    case Col::Qty:
        return QStringLiteral("%2.2f");
    case Col::Price:
        return QStringLiteral("%2.2f");
    case Col::Money:
        return QStringLiteral("%2.2n");
    case Col::Rate: // a discount factor: 0.9, 0.875
        return QStringLiteral("0.####");
    default:
        return QString();
    }
}

QString fieldRef(const QString& dataset, const QString& field)
{
    return QStringLiteral("<%1.\"%2\">").arg(dataset, field);
}

// The column header, the data band and (when any column sums) the totals row of a grid over "从表".
// Returns the y after the footer's totals row.
struct GridBands
{
    ReportNode* header;
    ReportNode* data;
    ReportNode* footer;
};

GridBands grid(ReportNode& page, const QList<Col>& cols, double width, double top, const QString& dataset,
               bool withFooter, double rowHeight = 24)
{
    double total = 0;
    for (const auto& c : cols)
        total += c.weight;
    QList<double> xs, ws;
    // Whole units, so that the rules between the cells fall on the same place in every row.
    double x = 0;
    for (const auto& c : cols) {
        const double w = std::floor(width * c.weight / total);
        xs << x;
        ws << w;
        x += w;
    }
    ws.last() += std::floor(width) - x; // the last column takes the rounding
    // Every cell draws its right and bottom rule, the first column its left one and the header row its
    // top one: no rule is drawn twice (two rules on one place print thicker than the others).
    auto sides = [](int column, bool top) { return 2 | 8 | (column == 0 ? 1 : 0) | (top ? 4 : 0); };

    ReportNode& header = ReportDocument::addBand(page, BandKind::Header, QStringLiteral("Header1"), top, 26);
    header.setFlag(QStringLiteral("ReprintOnNewPage"), true);
    header.setFlag(QStringLiteral("Stretched"), true);
    ReportNode& data = ReportDocument::addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"),
                                               top + 50, rowHeight);
    data.setAttr(QStringLiteral("DataSetName"), dataset);
    data.setFlag(QStringLiteral("Stretched"), true);
    for (int i = 0; i < cols.size(); ++i) {
        const Col& c = cols[i];
        ReportNode& h = memo(header, QStringLiteral("Head%1").arg(i + 1), xs[i], 0, ws[i], 26, c.caption, 10,
                             true, QStringLiteral("haCenter"), sides(i, true), kHeiTi);
        h.setAttr(QStringLiteral("Color"), QStringLiteral("15790320")); // light grey
        h.setAttr(QStringLiteral("StretchMode"), QStringLiteral("smMaxHeight"));
        QString text = c.kind == Col::Line ? QStringLiteral("[Line#]")
                                           : QStringLiteral("[%1]").arg(fieldRef(dataset, c.field));
        if (c.kind == Col::Boolean)
            text = QStringLiteral("[IIF(%1, '%2', '%3')]")
                       .arg(fieldRef(dataset, c.field), c.trueText, c.falseText);
        const bool number = c.kind == Col::Qty || c.kind == Col::Price || c.kind == Col::Money ||
                            c.kind == Col::Rate || c.kind == Col::Integer;
        ReportNode& m =
            memo(data, QStringLiteral("Cell%1").arg(i + 1), xs[i], 0, ws[i], rowHeight, text, 9, false,
                 c.kind == Col::Line ? QStringLiteral("haCenter")
                 : number            ? QStringLiteral("haRight")
                                     : QStringLiteral("haLeft"),
                 sides(i, false));
        m.setAttr(QStringLiteral("StretchMode"), QStringLiteral("smMaxHeight"));
        m.setNumber(QStringLiteral("GapX"), 3);
        if (number || c.kind == Col::Line || c.noWrap)
            m.setFlag(QStringLiteral("WordWrap"), false);
        if (!formatOf(c.kind).isEmpty())
            numeric(m, formatOf(c.kind));
    }
    ReportNode* footer = nullptr;
    if (withFooter) {
        footer =
            &ReportDocument::addBand(page, BandKind::Footer, QStringLiteral("Footer1"), top + 100, rowHeight);
        int firstSum = -1;
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].sum && firstSum < 0)
                firstSum = i;
        const int labelSpan = firstSum < 0 ? cols.size() : firstSum;
        double labelW = 0;
        for (int i = 0; i < labelSpan; ++i)
            labelW += ws[i];
        memo(*footer, QStringLiteral("SumCaption"), 0, 0, labelW, rowHeight, QStringLiteral("合    计"), 10,
             true, QStringLiteral("haCenter"), sides(0, false), kHeiTi);
        for (int i = labelSpan; i < cols.size(); ++i) {
            const QString text =
                cols[i].sum ? QStringLiteral("[SUM(%1,MasterData1)]").arg(fieldRef(dataset, cols[i].field))
                            : QString();
            ReportNode& m = memo(*footer, QStringLiteral("Sum%1").arg(i + 1), xs[i], 0, ws[i], rowHeight,
                                 text, 9, true, QStringLiteral("haRight"), sides(i, false));
            m.setNumber(QStringLiteral("GapX"), 3);
            m.setFlag(QStringLiteral("WordWrap"), false);
            if (cols[i].sum)
                numeric(m, formatOf(cols[i].kind));
        }
    }
    return {&header, &data, footer};
}

ReportNode& pageFooter(ReportNode& page, double width, double top, const QString& note)
{
    ReportNode& f =
        ReportDocument::addBand(page, BandKind::PageFooter, QStringLiteral("PageFooter1"), top, 22);
    if (!note.isEmpty())
        memo(f, QStringLiteral("CopyNote"), 0, 2, width * 0.6, 18, note, 8);
    memo(f, QStringLiteral("PageNo"), width * 0.6, 2, width * 0.4, 18,
         QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"), 9, false, QStringLiteral("haRight"));
    return f;
}

// Codes, barcodes and dates read wrong when broken over two lines.
bool unbroken(const GridColumn& c)
{
    const QString f = c.field.toUpper();
    return c.kind == GridColumn::Kind::Date || f.endsWith(QStringLiteral("BILLCODE")) || f == QStringLiteral("SPSN") ||
           f.endsWith(QStringLiteral("DATE")) || f == QStringLiteral("SPCODE") || f == QStringLiteral("CUSCODE");
}

// The width (units) a report column needs on paper: its caption in the 10 pt header (up to four
// characters on one line), and for values that are never broken their whole text in the 9 pt cells.
double printedWidth(const GridColumn& c)
{
    constexpr double cjk10 = 10 * 96.0 / 72.0; // a Chinese character at 10 pt
    constexpr double digit9 = 7.6;              // a digit at 9 pt
    constexpr double cjk9 = 9 * 96.0 / 72.0;    // a Chinese character at 9 pt
    // a caption of four or more characters may take two lines ("库存" over "数量"), a shorter one not
    const qsizetype chars = c.caption.size() >= 4 ? (c.caption.size() + 1) / 2 : c.caption.size();
    double w = chars * cjk10 + 8;
    const QString f = c.field.toUpper();
    if (f.endsWith(QStringLiteral("BILLCODE")))
        w = std::max(w, 17 * digit9 + 8); // "CK.20261213-00001"
    else if (f == QStringLiteral("SPSN"))
        w = std::max(w, 13 * digit9 + 8); // EAN-13
    else if (c.kind == GridColumn::Kind::Date || f.endsWith(QStringLiteral("DATE")))
        w = std::max(w, 10 * digit9 + 8); // "2026-12-13"
    else if (f.endsWith(QStringLiteral("NAME")) && !f.endsWith(QStringLiteral("CKNAME")))
        w = std::max(w, 6 * cjk9 + 8); // product and partner names: six characters a line
    else if (c.kind == GridColumn::Kind::Boolean || f == QStringLiteral("STYPE"))
        w = std::max(w, 4 * cjk10 + 8); // "已审核", "入库单" under a caption such as "审核状态" on one line
    else if (f.endsWith(QStringLiteral("CODE")))
        w = std::max(w, (f == QStringLiteral("IMCODE") ? 9 : 6) * digit9 + 8); // "S00123", "CGZXB05MM"
    else if (c.kind == GridColumn::Kind::Money)
        w = std::max(w, 12 * digit9 + 8); // "1,234,567.00"
    else if (c.kind == GridColumn::Kind::Quantity)
        w = std::max(w, 10 * digit9 + 8); // "-150000.00", as the column's sum may be
    else if (c.kind == GridColumn::Kind::Price)
        w = std::max(w, 9 * digit9 + 8);
    return w;
}

// The bands one under the other in the order they print, a little apart, so that the designer shows
// none over another (the engine lays them out by kind; their places only matter on the design canvas).
void stackBands(ReportNode& page)
{
    QList<ReportNode*> bands;
    for (ReportNode& child : page.children())
        if (nodeRole(child.type()) == NodeRole::Band)
            bands << &child;
    std::stable_sort(bands.begin(), bands.end(), [](const ReportNode* a, const ReportNode* b) { return a->top() < b->top(); });
    double y = 0;
    for (ReportNode* b : bands) {
        b->setNumber(QStringLiteral("Top"), y);
        y += b->height() + 20;
    }
}

// A report with more columns than one landscape page holds readably prints without the ones a reader
// misses least (the user adds them back in the designer when wanted), in this order.
void dropWhatDoesNotFit(QList<Col>& cols, double width)
{
    static const QStringList order{"MYBILLCODE", "DBILLCODE", "CUSCODE", "SHMAN", "JK",    "SPCOLOR",
                                   "SPPINPAI",   "IMCODE",    "SPSN",    "SPKG",  "SPNOTE", "ISSH"};
    auto needed = [&] {
        double sum = 0;
        for (const Col& c : cols)
            sum += c.minWidth;
        return sum;
    };
    for (const QString& field : order) {
        if (needed() <= width)
            return;
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) {
                cols.removeAt(i);
                break;
            }
    }
}

// Narrows the columns to the paper's width: first the room above what each needs, then evenly.
void fitWidths(QList<Col>& cols, double width)
{
    double total = 0, spare = 0;
    for (const Col& c : cols) {
        total += c.weight;
        spare += c.weight - std::min(c.weight, c.minWidth);
    }
    if (total <= width)
        return;
    const double over = total - width;
    if (spare >= over) {
        for (Col& c : cols)
            c.weight -= (c.weight - std::min(c.weight, c.minWidth)) * over / spare;
        return;
    }
    for (Col& c : cols) // not even the minimums fit: the grid scales them alike
        c.weight *= width / total;
}

struct BillLayout
{
    QString title;
    QList<QPair<QString, QString>> infoLeft; // caption, expression text
    QList<QPair<QString, QString>> infoRight;
    QList<Col> cols;
    QString moneyField;                    // line amount field summed for the capitals; empty: none
    QList<QPair<QString, QString>> totals; // header money rows under the grid
    QStringList signatures;
    QString copyNote;
};

BillLayout layoutFor(PrintKind kind)
{
    BillLayout l;
    const QString m = ReportInput::kMaster;
    auto mf = [&](const char* f) { return QStringLiteral("[%1]").arg(fieldRef(m, QString::fromLatin1(f))); };
    const QString date = QStringLiteral("[FormatDateTime('yyyy-mm-dd', <主表.\"DDATE\">)]");
    const QList<Col> product{{QStringLiteral("序号"), QString(), 5, Col::Line},
                             {QStringLiteral("商品编码"), QStringLiteral("SPCODE"), 12},
                             {QStringLiteral("商品名称"), QStringLiteral("SPNAME"), 22},
                             {QStringLiteral("规格型号"), QStringLiteral("SPKG"), 12},
                             {QStringLiteral("单位"), QStringLiteral("SPDW"), 6}};
    switch (kind) {
    case PrintKind::btSXCH:
    case PrintKind::btCKJH: {
        const bool out = kind == PrintKind::btSXCH;
        l.title = out ? QStringLiteral("商 品 出 库 单") : QStringLiteral("商 品 入 库 单");
        l.infoLeft = {{out ? QStringLiteral("客户名称：") : QStringLiteral("供应商："), mf("CUSNAME")},
                      {QStringLiteral("联系电话："), mf("CUSPHONE")},
                      {QStringLiteral("地    址："), mf("CUSADDR")}};
        l.infoRight = {{QStringLiteral("单据编号："), mf("BILLCODE")},
                       {QStringLiteral("单据日期："), date},
                       {out ? QStringLiteral("出货仓库：") : QStringLiteral("入货仓库："), mf("CKNAME")}};
        l.cols = product;
        // The discount and the price after it print on every line, so that quantity times the price
        // printed next to the amount gives the amount.
        l.cols << Col{QStringLiteral("数量"), QStringLiteral("SPQTY"), 9, Col::Qty, true}
               << Col{QStringLiteral("单价"), QStringLiteral("SPPRICE"), 9, Col::Price}
               << Col{QStringLiteral("折扣"), QStringLiteral("JK"), 6, Col::Rate}
               << Col{QStringLiteral("折后价"), QStringLiteral("JKPRICE"), 9, Col::Price}
               << Col{QStringLiteral("金额"), QStringLiteral("SPMONEY"), 11, Col::Money, true}
               << Col{QStringLiteral("备注"), QStringLiteral("SPNOTE"), 8};
        l.moneyField = QStringLiteral("SPMONEY");
        l.totals = {{QStringLiteral("优惠金额："), QStringLiteral("[<主表.\"YHMONEY\">]")},
                    {out ? QStringLiteral("应收金额：") : QStringLiteral("应付金额："),
                     QStringLiteral("[<主表.\"YSMONEY\">]")},
                    {out ? QStringLiteral("本次收款：") : QStringLiteral("本次付款："),
                     QStringLiteral("[<主表.\"GETEDMONEY\">]")}};
        l.signatures = out ? QStringList{QStringLiteral("制单人：") + mf("OPERMAN"),
                                         QStringLiteral("审核人：") + mf("SHMAN"),
                                         QStringLiteral("经手人：") + mf("BILLMAN"),
                                         QStringLiteral("仓库签字："), QStringLiteral("客户签收：")}
                           : QStringList{QStringLiteral("制单人：") + mf("OPERMAN"),
                                         QStringLiteral("审核人：") + mf("SHMAN"),
                                         QStringLiteral("经手人：") + mf("BILLMAN"),
                                         QStringLiteral("仓管员签字："), QStringLiteral("送货人签字：")};
        l.copyNote = out ? QStringLiteral("第一联：存根（白）  第二联：客户（红）  第三联：财务（黄）")
                         : QStringLiteral("第一联：存根（白）  第二联：仓库（红）  第三联：财务（黄）");
        break;
    }
    case PrintKind::btCKDB:
        l.title = QStringLiteral("仓 库 调 拨 单");
        l.infoLeft = {{QStringLiteral("调出仓库："), mf("OUTCK")},
                      {QStringLiteral("调入仓库："), mf("INCK")}};
        l.infoRight = {{QStringLiteral("单据编号："), mf("BILLCODE")}, {QStringLiteral("单据日期："), date}};
        l.cols = product;
        l.cols << Col{QStringLiteral("数量"), QStringLiteral("SPQTY"), 9, Col::Qty, true}
               << Col{QStringLiteral("成本价"), QStringLiteral("SPPRICE"), 9, Col::Price}
               << Col{QStringLiteral("金额"), QStringLiteral("SPMONEY"), 11, Col::Money, true}
               << Col{QStringLiteral("备注"), QStringLiteral("SPNOTE"), 10};
        l.moneyField = QStringLiteral("SPMONEY");
        l.signatures = {QStringLiteral("制单人：") + mf("OPERMAN"), QStringLiteral("审核人：") + mf("SHMAN"),
                        QStringLiteral("经手人：") + mf("BILLMAN"), QStringLiteral("调出仓签字："),
                        QStringLiteral("调入仓签字：")};
        l.copyNote = QStringLiteral("第一联：存根（白）  第二联：调出仓（红）  第三联：调入仓（黄）");
        break;
    case PrintKind::btKCPD:
    default:
        l.title = QStringLiteral("库 存 盘 点 单");
        l.infoLeft = {{QStringLiteral("盘点仓库："), mf("CKNAME")},
                      {QStringLiteral("经 手 人："), mf("BILLMAN")}};
        l.infoRight = {{QStringLiteral("单据编号："), mf("BILLCODE")}, {QStringLiteral("盘点日期："), date}};
        l.cols = product;
        l.cols << Col{QStringLiteral("账面数量"), QStringLiteral("SPSYSQTY"), 10, Col::Qty, true}
               << Col{QStringLiteral("实盘数量"), QStringLiteral("SPPDQTY"), 10, Col::Qty, true}
               << Col{QStringLiteral("盈亏数量"), QStringLiteral("SPQTY"), 10, Col::Qty, true}
               << Col{QStringLiteral("备注"), QStringLiteral("SPNOTE"), 10};
        l.signatures = {QStringLiteral("制单人：") + mf("OPERMAN"), QStringLiteral("审核人：") + mf("SHMAN"),
                        QStringLiteral("盘点人签字："), QStringLiteral("仓管员签字："),
                        QStringLiteral("财务签字：")};
        l.copyNote = QStringLiteral("第一联：存根（白）  第二联：仓库（红）  第三联：财务（黄）");
        break;
    }
    return l;
}

} // namespace

ReportDocument ReadyTemplates::billForm(PrintKind kind)
{
    const BillLayout l = layoutFor(kind);
    ReportDocument doc;
    // 241 × 140 mm: the continuous form paper of dot-matrix bill printers (二等分).
    ReportNode& page = doc.addPage(QStringLiteral("Page1"), 241, 140);
    for (const char* mg : {"LeftMargin", "RightMargin"})
        page.setNumber(QString::fromLatin1(mg), 10);
    page.setNumber(QStringLiteral("TopMargin"), 6);
    page.setNumber(QStringLiteral("BottomMargin"), 6);
    const double width = (241 - 20) * kUnitsPerMm;

    // Page header: company, title, bill details (on every page of a long bill).
    const double infoRows = std::max(l.infoLeft.size(), l.infoRight.size());
    // The company, its address and telephone, the bill's title, then its details in two columns.
    const double infoTop = 76;
    ReportNode& head = ReportDocument::addBand(page, BandKind::PageHeader, QStringLiteral("PageHeader1"), 0,
                                               infoTop + 2 + infoRows * 20);
    memo(head, QStringLiteral("CompanyName"), 0, 0, width, 26, QStringLiteral("[CompanyName]"), 16, true,
         QStringLiteral("haCenter"), 0, kHeiTi);
    memo(head, QStringLiteral("CompanyContact"), 0, 26, width, 16,
         QStringLiteral("地址：[CompanyAddress]    电话：[CompanyPhone]    传真：[CompanyFax]"), 8, false,
         QStringLiteral("haCenter"));
    ReportNode& title = memo(head, QStringLiteral("BillTitle"), width * 0.3, 43, width * 0.4, 30, l.title, 15,
                             true, QStringLiteral("haCenter"), 0, kHeiTi);
    title.setAttr(QStringLiteral("Font.Style"), QStringLiteral("5")); // bold, underlined
    for (int i = 0; i < l.infoLeft.size(); ++i)
        memo(head, QStringLiteral("InfoL%1").arg(i + 1), 0, infoTop + i * 20, width * 0.62, 20,
             l.infoLeft[i].first + l.infoLeft[i].second, 10);
    for (int i = 0; i < l.infoRight.size(); ++i)
        memo(head, QStringLiteral("InfoR%1").arg(i + 1), width * 0.64, infoTop + i * 20, width * 0.36, 20,
             l.infoRight[i].first + l.infoRight[i].second, 10);

    GridBands g = grid(page, l.cols, width, 200, ReportInput::kDetail, true);

    // Under the grid: the amount in capitals, the header's money, the note and the signature lines.
    ReportNode& f = *g.footer;
    double y = 24;
    if (!l.moneyField.isEmpty()) {
        memo(f, QStringLiteral("Capitals"), 0, y, width, 24,
             QStringLiteral("合计金额（大写）：[SmallToBig(SUM(%1,MasterData1))]")
                 .arg(fieldRef(ReportInput::kDetail, l.moneyField)),
             10, true, QStringLiteral("haLeft"), 1 | 2 | 8); // the totals row above draws the top rule
        y += 24;
    }
    if (!l.totals.isEmpty()) {
        const double w = width / l.totals.size();
        for (int i = 0; i < l.totals.size(); ++i) {
            ReportNode& m = memo(f, QStringLiteral("Total%1").arg(i + 1), i * w, y, w, 22,
                                 l.totals[i].first + l.totals[i].second, 10);
            numeric(m, QStringLiteral("%2.2n"));
        }
        y += 22;
    }
    memo(f, QStringLiteral("Note"), 0, y, width, 22, QStringLiteral("备注：[<主表.\"BILLNOTE\">]"), 10);
    y += 30;
    // Signatures: the caption, then a rule to sign on (with the name when the bill has one).
    const double sw = std::floor(width / l.signatures.size());
    for (int i = 0; i < l.signatures.size(); ++i) {
        const qsizetype colon = l.signatures[i].indexOf(QStringLiteral("："));
        const QString caption = l.signatures[i].left(colon + 1);
        const QString value = l.signatures[i].mid(colon + 1);
        const double cw = std::ceil(caption.size() * 10 * 96.0 / 72.0) + 4; // 10 pt characters
        memo(f, QStringLiteral("Sign%1").arg(i + 1), i * sw, y, cw, 22, caption, 10);
        memo(f, QStringLiteral("SignName%1").arg(i + 1), i * sw + cw, y, sw - cw - 12, 22, value, 10, false,
             QStringLiteral("haCenter"), 8)
            .setFlag(QStringLiteral("WordWrap"), false);
    }
    y += 24;
    f.setNumber(QStringLiteral("Height"), y);

    pageFooter(page, width, 1000, l.copyNote);
    stackBands(page);
    return doc;
}

ReportDocument ReadyTemplates::label(double widthMm, double heightMm)
{
    ReportDocument doc;
    ReportNode& page = doc.addPage(QStringLiteral("Page1"), widthMm, heightMm);
    for (const char* mg : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        page.setNumber(QString::fromLatin1(mg), 1.5);
    const double w = (widthMm - 3) * kUnitsPerMm;
    const double h = (heightMm - 3) * kUnitsPerMm;
    ReportNode& data =
        ReportDocument::addBand(page, BandKind::MasterData, QStringLiteral("MasterData1"), 0, h);
    data.setAttr(QStringLiteral("DataSetName"), ReportInput::kMaster);
    // Three lines of text over the barcode: the name, the price with its unit, the specification and
    // colour; each on its own line, so that a long price never runs into the specification.
    const double small = heightMm <= 30 ? 7 : 8;
    const double row = std::floor(h * (heightMm <= 30 ? 0.16 : 0.15));
    memo(data, QStringLiteral("Name"), 0, 0, w, row, QStringLiteral("[<主表.\"SpName\">]"), int(small + 2),
         true, QStringLiteral("haCenter"), 0, kHeiTi)
        .setFlag(QStringLiteral("WordWrap"), false);
    ReportNode& price = memo(data, QStringLiteral("Price"), 0, row, w, row,
                             QStringLiteral("￥[<主表.\"SpOutPrice\">]/[<主表.\"SpDW\">]"), int(small + 2),
                             true, QStringLiteral("haCenter"));
    price.setFlag(QStringLiteral("WordWrap"), false);
    numeric(price, QStringLiteral("%2.2f"));
    memo(data, QStringLiteral("Spec"), 0, row * 2, w, row,
         QStringLiteral("[<主表.\"SpKg\">] [<主表.\"SpColor\">]"), int(small), false, QStringLiteral("haCenter"))
        .setFlag(QStringLiteral("WordWrap"), false);
    ReportDocument::addBarcode(data, QStringLiteral("BarCode1"), w * 0.04, row * 3 + 1, w * 0.92,
                               h - row * 3 - 2, QStringLiteral("bcCode128"),
                               QStringLiteral("<主表.\"SpSN\">"))
        .setFlag(QStringLiteral("ShowText"), true);
    return doc;
}

QList<ReadyTemplates::Ready> ReadyTemplates::all()
{
    QList<Ready> out;
    out << Ready{PrintKind::btSXCH, QStringLiteral("商品出库单（标准格式）"), billForm(PrintKind::btSXCH)}
        << Ready{PrintKind::btCKJH, QStringLiteral("商品入库单（标准格式）"), billForm(PrintKind::btCKJH)}
        << Ready{PrintKind::btCKDB, QStringLiteral("仓库调拨单（标准格式）"), billForm(PrintKind::btCKDB)}
        << Ready{PrintKind::btKCPD, QStringLiteral("库存盘点单（标准格式）"), billForm(PrintKind::btKCPD)};

    // Reports: a landscape A4 list of the report's columns with its sums.
    QSet<QString> done;
    for (const ReportDefinition& def : ReportCatalogue::all()) {
        const auto kind = PrintKinds::fromName(def.printKind);
        if (!kind || done.contains(def.printKind))
            continue;
        done.insert(def.printKind);
        ReportDocument doc;
        ReportNode& page = doc.addPage(QStringLiteral("Page1"), 210, 297, true);
        const double width = (297 - 20) * kUnitsPerMm;
        ReportNode& head =
            ReportDocument::addBand(page, BandKind::PageHeader, QStringLiteral("PageHeader1"), 0, 78);
        memo(head, QStringLiteral("CompanyName"), 0, 0, width, 26, QStringLiteral("[CompanyName]"), 14, true,
             QStringLiteral("haCenter"), 0, kHeiTi);
        memo(head, QStringLiteral("ReportTitle"), 0, 26, width, 28, PrintKinds::title(*kind), 15, true,
             QStringLiteral("haCenter"), 0, kHeiTi);
        if (def.dated) // the stock view and the warnings have no period
            memo(head, QStringLiteral("Period"), 0, 56, width * 0.6, 20,
                 QStringLiteral("统计期间：[FormatDateTime('yyyy-mm-dd', <dBeginDate>)] 至 "
                                "[FormatDateTime('yyyy-mm-dd', <dEndDate>)]"),
                 9);
        memo(head, QStringLiteral("PrintDate"), width * 0.6, 56, width * 0.4, 20,
             QStringLiteral("打印日期：[FormatDateTime('yyyy-mm-dd', <Date>)]"), 9, false,
             QStringLiteral("haRight"));
        QList<Col> cols{{QStringLiteral("序号"), QString(), 45, Col::Line}};
        cols.first().minWidth = 36; // "序号" and three digits
        bool anySum = false;
        for (const GridColumn& c : def.columns(ReportFilter{})) {
            if (!c.visible)
                continue;
            Col col{c.caption, c.field, std::max(double(std::clamp(c.width, 40, 220)), printedWidth(c))};
            col.noWrap = unbroken(c);
            col.minWidth = printedWidth(c);
            switch (c.kind) {
            case GridColumn::Kind::Quantity:
                col.kind = Col::Qty;
                break;
            case GridColumn::Kind::Price:
                col.kind = Col::Price;
                break;
            case GridColumn::Kind::Money:
                col.kind = Col::Money;
                break;
            case GridColumn::Kind::Integer:
                col.kind = Col::Integer;
                break;
            case GridColumn::Kind::Boolean:
                col.kind = Col::Boolean;
                col.trueText = c.trueText;
                col.falseText = c.falseText;
                break;
            default:
                break;
            }
            col.sum = c.footerSum;
            anySum = anySum || c.footerSum;
            cols << col;
        }
        dropWhatDoesNotFit(cols, width);
        fitWidths(cols, width);
        grid(page, cols, width, 120, ReportInput::kDetail, anySum, 22);
        pageFooter(page, width, 1000, QStringLiteral("制表人：                审核人："));
        stackBands(page);
        out << Ready{*kind, PrintKinds::title(*kind) + QStringLiteral("（标准格式）"), doc};
    }

    out << Ready{PrintKind::btBarCodeBySn, QStringLiteral("条码标签 40×30mm"), label(40, 30)}
        << Ready{PrintKind::btBarCodeBySn, QStringLiteral("条码标签 50×30mm"), label(50, 30)}
        << Ready{PrintKind::btBarCodeBySn, QStringLiteral("条码标签 60×40mm"), label(60, 40)};
    return out;
}

QStringList ReadyTemplates::ensure(db::Connection& con)
{
    QStringList added;
    con.transact([&](db::Transaction& tra) {
        added.clear();
        for (const Ready& r : all()) {
            if (tra.queryOne(QStringLiteral("SELECT 1 FROM REPORTS WHERE REPORTNAME=?"), {r.name}))
                continue; // a template of that name stays as it is
            const auto order = tra.queryOne(
                QStringLiteral("SELECT COALESCE(MAX(ORDERNO), 0) + 1 AS N FROM REPORTS WHERE TYPE=?"),
                {int(r.kind)});
            tra.exec(QStringLiteral("insert into reports(orderno, isvisible, type, reportname, "
                                    "reportobj)VALUES(?, ?, ?, ?, ?)"),
                     {order ? int(order->integer(QStringLiteral("N"))) : 1, true, int(r.kind), r.name,
                      ReportFile::write(r.document)});
            added << r.name;
        }
    });
    return added;
}

} // namespace qv::print

// The report engine through its output: PDF pages read back with pdftotext, labels decoded from rendered
// pages with zbarimg, and bills printed from a real account set.
#include "PdfText.h"
#include "SessionFixture.h"

#include "core/Error.h"
#include "services/bills/BillStore.h"
#include "services/printing/PrintData.h"
#include "services/printing/ReadyTemplates.h"
#include "services/printing/ReportFile.h"
#include "services/printing/TemplateStore.h"
#include "services/printing/engine/ReportEngine.h"
#include "services/printing/engine/ReportPainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::print;

namespace {

// Builds rows that share one heap copy of the column names, so each row reads its fields by those
// names; every inner list must hold one value per name, in the same order.
db::Rows rows(const QStringList& names, const QList<QList<db::Value>>& values)
{
    auto shared = std::make_shared<const QStringList>(names);
    db::Rows out;
    for (const auto& v : values)
        out << db::Row(shared, v);
    return out;
}

// Runs a command-line tool and returns its standard output. It waits at most 60 seconds. On a
// timeout or crash it returns a bracketed marker instead, so a comparison that fails shows why.
// The exit code is not checked, so a tool that prints nothing yields an empty string.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    if (p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 crashed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

using qvtest::pdfPages;

// A local name for the shared helper, so the tests compare page text in its squeezed form, both
// the text read back and the expected strings.
QString squeeze(const QString& s)
{
    return qvtest::squeezed(s);
}

// Builds one bill header row and `lines` detail rows. Line i has code SP plus i padded to four
// digits (SP0007), quantity i, price 1.25 and amount i × 1.25 rounded half-even, so the sums are
// known in advance.
ReportInput billInput(int lines)
{
    ReportInput in;
    in.master = rows(
        {"BILLCODE", "DDATE", "CUSNAME", "CUSPHONE", "CUSADDR", "CKNAME", "BILLMAN", "OPERMAN", "SHMAN",
         "YHMONEY", "YSMONEY", "GETEDMONEY", "BILLNOTE"},
        {{"CK.20261201-00007", QDate(2026, 12, 1), "华联超市", "0571-8888", "文一路 1 号", "总仓", "张三",
          "李四", "王五", Decimal::parse("0.5"), Decimal::parse("100"), Decimal::parse("60"), "月结"}});
    QList<QList<db::Value>> detail;
    for (int i = 1; i <= lines; ++i)
        detail.append({QStringLiteral("SP%1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("商品%1号").arg(i), "500ml", "瓶", Decimal::fromInt(i),
                       Decimal::parse("1.25"), Decimal::fromInt(1), Decimal::parse("1.25"),
                       Decimal::fromInt(i).mul(Decimal::parse("1.25"), Decimal::Rounding::HalfEven),
                       QString(), i});
    in.detail = rows(
        {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPQTY", "SPPRICE", "JK", "JKPRICE", "SPMONEY", "SPNOTE", "SH"},
        detail);
    // The group name keeps its leading space as written; the templates are expected to refer to
    // these variables under that exact group.
    in.addTextVariable(" 公司信息", "CompanyName", "杭州某某商贸有限公司");
    in.addTextVariable(" 公司信息", "CompanyAddress", "杭州市文一路 1 号");
    in.addTextVariable(" 公司信息", "CompanyPhone", "0571-88001234");
    in.addTextVariable(" 公司信息", "CompanyFax", "0571-88001235");
    in.addFunction("SmallToBig", "function SmallToBig(dSmall: real): string;",
                   [](const QList<ReportValue>& a) {
                       return ReportValue::fromText(QStringLiteral("大写") + a.value(0).toText());
                   });
    return in;
}

// Rows for every field a document names in `dataset`, with values as wide as real ones: long names,
// full bill codes and barcodes, amounts in the millions.
// With `largest`, the amounts, prices and quantities are the widest a NUMERIC(18,4) column holds.
db::Rows sampleRowsFor(const ReportDocument& doc, const QString& dataset, int count, bool largest = false)
{
    // Fields are found in the document's serialized text. The pattern matches `dataset.` followed
    // by a quote, whether written literally or escaped as &quot; or &#34;. Each distinct name is
    // kept once, compared without case, in its first spelling.
    const QString text = QString::fromUtf8(ReportFile::write(doc));
    QStringList names;
    const QRegularExpression ref(QStringLiteral("%1\\.(?:&quot;|&#34;|\")([A-Za-z0-9_]+)").arg(dataset));
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const QString f = it.next().captured(1);
        if (!names.contains(f, Qt::CaseInsensitive))
            names << f;
    }
    // Values as long as a shop's real ones usually are.
    const QHash<QString, QString> texts{{"SPNAME", "晨光中性笔0.5mm黑色"}, {"CUSNAME", "杭州西湖书店有限公司"},
                                        {"SPKG", "0.5mm"},          {"SPCOLOR", "黑色"},
                                        {"SPPINPAI", "晨光"},        {"SPDW", "盒"},
                                        {"CKNAME", "总仓"},          {"INCK", "分仓"},
                                        {"OUTCK", "总仓"},           {"CUSADDR", "杭州市西湖区文三路100号"},
                                        {"CUSPHONE", "0571-88886666"}, {"IMCODE", "CGZXB05MMHS"},
                                        {"BILLNOTE", "月结30天"},     {"SPNOTE", "礼盒装"}};
    // Fourteen integer and four fraction digits: the largest value NUMERIC(18,4) holds.
    const Decimal widest = Decimal::parse(QStringLiteral("99999999999999.9999"));
    QList<QList<db::Value>> values;
    for (int i = 0; i < count; ++i) {
        QList<db::Value> row;

        // The branches are tried in order, and the order decides the value. JK and JKPRICE come
        // before the generic PRICE match. MONEY/LR/COST/AMOUNT come before PRICE. BILLCODE comes
        // before the generic CODE ending. For example, SPMONEY gets 123456.78, SPPRICE gets
        // 1268.50, and an unknown name falls through to the plain text.
        for (const QString& n : names) {
            const QString f = n.toUpper();
            if (texts.contains(f))
                row << db::Value(texts[f]);
            else if (f == "JK") // a discounted line: 1268.50 at 0.9
                row << db::Value(Decimal::parse(QStringLiteral("0.9")));
            else if (f == "JKPRICE")
                row << db::Value(Decimal::parse(QStringLiteral("1141.65")));
            else if (f.contains("MONEY") || f.contains("LR") || f.contains("COST") || f.contains("AMOUNT"))
                row << db::Value(Decimal::parse(QStringLiteral("123456.78")));
            else if (f.contains("PRICE"))
                row << db::Value(Decimal::parse(QStringLiteral("1268.50")));
            else if (f.contains("QTY"))
                row << db::Value(Decimal::parse(QStringLiteral("-12500")));
            else if (f.endsWith("BILLCODE"))
                row << db::Value(QStringLiteral("CK.20261213-%1").arg(i + 1, 5, 10, QLatin1Char('0')));
            else if (f == "SPSN")
                row << db::Value(QStringLiteral("6901234567892"));
            else if (f.endsWith("DATE"))
                row << db::Value(QDate(2026, 12, 13));
            else if (f.startsWith("IS") || f.endsWith("STATE"))
                row << db::Value(true);
            else if (f.endsWith("CODE"))
                row << db::Value(QStringLiteral("S%1").arg(10000 + i));
            else if (f.endsWith("MAN"))
                row << db::Value(QStringLiteral("欧阳明远"));
            else
                row << db::Value(QStringLiteral("文具用品"));
        }
        // The second pass overwrites values in place: row[k] belongs to names[k] because the first
        // pass appended one value per name in the same order. JK is skipped so the discount stays
        // 0.9 rather than becoming huge.
        for (int k = 0; largest && k < names.size(); ++k) {
            const QString f = names[k].toUpper();
            if (f == "JK")
                continue;
            if (f.contains("MONEY") || f.contains("LR") || f.contains("COST") || f.contains("AMOUNT") ||
                f.contains("PRICE"))
                row[k] = db::Value(widest);
            else if (f.contains("QTY"))
                row[k] = db::Value(Decimal::parse(QStringLiteral("-99999999999999.9999")));
            else if (f == "CUSADDR")
                row[k] = db::Value(QStringLiteral("杭州市西湖区文三路100号华星时代广场A座1801室"));
        }
        // Each row gets the same values except for codes, which carry the row index, so rows stay
        // distinguishable.
        values << row;
    }
    return rows(names, values);
}

} // namespace

// Files written by the tests go into m_dir, which is removed when the test object is destroyed.
// Session access (openSession, con, m_session) comes from the fixture base.
class TestReportEngine : public QObject, public qvtest::SessionFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Every test writes its PDFs and PNGs under this directory, so a failed creation stops the run
    // here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void longBillBreaksPagesWithRepeatedHeaders()
    {
        // Three hundred detail lines on the stock-out bill form must spread over more than five
        // pages. The rendered PDF must have exactly as many pages as the prepared report.
        const ReportDocument doc = ReadyTemplates::billForm(PrintKind::btSXCH);
        const PreparedReport report = ReportEngine::prepare(doc, billInput(300));
        QVERIFY(report.pages.size() > 5);
        const QString pdf = m_dir.filePath("long.pdf");
        ReportPainter::writePdf(report, pdf);
        // Setting QV_KEEP_PRINTS to a directory keeps a copy of the PDF for inspection after the
        // run.
        if (qEnvironmentVariableIsSet("QV_KEEP_PRINTS"))
            QFile::copy(pdf, qEnvironmentVariable("QV_KEEP_PRINTS") + "/long.pdf");
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), report.pages.size());
        const int n = pages.size();
        int lastLine = 0;
        // Each page must repeat the company name, the column headers and its own "page i of n"
        // text. For example, page 2 of 7 must contain 第2页/共7页.
        for (int i = 0; i < n; ++i) {
            const QString page = squeeze(pages[i]);
            QVERIFY2(page.contains("杭州某某商贸有限公司"), qPrintable(pages[i]));
            QVERIFY2(page.contains("商品名称") && page.contains("数量"),
                     qPrintable(QString("page %1 lacks the column header").arg(i + 1)));
            QVERIFY2(page.contains(QString("第%1页/共%2页").arg(i + 1).arg(n)), qPrintable(pages[i]));
            // the lines go on where the last page stopped (a last page may hold only the totals)
            if (lastLine < 300)
                QVERIFY2(page.contains(QString("商品%1号").arg(lastLine + 1)),
                         qPrintable(QString("page %1 misses line %2").arg(i + 1).arg(lastLine + 1)));
            // Advances past every consecutive line number found on this page. The next page must
            // then start with lastLine + 1. 商品1号 is not a substring of 商品10号, so matching does not
            // jump ahead.
            while (page.contains(QString("商品%1号").arg(lastLine + 1)))
                ++lastLine;
        }
        QCOMPARE(lastLine, 300);
        // totals once, on the last page: quantities 1..300 sum to 45150; amounts to 45150 × 1.25
        const QString last = squeeze(pages.last());
        QVERIFY2(last.contains("45150.00"), qPrintable(pages.last()));
        QVERIFY2(last.contains("56,437.50"), qPrintable(pages.last()));
        QVERIFY2(last.contains(squeeze("合计金额（大写）：大写56437.5")), qPrintable(pages.last()));
        // The totals band is printed only at the end, so the first of several pages must not carry
        // it.
        QVERIFY(!squeeze(pages.first()).contains("合计金额"));
        QVERIFY(last.contains("客户签收"));
        QVERIFY(last.contains("CK.20261201-00007"));
        QVERIFY(last.contains("2026-12-01"));
    }

    // Runs the check once with a serif face and once with a sans face.
    void everyGb2312CharacterIsReadBackFromThePdf_data()
    {
        QTest::addColumn<QString>("font");
        QTest::newRow("serif") << QStringLiteral("宋体");
        QTest::newRow("sans") << QStringLiteral("黑体");
    }

    // Each hanzi of GB2312 printed and read back by pdftotext: the text layer must hold the very characters,
    // not the radicals or traditional forms that share their glyphs.
    void everyGb2312CharacterIsReadBackFromThePdf()
    {
        QFETCH(QString, font);
        // The test cannot run without a GB2312 codec in Qt, so that is verified before anything is
        // decoded.
        QStringDecoder gb("GB2312");
        QVERIFY(gb.isValid());
        QStringList rowsOfHanzi;
        // Builds every two-byte code in rows 0xB0–0xF7 and cells 0xA1–0xFE: 72 rows of 94 cells,
        // 6768 codes. Only decoded characters in the CJK Unified Ideographs block are kept.
        for (int row = 0xB0; row <= 0xF7; ++row) {
            QByteArray codes;
            for (int cell = 0xA1; cell <= 0xFE; ++cell)
                codes.append(char(row)).append(char(cell));
            QString text;
            const QString decoded = gb.decode(codes);
            for (const QChar c : decoded)
                if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) // the row's unused cells left out
                    text += c;
            rowsOfHanzi << text;
        }
        // After the unused cells are dropped, 6768 codes leave the 6763 hanzi that the list is
        // expected to hold.
        QCOMPARE(rowsOfHanzi.join(QString()).size(), 6763);
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 300, 300);
        ReportNode& band = ReportDocument::addBand(page, BandKind::ReportTitle, "ReportTitle1", 0, 1100);
        // One memo per GB2312 row, 15 units high and stacked, so 72 rows fill 1080 of the band's
        // 1100 units. Word wrap is off, so each row stays a single line in the PDF and maps to a
        // single output line.
        for (int i = 0; i < rowsOfHanzi.size(); ++i) {
            ReportNode& m = ReportDocument::addMemo(band, QStringLiteral("Row%1").arg(i), 0, i * 15, 1100, 15,
                                                    rowsOfHanzi[i]);
            m.setAttr("Font.Name", font);
            m.setAttr("Font.Size", "8");
            m.setAttr("WordWrap", "False");
        }
        const QString pdf = m_dir.filePath("gb2312-" + font + ".pdf");
        ReportPainter::writePdf(ReportEngine::prepare(doc, ReportInput()), pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList read = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        QStringList lines;
        // Whitespace is removed and blank lines are dropped, so lines[i] lines up with
        // rowsOfHanzi[i] even if pdftotext inserts spaces or empty lines.
        for (QString line : read) {
            line.remove(QRegularExpression(QStringLiteral("\\s")));
            if (!line.isEmpty())
                lines << line;
        }
        // Lists each wrong character as expected→read. A missing character shows as expected→ with
        // nothing after it. Only the first 60 are printed in the failure message.
        QStringList wrong;
        for (int i = 0; i < rowsOfHanzi.size(); ++i) {
            const QString got = lines.value(i);
            for (int k = 0; k < rowsOfHanzi[i].size(); ++k)
                if (k >= got.size() || got[k] != rowsOfHanzi[i][k])
                    wrong << rowsOfHanzi[i][k] + QStringLiteral("→") + got.mid(k, 1);
        }
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QString::number(wrong.size()) + ": " + wrong.mid(0, 60).join(' ')));
        // This final comparison also catches extra lines or extra characters that the
        // character-by-character loop does not look at.
        QCOMPARE(lines, rowsOfHanzi);
    }

    void numbersAreFormattedOnceAndExactly()
    {
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 210, 297);
        ReportNode& data = ReportDocument::addBand(page, BandKind::MasterData, "MasterData1", 0, 20);
        // The band repeats once per row of the 从表 detail dataset, which the memos then refer to by
        // field.
        data.setAttr("DataSetName", "从表");
        ReportNode& m = ReportDocument::addMemo(data, "Amount", 0, 0, 300, 20, "金额=[<从表.\"X\">]");
        // %2.2n prints with thousands separators and two decimals. The Plain memo beside it has no
        // format and shows the stored decimal unchanged.
        m.setAttr("DisplayFormat.FormatStr", "%2.2n");
        m.setAttr("DisplayFormat.Kind", "fkNumeric");
        ReportDocument::addMemo(data, "Plain", 300, 0, 300, 20, "原值=[<从表.\"X\">]");
        ReportNode& footer = ReportDocument::addBand(page, BandKind::Footer, "Footer1", 40, 20);
        ReportNode& s =
            ReportDocument::addMemo(footer, "Sum", 0, 0, 300, 20, "总计=[SUM(<从表.\"X\">,MasterData1)]");
        // Four decimals show that the sum is taken from the exact values, not the rounded ones:
        // 123456789012.3456 + 0.0001 + 0.005 = 123456789012.3507.
        s.setAttr("DisplayFormat.FormatStr", "#,##0.0000");
        s.setAttr("DisplayFormat.Kind", "fkNumeric");
        ReportInput in;
        in.detail = rows(
            {"X"},
            {{Decimal::parse("123456789012.3456")}, {Decimal::parse("0.0001")}, {Decimal::parse("0.005")}});
        const PreparedReport r = ReportEngine::prepare(doc, in);
        QStringList texts;
        for (const auto& item : r.pages.first().items)
            texts << item.text;
        // 123456789012.3456 with two decimals and separators becomes 123,456,789,012.35.
        QVERIFY2(texts.contains("金额=123,456,789,012.35"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("原值=123456789012.3456"));
        QVERIFY(texts.contains("金额=0.01")); // 0.005 rounds half away from zero once, at the end
        QVERIFY(texts.contains("总计=123,456,789,012.3507"));
    }

    // A page footer's SUM is the sum of the rows printed on its own page, not a running total.
    void pageFooterSumsAreEachPagesOwn()
    {
        ReportDocument doc;
        // The page size and the 20-unit row height leave room for only part of the 25 rows, so the
        // test expects two or three pages.
        ReportNode& page = doc.addPage("Page1", 100, 80); // about ten rows a page
        ReportNode& data = ReportDocument::addBand(page, BandKind::MasterData, "MasterData1", 0, 20);
        data.setAttr("DataSetName", "从表");
        ReportDocument::addMemo(data, "Q", 0, 0, 200, 20, "行[<从表.\"Q\">]");
        ReportNode& footer = ReportDocument::addBand(page, BandKind::PageFooter, "PageFooter1", 200, 20);
        ReportDocument::addMemo(footer, "S", 0, 0, 200, 20, "本页合计[SUM(<从表.\"Q\">,MasterData1)]");
        QList<QList<db::Value>> values;
        // The values are squares (1, 4, 9 … 625), so no two pages' row sums can match by accident.
        // A footer that showed a running total would differ from its own page's sum.
        for (int i = 1; i <= 25; ++i)
            values.append({i * i});
        ReportInput in;
        in.detail = rows({"Q"}, values);
        const PreparedReport r = ReportEngine::prepare(doc, in);
        QVERIFY2(r.pages.size() >= 2 && r.pages.size() <= 3, qPrintable(QString::number(r.pages.size())));
        int rowsSeen = 0;
        // For each page, the values of its 行 items are added and compared with the page's single
        // 本页合计 text. Exactly one footer per page is required.
        for (int p = 0; p < r.pages.size(); ++p) {
            qint64 own = 0;
            QStringList footers;
            for (const PreparedItem& item : r.pages[p].items) {
                if (item.text.startsWith("行")) {
                    own += item.text.mid(1).toLongLong();
                    ++rowsSeen;
                } else if (item.text.startsWith("本页合计")) {
                    footers << item.text;
                }
            }
            QVERIFY(own > 0);
            QCOMPARE(footers, QStringList{QStringLiteral("本页合计%1").arg(own)});
        }
        // Every row must appear exactly once across all pages.
        QCOMPARE(rowsSeen, 25);
    }

    void groupsCloseWithTheirSums()
    {
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 210, 297);
        ReportNode& gh = ReportDocument::addBand(page, BandKind::GroupHeader, "GroupHeader1", 0, 20);
        // A group starts whenever the CK field changes. The rows below are already ordered by CK,
        // so there are two groups.
        gh.setAttr("Condition", "从表.\"CK\"");
        ReportDocument::addMemo(gh, "G", 0, 0, 300, 20, "仓库：[<从表.\"CK\">]");
        ReportNode& data = ReportDocument::addBand(page, BandKind::MasterData, "MasterData1", 30, 20);
        data.setAttr("DataSetName", "从表");
        ReportDocument::addMemo(data, "Q", 0, 0, 300, 20, "[Line#]:[<从表.\"Q\">]");
        ReportNode& gf = ReportDocument::addBand(page, BandKind::GroupFooter, "GroupFooter1", 60, 20);
        ReportDocument::addMemo(gf, "S", 0, 0, 300, 20,
                                "小计[SUM(<从表.\"Q\">,MasterData1)]/[COUNT(MasterData1)]");
        ReportNode& sum = ReportDocument::addBand(page, BandKind::ReportSummary, "ReportSummary1", 90, 20);
        ReportDocument::addMemo(sum, "T", 0, 0, 300, 20, "总计[SUM(<从表.\"Q\">,MasterData1)]");
        ReportInput in;
        in.detail = rows({"CK", "Q"}, {{"东仓", 1}, {"东仓", 2}, {"西仓", 10}, {"西仓", 20}, {"西仓", 30}});
        const PreparedReport r = ReportEngine::prepare(doc, in);
        QStringList texts;
        for (const auto& item : r.pages.first().items)
            texts << item.text;
        // The expected texts show that Line# keeps counting across groups (3, 4, 5 in the second
        // group), while SUM and COUNT in the group footer cover only their own group. The summary
        // total is 3 + 60 = 63.
        QCOMPARE(texts, QStringList({"仓库：东仓", "1:1", "2:2", "小计3/2", "仓库：西仓", "3:10", "4:20",
                                     "5:30", "小计60/3", "总计63"}));
    }

    void labelsCarryReadableBarcodes()
    {
        const ReportDocument doc = ReadyTemplates::label(60, 40);
        ReportInput in;
        in.master = rows({"SpName", "SpKg", "SpColor", "SpDW", "SpSN", "SpOutPrice", "SpPrintQty"},
                         {{"矿泉水", "550ml", "白", "瓶", "6901234567892", Decimal::parse("2.5"), 2},
                          {"可乐", "330ml", "红", "罐", "ABC-123", Decimal::parse("3"), 1}});
        // labelRows is expected to repeat each row by its SpPrintQty, 2 + 1, so three labels and
        // three pages follow.
        in.master = PrintData::labelRows(in.master);
        // The label template is given the same rows as both master and detail.
        in.detail = in.master;
        const PreparedReport r = ReportEngine::prepare(doc, in);
        QCOMPARE(r.pages.size(), 3);
        QVERIFY(r.warnings.isEmpty());
        const QStringList expected{"6901234567892", "6901234567892", "ABC-123"};
        // Each page is rendered at 300 dpi and decoded with zbarimg --raw, which prints only the
        // decoded data. The two copies of the first label must both scan.
        for (int i = 0; i < 3; ++i) {
            const QString png = m_dir.filePath(QString("label%1.png").arg(i));
            QVERIFY(ReportPainter::renderPage(r.pages[i], 300).save(png));
            const QString decoded = run("zbarimg", {"--raw", "-q", png}).trimmed();
            QCOMPARE(decoded, expected[i]);
        }
        // the price and name print too
        const QString pdf = m_dir.filePath("labels.pdf");
        ReportPainter::writePdf(r, pdf);
        if (qEnvironmentVariableIsSet("QV_KEEP_PRINTS"))
            QFile::copy(pdf, qEnvironmentVariable("QV_KEEP_PRINTS") + "/labels.pdf");
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 3);
        // The price must print with two decimals and the unit, so 2.5 per bottle reads as ￥2.50/瓶.
        QVERIFY2(squeeze(pages[0]).contains("矿泉水") && squeeze(pages[0]).contains(squeeze("￥2.50/瓶")),
                 qPrintable(pages[0]));
    }

    void code39OnLabelsScansOrIsRefused_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("scans");
        // Each row gives a label size, the value, and whether it fits. On a 40×30 label, 24 Code
        // 39 characters must be refused, while 6 characters or 13 digits must scan.
        QTest::newRow("40×30, 13 digits") << 40.0 << 30.0 << "6901234567892" << true;
        QTest::newRow("40×30, 24 characters") << 40.0 << 30.0 << "SP-2026-12-000123-ABCDEF" << false;
        QTest::newRow("40×30, 6 characters") << 40.0 << 30.0 << "QV2026" << true;
        QTest::newRow("60×40, 13 digits") << 60.0 << 40.0 << "6901234567892" << true;
        QTest::newRow("60×40, 8 characters") << 60.0 << 40.0 << "SP-00123" << true;
    }
    // Code 39 at the width a label gives it: it scans from a 300-dpi page, or the print says the barcode is
    // too narrow instead of printing something no scanner reads without a word.
    void code39OnLabelsScansOrIsRefused()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, value);
        QFETCH(bool, scans);
        ReportDocument doc = ReadyTemplates::label(width, height);
        // The label template's barcode is switched to Code 39 in place, leaving the rest of the
        // label unchanged.
        doc.root().find("BarCode1")->setAttr("BarType", "bcCode39");
        ReportInput in;
        in.master = rows({"SpName", "SpKg", "SpColor", "SpDW", "SpSN", "SpOutPrice", "SpPrintQty"},
                         {{"矿泉水", "550ml", "白", "瓶", value, Decimal::parse("2.5"), 1}});
        in.detail = in.master;
        const PreparedReport r = ReportEngine::prepare(doc, in);
        const QString png = m_dir.filePath("code39.png");
        QVERIFY(ReportPainter::renderPage(r.pages.first(), 300).save(png));
        const QString decoded = run("zbarimg", {"--raw", "-q", png}).trimmed();
        // A value that fits must scan back exactly and leave no warnings. One that does not fit
        // must produce exactly one warning, beginning with the object name and a full-width colon.
        // The scan result is not checked in that case.
        if (scans) {
            QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join('\n')));
            QCOMPARE(decoded, value);
        } else {
            QCOMPARE(r.warnings.size(), 1);
            QVERIFY2(r.warnings.first().startsWith("BarCode1：条码太窄"), qPrintable(r.warnings.first()));
        }
    }

    void barcodeSymbologies_data()
    {
        QTest::addColumn<QString>("barType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        // Each row gives the symbology, the value, and what zbarimg must read. EAN-13 and EAN-8
        // are given without their check digit, and the decoded text includes it: 690123456789 →
        // 6901234567892, 1234567 → 12345670.
        QTest::newRow("code128") << "bcCode128"
                                 << "QV-2026/12"
                                 << "QV-2026/12";
        QTest::newRow("ean13") << "bcCodeEAN13"
                               << "690123456789"
                               << "6901234567892";
        QTest::newRow("interleaved 2 of 5") << "bcCode_2_5_interleaved"
                                            << "12345670"
                                            << "12345670";
        QTest::newRow("code39") << "bcCode39"
                                << "QV2026"
                                << "QV2026";
        QTest::newRow("ean8") << "bcCodeEAN8"
                              << "1234567"
                              << "12345670";
        // A type given by zint's own name, rather than the bc… form, must be accepted as well.
        QTest::newRow("zint's own name") << "C25INTER"
                                         << "246802"
                                         << "246802";
        QTest::newRow("qr") << "bcCodeQR"
                            << "出库单 CK.20261201-00007"
                            << "出库单 CK.20261201-00007";
    }
    void barcodeSymbologies()
    {
        QFETCH(QString, barType);
        QFETCH(QString, value);
        QFETCH(QString, decoded);
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 80, 60);
        ReportNode& title = ReportDocument::addBand(page, BandKind::ReportTitle, "ReportTitle1", 0, 150);
        // The value is wrapped in single quotes so the expression evaluates to that literal text
        // rather than being read as a field.
        ReportDocument::addBarcode(title, "B", 10, 10, 200, 120, barType, "'" + value + "'");
        const PreparedReport r = ReportEngine::prepare(doc, ReportInput{});
        QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join('\n')));
        const QString png = m_dir.filePath("code.png");
        QVERIFY(ReportPainter::renderPage(r.pages.first(), 300).save(png));
        QCOMPARE(run("zbarimg", {"--raw", "-q", png}).trimmed(), decoded);
    }

    void aValueTheSymbologyRefusesIsReported()
    {
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 80, 60);
        ReportNode& title = ReportDocument::addBand(page, BandKind::ReportTitle, "ReportTitle1", 0, 150);
        // Letters cannot be encoded in EAN-13, and bcNoSuchCode is not a known type. Each must
        // produce its own warning, in object order, prefixed with the object's name.
        ReportDocument::addBarcode(title, "B", 10, 10, 200, 120, "bcCodeEAN13", "'ABC'");
        ReportDocument::addBarcode(title, "C", 10, 10, 200, 120, "bcNoSuchCode", "'4711'");
        const PreparedReport r = ReportEngine::prepare(doc, ReportInput{});
        QCOMPARE(r.warnings.size(), 2);
        QVERIFY(r.warnings.first().startsWith("B："));
        // an unknown type is named, not the value
        QVERIFY2(r.warnings.last().startsWith("C：") && r.warnings.last().contains("bcNoSuchCode") &&
                     !r.warnings.last().contains("4711"),
                 qPrintable(r.warnings.last()));
    }

    // Objects placed on the page outside any band print (a label page made that way was blank), and a
    // page with nothing on it is reported instead of passing as a printed page.
    void pageLevelObjectsPrintAndBlankPagesAreReported()
    {
        // The fixture's path is built from QV_TEST_SOURCE_DIR, so that variable must point at the
        // tests' source directory.
        const QString fixture =
            qEnvironmentVariable("QV_TEST_SOURCE_DIR") + "/services/printing/fixtures/page-level-objects.fr3";
        const PreparedReport r = ReportEngine::prepare(ReportFile::readFile(fixture), ReportInput{});
        QCOMPARE(r.pages.size(), 1);
        QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join('\n')));
        const QString pdf = m_dir.filePath("page-level.pdf");
        ReportPainter::writePdf(r, pdf);
        QVERIFY2(squeeze(pdfPages(pdf).join('\n')).contains("页面上的标签"),
                 qPrintable(pdfPages(pdf).join('\n')));
        const QString png = m_dir.filePath("page-level.png");
        QVERIFY(ReportPainter::renderPage(r.pages.first(), 300).save(png));
        // The barcode placed on the page outside any band must scan too, not only the text.
        QCOMPARE(run("zbarimg", {"--raw", "-q", png}).trimmed(), QString("6901234567892"));

        ReportDocument empty;
        ReportNode& page = empty.addPage("Page1", 80, 60);
        // A band with no objects prepares a page with nothing on it. That must give exactly this
        // one warning.
        ReportDocument::addBand(page, BandKind::ReportTitle, "ReportTitle1", 0, 50);
        const PreparedReport blank = ReportEngine::prepare(empty, ReportInput{});
        QCOMPARE(blank.warnings, QStringList{"第 1 页上没有任何内容。"});
    }

    void aBrokenExpressionNamesItsObject()
    {
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 210, 297);
        ReportNode& title = ReportDocument::addBand(page, BandKind::ReportTitle, "ReportTitle1", 0, 30);
        // The dataset exists but has no NOPE field. Preparing must throw, and the message must
        // begin with the memo's name so the faulty object can be found.
        ReportDocument::addMemo(title, "Memo7", 0, 0, 300, 20, "[<从表.\"NOPE\">]");
        ReportInput in;
        in.detail = rows({"X"}, {{1}});
        try {
            ReportEngine::prepare(doc, in);
            QFAIL("an unknown field printed");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith("Memo7："), qPrintable(e.message()));
        }
    }

    // A number too wide for its cell takes the free room of its band or an empty neighbouring cell (with
    // that cell's outer rule) before it shrinks; boxed in by other texts it shrinks, and is never cut.
    void aTooWideNumberWidensBeforeItShrinks_data()
    {
        // the cell left of the number: none, an empty cell or a text; where the number's cell then starts
        // (band units; -1: it shrank in place, -2: it grew into free room)
        QTest::addColumn<QString>("left");
        // grownLeft is where the number's cell must start afterwards, in band units: 200 when it
        // takes over the empty cell, or -1 and -2 as described above.
        QTest::addColumn<double>("grownLeft");
        QTest::newRow("free room") << "none" << -2.0;
        QTest::newRow("an empty cell") << "empty" << 200.0;
        QTest::newRow("texts on both sides") << "text" << -1.0;
    }
    void aTooWideNumberWidensBeforeItShrinks()
    {
        QFETCH(QString, left);
        QFETCH(double, grownLeft);
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 210, 297);
        page.setNumber("LeftMargin", 10);
        ReportNode& band = ReportDocument::addBand(page, BandKind::ReportTitle, "ReportTitle1", 0, 20);
        // The number's cell spans 300 to 360, and the right neighbour at 360 holds text. The
        // number can therefore only grow leftward, into free room or an empty cell.
        ReportNode& sum = ReportDocument::addMemo(band, "Sum", 300, 0, 60, 20, "123,456,789,012.34");
        sum.setAttr("HAlign", "haRight");
        sum.setAttr("Frame.Typ", "10"); // right and bottom rules, as a grid's cell
        if (left != "none")
            ReportDocument::addMemo(band, "Left", 200, 0, 100, 20, left == "empty" ? "" : "甲")
                .setAttr("Frame.Typ", "11"); // with the grid's left rule
        ReportDocument::addMemo(band, "Right", 360, 0, 100, 20, "乙");
        const PreparedReport r = ReportEngine::prepare(doc, ReportInput());
        // The 10 mm left margin in the engine's 96-per-inch units: 10 × 96 / 25.4 ≈ 37.8. Every x
        // position below is offset by it.
        const double margin = 10 * 96 / 25.4;
        const PreparedItem* number = nullptr;
        for (const PreparedItem& item : r.pages.first().items)
            if (item.text == "123,456,789,012.34")
                number = &item;
        QVERIFY(number);
        // Two items without a left cell (Sum and Right), and also two with an empty one, because
        // it is absorbed into the number's cell. With a text cell there are three.
        QCOMPARE(r.pages.first().items.size(), left == "empty" ? 2 : left == "none" ? 2 : 3);
        QCOMPARE(number->rect.right(), margin + 360); // the right neighbour holds a text: it stays put
        // When boxed in by texts, the cell keeps its place and the font drops below its default 10
        // points.
        if (grownLeft == -1.0) {
            QCOMPARE(number->rect.left(), margin + 300);
            QVERIFY2(number->fontPoints < 10, qPrintable(QString::number(number->fontPoints)));
            return;
        }
        QCOMPARE(number->fontPoints, 10.0);
        // Frame sides are bits: 1 left, 2 right, 4 top, 8 bottom. Absorbing the empty cell adds
        // its left rule (1) to the number's right and bottom rules (2 | 8). Growing into free room
        // keeps 2 | 8.
        if (grownLeft >= 0) {
            QCOMPARE(number->rect.left(), margin + grownLeft);
            QCOMPARE(number->frameSides, 1 | 2 | 8); // the absorbed cell's left rule is its own now
        } else {
            QVERIFY2(number->rect.left() < margin + 300 && number->rect.left() > margin + 150,
                     qPrintable(QString::number(number->rect.left() - margin)));
            QCOMPARE(number->frameSides, 2 | 8);
        }
    }

    void stretchedRowsGrowTogether()
    {
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 210, 297);
        ReportNode& data = ReportDocument::addBand(page, BandKind::MasterData, "MasterData1", 0, 22);
        data.setAttr("DataSetName", "从表");
        // With a stretched band and smMaxHeight on both memos, the tallest memo in a row decides
        // the height of every memo in that row.
        data.setFlag("Stretched", true);
        ReportDocument::addMemo(data, "Long", 0, 0, 60, 22, "[<从表.\"T\">]")
            .setAttr("StretchMode", "smMaxHeight");
        ReportDocument::addMemo(data, "Short", 60, 0, 200, 22, "短").setAttr("StretchMode", "smMaxHeight");
        ReportInput in;
        // Three 13-digit codes cannot fit a 60-wide memo on one line, so the first row wraps. The
        // second row's short text keeps the band's 22 units.
        in.detail = rows({"T"}, {{"6901234567892 6901234567892 6901234567892"}, {"一行"}});
        const PreparedReport r = ReportEngine::prepare(doc, in);
        const auto& items = r.pages.first().items;
        // The items come in row order, the Long then the Short memo of each row, so [0] and [1]
        // are the first row and [2] is the second row's Long memo.
        QCOMPARE(items.size(), 4);
        QVERIFY2(items[0].rect.height() > 40, qPrintable(QString::number(items[0].rect.height())));
        QCOMPARE(items[1].rect.height(), items[0].rect.height()); // the row is one height
        QCOMPARE(items[2].rect.top(), items[0].rect.bottom());    // the next row starts below it
        QCOMPARE(items[2].rect.height(), 22.0);
    }

    void readyTemplatesComeBackButNeverOverwrite()
    {
        // Needs an open account set, since templates are stored in its database. The session is
        // closed at the end.
        openSession();
        TemplateStore store(con());
        const QString label = "条码标签 40×30mm";
        ReportDocument mine = ReportFile::read(store.document(label));
        // Edits a ready template as a user would, then deletes a different one, before ensure()
        // runs.
        mine.root().find("Name")->setAttr("Text", "我改过的标签");
        store.saveDocument(label, ReportFile::write(mine));
        store.remove("商品入库单（标准格式）", int(PrintKind::btCKJH));
        // ensure() must restore only the deleted template and return its name. The edited template
        // must keep the user's version, and a second call must find nothing to restore.
        QCOMPARE(ReadyTemplates::ensure(con()), QStringList({"商品入库单（标准格式）"}));
        QVERIFY(ReportFile::read(store.document(label)) == mine);
        QCOMPARE(store.list(int(PrintKind::btCKJH), true).size(), 1);
        QVERIFY(ReadyTemplates::ensure(con()).isEmpty());
        closeSession();
    }

    // Every ready template, filled with values as wide as real ones: no text is cut off by its cell (one
    // line where it may not wrap, its height where it may), no two texts overlap, and no rule is drawn
    // twice on the same place (it would print thicker than its neighbours).
    void readyTemplatesDrawCleanly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("largest");
        // Two data rows per ready template: one with typical values and one with the widest values
        // the columns allow.
        for (const auto& r : ReadyTemplates::all()) {
            QTest::newRow(qPrintable(r.name)) << r.name << false;
            QTest::newRow(qPrintable(r.name + "/largest")) << r.name << true;
        }
    }
    // Every text fits its box (shrunk where it must be), no rule is drawn twice, no two texts overlap:
    // with a shop's usual values and with the largest a NUMERIC(18,4) column holds.
    void readyTemplatesDrawCleanly()
    {
        QFETCH(QString, name);
        QFETCH(bool, largest);
        ReportDocument doc;
        // The document is looked up by the name from the data row. Names are assumed unique, and
        // the last match wins.
        for (const auto& r : ReadyTemplates::all())
            if (r.name == name)
                doc = r.document;
        ReportInput in;
        in.master = sampleRowsFor(doc, ReportInput::kMaster, 1, largest);
        // nine of the largest lines: their sums still fit the engine's 18 digits
        in.detail = sampleRowsFor(doc, ReportInput::kDetail, largest ? 9 : 12, largest);
        // Templates that use no master fields still get a master row, taken from the first detail
        // row.
        if (in.master.isEmpty() || in.master.first().names().isEmpty())
            in.master = in.detail.mid(0, 1);
        in.addTextVariable(" 公司信息", "CompanyName", "杭州明远文具商贸有限公司");
        in.addTextVariable(" 公司信息", "CompanyAddress", "杭州市拱墅区莫干山路888号");
        in.addTextVariable(" 公司信息", "CompanyPhone", "0571-87654321");
        in.addTextVariable(" 公司信息", "CompanyFax", "0571-87654322");
        in.addTextVariable(" 用户变量", "dBeginDate", "2026-12-01");
        in.addTextVariable(" 用户变量", "dEndDate", "2026-12-31");
        for (const char* f : {"SmallToBig", "GetDepotName"})
            in.addFunction(f, QStringLiteral("function %1(x: real): string;").arg(f),
                           [](const QList<ReportValue>&) { return ReportValue::fromText("壹拾贰万叁仟肆佰伍拾陆元柒角捌分"); });
        PreparedReport report;
        // An exception is turned into a test failure that carries the engine's message and names
        // the faulty object.
        try {
            report = ReportEngine::prepare(doc, in);
        } catch (const Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(!report.pages.isEmpty());
        if (qEnvironmentVariableIsSet("QV_KEEP_PRINTS"))
            ReportPainter::writePdf(report, qEnvironmentVariable("QV_KEEP_PRINTS") + "/" + name +
                                                (largest ? "-largest" : "") + ".pdf");
        QImage device(1, 1, QImage::Format_RGB32);
        // 3780 dots per metre × 0.0254 ≈ 96 dots per inch, which matches the units of the prepared
        // item rects.
        device.setDotsPerMeterX(3780); // 96 per inch: a point is 96/72 units
        device.setDotsPerMeterY(3780);
        // Only the first page is examined; its items are compared with one another.
        const PreparedPage& page = report.pages.first();
        QStringList faults;
        QHash<QString, QString> rules;
        QList<const PreparedItem*> texts;
        // Only text items are checked. Each framed side is recorded as a rule, even when the text
        // is empty, so empty grid cells still count for doubled rules.
        for (const PreparedItem& item : page.items) {
            if (item.kind != PreparedItem::Kind::Text)
                continue;
            texts << &item;
            const QRectF r = item.rect;
            const QList<std::pair<int, QLineF>> sides{{1, QLineF(r.topLeft(), r.bottomLeft())},
                                                      {2, QLineF(r.topRight(), r.bottomRight())},
                                                      {4, QLineF(r.topLeft(), r.topRight())},
                                                      {8, QLineF(r.bottomLeft(), r.bottomRight())}};
            for (const auto& [bit, line] : sides) {
                if (!(item.frameSides & bit))
                    continue;
                // a rule by its position, in tenths of a unit; rules that only touch at a corner differ
                const QString key = QStringLiteral("%1,%2-%3,%4")
                                        .arg(qRound(line.x1() * 10)).arg(qRound(line.y1() * 10))
                                        .arg(qRound(line.x2() * 10)).arg(qRound(line.y2() * 10));
                // The same key from a second item means two items draw a rule at the same place.
                // Both texts are reported.
                if (rules.contains(key))
                    faults << QStringLiteral("rule twice at %1: %2 / %3").arg(key, rules[key], item.text);
                rules.insert(key, item.text);
            }
            if (item.text.isEmpty())
                continue;
            // The font is set up as the engine would draw it: the same fallback families, point
            // size and weight, measured against the 96-dpi image.
            QFont f(item.fontFamily);
            f.setFamilies(ReportEngine::fontFamilies(item.fontFamily));
            f.setPointSizeF(item.fontPoints);
            f.setBold(item.bold);
            const QFontMetricsF fm(f, &device);
            // The room for text is the rect less the item's padding on each side.
            const QRectF inner = r.adjusted(item.gapX, item.gapY, -item.gapX, -item.gapY);
            if (!item.wordWrap) {
                // Half a unit of tolerance absorbs rounding, so only a real overrun is reported.
                if (fm.horizontalAdvance(item.text) > inner.width() + 0.5)
                    faults << QStringLiteral("cut off (%1 > %2): %3")
                                  .arg(fm.horizontalAdvance(item.text)).arg(inner.width()).arg(item.text);
            } else {
                // the lines' height, but of the last line only its characters (a CJK face's line spacing
                // adds a third of the size below the characters, which prints as white)
                const int flags = Qt::TextWrapAnywhere | Qt::AlignLeft;
                // The height of one line is measured from the text's first character and one
                // hanzi, so it reflects the face actually used for this text.
                const double line = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), flags, item.text.left(1) + "国").height();
                const QRectF need = fm.boundingRect(QRectF(0, 0, inner.width(), 1e6), flags, item.text);
                // The number of lines is the wrapped height divided by one line's height, rounded,
                // with a minimum of one.
                const int lines = std::max(1, qRound(need.height() / line));
                // The font size in units: points × 96 / 72, so 9 pt is 12 units. All lines but the
                // last take a full line height; the last takes only the font size.
                const double size = item.fontPoints * 96.0 / 72.0;
                // One unit of tolerance. For example, two lines of 16 units at 12 units of size
                // need 28, so an inner height of 26.5 is reported as too low.
                if ((lines - 1) * line + size > inner.height() + 1)
                    faults << QStringLiteral("too low (%1 lines > %2): %3").arg(lines).arg(inner.height()).arg(item.text);
            }
        }
        // Every pair of text items is compared once. An overlap counts only if it is more than
        // half a unit in both directions and both texts are non-empty.
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size(); ++j) {
                const QRectF both = texts[i]->rect.intersected(texts[j]->rect);
                if (both.width() > 0.5 && both.height() > 0.5 && !texts[i]->text.isEmpty() && !texts[j]->text.isEmpty())
                    faults << QStringLiteral("overlap: %1 / %2").arg(texts[i]->text, texts[j]->text);
            }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void billFromTheAccountSetPrintsWithCompanyAndCapitals()
    {
        openSession();
        // The company row and a warehouse are written directly into the account set before the
        // bill is saved, so the print can show them.
        con().exec("UPDATE ZLCOMPANY SET COMPANYNAME=?", {QStringLiteral("宁波甬江贸易有限公司")});
        con().exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('总仓')");
        m_session->initVar();
        Bill bill;
        bill.header.kind = BillKind::StockOut;
        bill.header.date = QDate(2026, 12, 3);
        bill.header.warehouse = QStringLiteral("总仓");
        bill.header.cusName = QStringLiteral("城东便利店");
        bill.header.billMan = QStringLiteral("赵六");
        // Three lines at 33.3 with quantities 1, 2 and 3 give amounts 33.3, 66.6 and 99.9, 199.8
        // in all.
        for (int i = 1; i <= 3; ++i) {
            BillLine l;
            l.sh = i;
            l.spCode = QString("P%1").arg(i);
            l.spName = QString("茶叶%1").arg(i);
            l.qty = Decimal::fromInt(i);
            l.price = l.discPrice = Decimal::parse("33.3");
            l.amount = l.qty.mul(l.price, Decimal::Rounding::HalfEven);
            bill.lines << l;
            bill.header.billMoney += l.amount;
        }
        BillLine discounted; // 12 × 3.50 at 0.9 is 12 × 3.15 = 37.80
        discounted.sh = 4;
        discounted.spCode = "P4";
        discounted.spName = "白糖";
        discounted.qty = Decimal::fromInt(12);
        discounted.price = Decimal::parse("3.50");
        discounted.discount = Decimal::parse("0.9");
        discounted.discPrice = Decimal::parse("3.15");
        discounted.amount = Decimal::parse("37.80");
        bill.lines << discounted;
        bill.header.billMoney += discounted.amount;
        bill.header.ysMoney = bill.header.billMoney;
        // saveNew stores the bill and returns its bill code, which forBill and markPrinted use
        // below.
        const QString code = BillStore(con()).saveNew(bill, "admin", QDate(2026, 12, 3));

        TemplateStore store(con());
        // The account set must hold exactly one stock-out template, which is the one printed.
        const auto list = store.list(int(PrintKind::btSXCH), false);
        QCOMPARE(list.size(), 1);
        const ReportDocument doc = ReportFile::read(store.document(list.first().name));
        const PreparedReport r =
            ReportEngine::prepare(doc, PrintData::forBill(*m_session, BillKind::StockOut, code));
        const QString pdf = m_dir.filePath("bill.pdf");
        ReportPainter::writePdf(r, pdf);
        if (qEnvironmentVariableIsSet("QV_KEEP_PRINTS"))
            QFile::copy(pdf, qEnvironmentVariable("QV_KEEP_PRINTS") + "/bill.pdf");
        const QString text = squeeze(pdfPages(pdf).join('\n'));
        QVERIFY2(text.contains("宁波甬江贸易有限公司"), qPrintable(text));
        QVERIFY(text.contains("商品出库单"));
        QVERIFY(text.contains(code));
        QVERIFY(text.contains("城东便利店"));
        QVERIFY(text.contains("茶叶3"));
        QVERIFY(text.contains("237.60")); // 6 × 33.3 + 37.80
        QVERIFY2(text.contains(squeeze("合计金额（大写）：贰佰叁拾柒元陆角零分")), qPrintable(text));
        // each printed line adds up: quantity × the price after discount printed beside it = its amount
        QMap<int, QStringList> lineCells;
        // Text items are grouped by their rounded top edge, which rebuilds the table's printed
        // rows.
        for (const PreparedItem& item : r.pages.first().items)
            if (item.kind == PreparedItem::Kind::Text)
                lineCells[qRound(item.rect.top())] << item.text;
        bool sawDiscounted = false;
        for (const QStringList& cells : lineCells) {
            if (!cells.contains("白糖"))
                continue;
            sawDiscounted = true;
            // The discounted row must show quantity, list price, discount, price after discount
            // and amount: 12.00, 3.50, 0.9, 3.15 and 37.80.
            QVERIFY2(cells.contains("12.00") && cells.contains("3.50") && cells.contains("0.9") &&
                         cells.contains("3.15") && cells.contains("37.80"),
                     qPrintable(cells.join('|')));
        }
        QVERIFY(sawDiscounted);
        QVERIFY(text.contains("第1页/共1页"));

        // printing marks the bill printed; an unknown bill is an error
        PrintData::markPrinted(*m_session, PrintKind::btSXCH, code);
        QVERIFY(con().queryOne("SELECT ISPRINT FROM BUSBILL WHERE BILLCODE=?", {code})->boolean("ISPRINT"));
        QVERIFY_THROWS_EXCEPTION(Error, PrintData::forBill(*m_session, BillKind::StockOut, "CK.nope"));
        closeSession();
    }
};

// The moc output is included at the end of the file because the test class is declared in this
// .cpp and uses Q_OBJECT.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"

// The workbook readers: kinds of cells in .xlsx (made here with libxlsxwriter, or written part by part) and
// .xls (fixtures written by a spreadsheet writer), the same table from both, and every refusal.
#include "TestSupport.h"

#include "core/Error.h"
#include "services/import/WorkbookReader.h"

#include <QFile>
#include <QTest>
#include <xlsxwriter.h>
#include <zip.h>

using namespace qv;
using Kind = SheetCell::Kind;

namespace qv {
// How QCOMPARE shows a cell: its kind and text.
char* toString(const SheetCell& c)
{
    // Indexed by int(c.kind), so the names must follow the order of SheetCell::Kind.
    static const char* kinds[] = {"Empty", "Text", "Number", "Date", "Error"};
    return QTest::toString(QStringLiteral("%1(%2)").arg(QLatin1String(kinds[int(c.kind)]), c.text));
}
} // namespace qv

// Lets SheetCell values and lists of them travel through QTest data columns and QCOMPARE.
Q_DECLARE_METATYPE(qv::SheetCell)

namespace {

SheetCell T(const char* s)
{
    return {Kind::Text, QString::fromUtf8(s)};
}
SheetCell N(const char* s)
{
    return {Kind::Number, QString::fromUtf8(s)};
}
// A date cell's text is ISO "yyyy-MM-dd". " hh:mm:ss" is appended when the value has a time of
// day, as expectedKinds shows.
SheetCell D(const char* s)
{
    return {Kind::Date, QString::fromUtf8(s)};
}
// Booleans read as the numbers Excel stores for them.
SheetCell B(bool b)
{
    return {Kind::Number, b ? QStringLiteral("1") : QStringLiteral("0")};
}
// The default cell, which expectedKinds uses for cells that were never written.
const SheetCell E{};

// Fixture paths depend on QV_TEST_SOURCE_DIR being set for the test run.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("QV_TEST_SOURCE_DIR") + QStringLiteral("/services/import/fixtures/") + name;
}

// Time parts default to zero, so a date-only call gives midnight.
lxw_datetime dt(int y, int m, int d, int hh = 0, int mm = 0, double ss = 0)
{
    return lxw_datetime{y, m, d, hh, mm, ss};
}

// The same workbook as fixtures/kinds.xls, written with libxlsxwriter.
void writeKindsXlsx(const QString& path)
{
    // Writes four sheets in a fixed order: the data sheet, one with only a header, one with no
    // cells at all, and one whose header repeats "编码" in columns A and C.
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* datetime = workbook_add_format(wb);
    format_set_num_format(datetime, "yyyy-mm-dd hh:mm:ss");
    lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
    const char* header[] = {"编码", "名称", "条码", "进价", "日期", "启用", "备注"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, c, header[c], nullptr);
    worksheet_write_string(ws, 1, 0, "00123", nullptr);
    worksheet_write_string(ws, 1, 1, "苹果", nullptr);
    // A thirteen-digit barcode written as a number must read back as its full digits.
    worksheet_write_number(ws, 1, 2, 6901234567890.0, nullptr);
    worksheet_write_number(ws, 1, 3, 12.5, nullptr);
    lxw_datetime d1 = dt(2024, 3, 5);
    // The date format makes the reader return this serial as a date. Row 3's date-time format adds
    // the time text.
    worksheet_write_datetime(ws, 1, 4, &d1, date);
    // Booleans read back as Number cells 1 and 0, as B() builds them.
    worksheet_write_boolean(ws, 1, 5, 1, nullptr);
    worksheet_write_string(ws, 2, 0, "A-2", nullptr);
    worksheet_write_string(ws, 2, 1, "香蕉", nullptr);
    worksheet_write_number(ws, 2, 3, 0.1, nullptr);
    lxw_datetime d2 = dt(2024, 3, 5, 14, 30, 0);
    worksheet_write_datetime(ws, 2, 4, &d2, datetime);
    worksheet_write_boolean(ws, 2, 5, 0, nullptr);
    worksheet_write_string(ws, 2, 6, "备注 2", nullptr);
    // Worksheet row index 3 is never written, so the reader must return it as seven empty cells
    // between rows 3 and 5. Here 1e20 must come back as plain digits, and "  空格  " keeps its
    // spaces.
    worksheet_write_number(ws, 4, 0, 3, nullptr);
    worksheet_write_string(ws, 4, 1, "橙子", nullptr);
    worksheet_write_number(ws, 4, 2, 1e20, nullptr);
    worksheet_write_number(ws, 4, 3, -7, nullptr);
    worksheet_write_string(ws, 4, 6, "  空格  ", nullptr);
    lxw_worksheet* headerOnly = workbook_add_worksheet(wb, "只有标题");
    worksheet_write_string(headerOnly, 0, 0, "编码", nullptr);
    worksheet_write_string(headerOnly, 0, 1, "名称", nullptr);
    // This sheet has no cell at all, which read() refuses as empty.
    workbook_add_worksheet(wb, "空表");
    // The header repeats "编码" in columns A and C, which read() refuses.
    lxw_worksheet* bad = workbook_add_worksheet(wb, "重复列名");
    worksheet_write_string(bad, 0, 0, "编码", nullptr);
    worksheet_write_string(bad, 0, 1, "名称", nullptr);
    worksheet_write_string(bad, 0, 2, "编码", nullptr);
    worksheet_write_string(bad, 1, 0, "1", nullptr);
    QCOMPARE_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// The expected "商品" sheet for both the xlsx and xls readers. sheetRows 2 to 5 are worksheet row
// numbers, including the empty row 4.
SheetTable expectedKinds()
{
    SheetTable t;
    t.sheetName = QStringLiteral("商品");
    t.columns = QStringList{"编码", "名称", "条码", "进价", "日期", "启用", "备注"};
    // Row 3's barcode was never written, so it is E while its other cells hold values.
    t.rows = {{T("00123"), T("苹果"), N("6901234567890"), N("12.5"), D("2024-03-05"), B(true), E},
              {T("A-2"), T("香蕉"), E, N("0.1"), D("2024-03-05 14:30:00"), B(false), T("备注 2")},
              {E, E, E, E, E, E, E},
              {N("3"), T("橙子"), N("100000000000000000000"), N("-7"), E, E, T("  空格  ")}};
    t.sheetRows = {2, 3, 4, 5};
    return t;
}

// An .xlsx package written part by part, for what libxlsxwriter never writes.
void writePackage(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    // Creates or empties the file. Each part is added from the caller's buffer with freep 0, so
    // libzip does not free it. The buffers must stay alive until zip_close, and they do because
    // the caller holds parts for the whole call.
    int err = 0;
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        QVERIFY(zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // zip_close writes the archive; 0 means it succeeded.
    QCOMPARE_EQ(zip_close(z), 0);
}

// The package's root relationship, pointing at xl/workbook.xml as the office document.
const QByteArray kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// Builds a one-sheet workbook named "数据". The sheet target is absolute and the strings part is
// called strings.xml, so the reader must resolve parts through the relationships. The strings and
// styles parts are only added when given. date1904 adds the workbookPr flag.
QList<QPair<QString, QByteArray>> package(const QByteArray& sheetData, const QByteArray& strings = {},
                                          const QByteArray& styles = {}, bool date1904 = false)
{
    QByteArray rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/>)"
        R"(<Relationship Id="rIdT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
        R"(<Relationship Id="rIdY" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)";
    QByteArray workbook =
        R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
    if (date1904)
        workbook += R"(<workbookPr date1904="1"/>)";
    workbook += R"(<sheets><sheet name="数据" sheetId="1" r:id="rIdS"/></sheets></workbook>)";
    QList<QPair<QString, QByteArray>> parts{
        {"_rels/.rels", kRootRels},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/data.xml",
         R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
             sheetData + "</sheetData></worksheet>"}};
    if (!strings.isEmpty())
        parts.append(
            {"xl/strings.xml",
             R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                 strings + "</sst>"});
    if (!styles.isEmpty())
        parts.append(
            {"xl/styles.xml",
             R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                 styles + "</styleSheet>"});
    return parts;
}

// Opens and reads the file, returning the message of the Error thrown by either step. It returns
// "(no refusal)" when both succeed.
QString refusalOf(const QString& file, const QString& sheetName = {}, const SheetLimits& limits = {})
{
    try {
        std::unique_ptr<WorkbookReader> r = WorkbookReader::open(file, limits);
        r->read(sheetName);
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(no refusal)");
}

} // namespace

class TestWorkbookReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks format detection and sheet order, then the first sheet row by row (for a readable
    // failure) and as a whole. Finally, the header-only sheet must give its columns and no rows.
    void xlsxKindsOfCells()
    {
        qvtest::TempHome home;
        const QString path = home.file("kinds.xlsx");
        writeKindsXlsx(path);
        std::unique_ptr<WorkbookReader> r = WorkbookReader::open(path);
        QCOMPARE(r->format(), WorkbookReader::Format::Xlsx);
        QCOMPARE(r->sheetNames(), (QStringList{"商品", "只有标题", "空表", "重复列名"}));
        const SheetTable t = r->read(QString());
        QCOMPARE(t.columns, expectedKinds().columns);
        // rows.value(i) yields an empty row past the end, so an extra row fails the comparison
        // instead of indexing out of range.
        for (int i = 0; i < t.rows.size(); ++i)
            QCOMPARE(t.rows[i], expectedKinds().rows.value(i));
        QCOMPARE(t, expectedKinds());
        const SheetTable headerOnly = r->read(QStringLiteral("只有标题"));
        QCOMPARE(headerOnly.columns, (QStringList{"编码", "名称"}));
        QVERIFY(headerOnly.rows.isEmpty());
    }

    // The .xls fixture must produce exactly the table of the written .xlsx. read(1) then selects
    // the second sheet by index.
    void xlsMatchesXlsx()
    {
        std::unique_ptr<WorkbookReader> r = WorkbookReader::open(fixture("kinds.xls"));
        QCOMPARE(r->format(), WorkbookReader::Format::Xls);
        QCOMPARE(r->sheetNames(), (QStringList{"商品", "只有标题", "空表", "重复列名"}));
        const SheetTable t = r->read(QStringLiteral("商品"));
        for (int i = 0; i < t.rows.size(); ++i)
            for (int c = 0; c < t.rows[i].size(); ++c)
                QCOMPARE(t.rows[i][c], expectedKinds().rows.value(i).value(c));
        QCOMPARE(t, expectedKinds());
        QCOMPARE(r->read(1).columns, (QStringList{"编码", "名称"}));
    }

    // Cells in any order, without references, inline and formula strings, rich text with phonetic runs,
    // errors, ISO dates, zero-padded and date formats, the 1904 date system.
    void xlsxPartByPart()
    {
        qvtest::TempHome home;
        const QString path = home.file("parts.xlsx");
        // Shared string 1 is rich text "名" + "称 " with a phonetic run. The expected header "名称"
        // shows the phonetic text is left out and the trailing space trimmed.
        const QByteArray strings =
            R"(<si><t>编码</t></si><si><r><t>名</t></r><r><t xml:space="preserve">称 </t></r>)"
            R"(<rPh sb="0" eb="1"><t>ming</t></rPh></si><si><t>价格</t></si><si><t>日期</t></si>)";
        // Cell styles 1 to 3 use a zero-padded format, a custom date format and built-in id 20.
        // The cellStyleXfs entry with id 14 is not referenced by any cell.
        const QByteArray styles =
            R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="00000"/>)"
            R"(<numFmt numFmtId="165" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>)"
            R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
            R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="20"/></cellXfs>)";
        // Rows are out of order, as are row 3's cells, and row 1's cells have no r attributes. The
        // reader must therefore place header cells by their position within the row.
        const QByteArray data =
            R"(<row r="3"><c r="D3" s="3"><v>0.5</v></c><c r="A3" s="1"><v>123</v></c><c r="B3" t="inlineStr"><is><t>梨</t></is></c>)"
            R"(<c r="C3" t="e"><v>#N/A</v></c></row>)"
            R"(<row r="1"><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c t="s"><v>3</v></c></row>)"
            R"(<row r="2"><c r="B2" t="str"><f>A1</f><v>公式</v></c><c r="A2"><v>6.9012345678900E+12</v></c>)"
            R"(<c r="C2"><v>0.30000000000000004</v></c><c r="D2" s="2"><v>45356</v></c></row>)"
            R"(<row r="4"><c r="A4" t="d"><v>2024-03-05T00:00:00</v></c><c r="B4" t="b"><v>1</v></c><c r="C4"><v>1E-3</v></c></row>)";
        // date1904 is set, so D2's serial 45356 counts from 1904 and is expected as 2028-03-06.
        writePackage(path, package(data, strings, styles, true));
        const SheetTable t = WorkbookReader::open(path)->read(0);
        QCOMPARE(t.columns, (QStringList{"编码", "名称", "价格", "日期"}));
        QCOMPARE(t.rows.size(), 3);
        QCOMPARE(t.rows[0][3], D("2028-03-06"));
        QCOMPARE(t.rows[0], (QList<SheetCell>{N("6901234567890"), T("公式"), N("0.3"), D("2028-03-06")}));
        // 123 with the 00000 format reads as Number "00123". D3's 0.5 with a time format reads as
        // "12:00:00", and the t="e" cell keeps its error text.
        QCOMPARE(t.rows[1], (QList<SheetCell>{N("00123"), T("梨"), {Kind::Error, "#N/A"}, D("12:00:00")}));
        // The t="d" ISO value becomes a date with no time, t="b" value 1 a Number "1", and 1E-3
        // the plain "0.001". The missing D4 is filled in as Empty.
        QCOMPARE(t.rows[2], (QList<SheetCell>{D("2024-03-05"), B(true), N("0.001"), E}));
        // sheetRows follow the r attributes 2, 3 and 4, not the order in which rows appear in the
        // file.
        QCOMPARE(t.sheetRows, (QList<int>{2, 3, 4}));
    }

    // numberText writes a number as plain decimal text with no exponent, rounded to fifteen
    // significant digits. For example, "0.30000000000000004" becomes "0.3" and an eighteen-digit
    // integer ends in zeros. "-0" becomes "0", and text that is not a number gives "".
    void numberTexts_data()
    {
        QTest::addColumn<QString>("repr");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "123"
                                 << "123";
        QTest::newRow("barcode") << "6901234567890"
                                 << "6901234567890";
        QTest::newRow("exponent") << "6.90123456789E+12"
                                  << "6901234567890";
        QTest::newRow("17 digits") << "0.30000000000000004"
                                   << "0.3";
        QTest::newRow("round up") << "0.99999999999999999"
                                  << "1";
        QTest::newRow("negative") << "-12.50"
                                  << "-12.5";
        QTest::newRow("small") << "1.5E-5"
                               << "0.000015";
        QTest::newRow("zero") << "-0"
                              << "0";
        QTest::newRow("18 digits") << "123456789012345678"
                                   << "123456789012346000";
        QTest::newRow("no number") << "12a"
                                   << "";
    }
    void numberTexts()
    {
        QFETCH(QString, repr);
        QFETCH(QString, text);
        QCOMPARE(sheet::numberText(repr), text);
        // The double overload must give the same text, except for inputs that are not numbers.
        if (!text.isEmpty())
            QCOMPARE(sheet::numberText(repr.toDouble()), text);
    }

    // Each row names a way to build a bad file and the start of the expected message. refusals
    // compares with startsWith, so a message may carry more detail after that start.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file") << "text" << sheet::kNotWorkbook;
        QTest::newRow("cut xlsx") << "cut" << sheet::kDamaged;
        QTest::newRow("zip without workbook") << "zip" << sheet::kNotWorkbook;
        QTest::newRow("broken xml") << "xml" << sheet::kDamaged;
        QTest::newRow("bad string index") << "sst" << sheet::kDamaged;
        QTest::newRow("empty xlsx sheet")
            << "empty-xlsx" << QStringLiteral("工作表“空表”是空的，没有可载入的内容。");
        QTest::newRow("empty xls sheet")
            << "empty-xls" << QStringLiteral("工作表“空表”是空的，没有可载入的内容。");
        QTest::newRow("duplicate header xlsx")
            << "dup-xlsx"
            << QStringLiteral("工作表第一行有重复的列名“编码”（A 列和 C 列）。请修改列名后再载入。");
        QTest::newRow("duplicate header xls")
            << "dup-xls"
            << QStringLiteral("工作表第一行有重复的列名“编码”（A 列和 C 列）。请修改列名后再载入。");
        QTest::newRow("formula without result xlsx")
            << "formula-xlsx"
            << QStringLiteral("工作表第 3 行 B 列是公式，但文件中没有保存公式的计算结果，不能读取。"
                              "请用Excel打开该文件、保存后再载入。");
        QTest::newRow("formula without result xls")
            << "formula-xls"
            << QStringLiteral("工作表第 3 行 D 列是公式，但文件中没有保存公式的计算结果，不能读取。"
                              "请用Excel打开该文件、保存后再载入。");
        QTest::newRow("million rows")
            << "million"
            << QStringLiteral("工作表的数据超过 300000 行，不能一次载入。请把数据分成几个文件分别导入。");
        QTest::newRow("cut xls") << "cut-xls" << sheet::kDamaged;
        QTest::newRow("missing file") << "missing" << sheet::kCannotOpen;
        // Found by bench/fuzz_readers.sh: libfreexl reads past a buffer on this file (seen under
        // AddressSanitizer only); the program must still refuse it.
        QTest::newRow("fuzz finding") << "fuzz" << sheet::kDamaged;
        // Found by reliability/fuzz.sh: a sheet that claims about four billion rows (and no column); the
        // reader walked every one of them.
        QTest::newRow("billions of rows") << "huge" << sheet::kDamaged;
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        qvtest::TempHome home;
        // The default path. Several kinds replace it with a fixture or another file name.
        QString path = home.file("book.xlsx");
        QString sheetName;
        if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A comma-separated text file named book.xlsx must still be refused as not a workbook.
            f.write("编码,名称\n1,苹果\n");
        } else if (kind == "cut" || kind == "empty-xlsx" || kind == "dup-xlsx") {
            writeKindsXlsx(path);
            if (kind == "cut") {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                // Halving the file cuts off the end of the zip, where its central directory lies,
                // which must read as damaged.
                QVERIFY(f.resize(f.size() / 2));
            }
            sheetName = kind == "empty-xlsx" ? "空表" : kind == "dup-xlsx" ? "重复列名" : "";
        } else if (kind == "zip") {
            // A valid zip that holds no workbook parts.
            writePackage(path, {{"readme.txt", "hello"}});
        } else if (kind == "xml") {
            // The <c> element is never closed, so the sheet XML is malformed.
            writePackage(path, package("<row><c><v>1</v></row>"));
        } else if (kind == "sst") {
            // A shared-string index of 7 into a table with one entry.
            writePackage(path, package(R"(<row r="1"><c t="s"><v>7</v></c></row>)", "<si><t>a</t></si>"));
        } else if (kind == "formula-xlsx") {
            // B3 holds a formula with no <v> result.
            writePackage(path, package(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)"
                                       R"(<row r="3"><c r="A3"><v>1</v></c><c r="B3"><f>A3*2</f></c></row>)"));
        } else if (kind == "formula-xls") {
            // The cached result 265.21206 of D3 (=C3*265.21206: the result comes first, then the constant
            // of the formula) turned into "a text, in the next record" with no such record.
            QFile src(fixture("formula.xls"));
            QVERIFY(src.open(QIODevice::ReadOnly));
            QByteArray bytes = src.readAll();
            double v = 265.21206;
            const QByteArray cached(reinterpret_cast<const char*>(&v), 8);
            // The cached double is located by its in-memory byte pattern, and the eight bytes
            // found there are overwritten.
            const qsizetype at = bytes.indexOf(cached);
            QVERIFY(at > 0);
            bytes.replace(at, 8, QByteArray::fromHex("000000000000ffff"));
            path = home.file("formula.xls");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (kind == "million") {
            // Only two rows are present, but the second is numbered 1000000, beyond the 300000
            // rows of the message. The limit therefore applies to row numbers, not to the count of
            // row elements.
            writePackage(
                path,
                package(
                    R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1000000"><c r="A1000000"><v>2</v></c></row>)"));
        } else if (kind == "empty-xls" || kind == "dup-xls") {
            path = fixture("kinds.xls");
            sheetName = kind == "empty-xls" ? "空表" : "重复列名";
        } else if (kind == "cut-xls") {
            QFile src(fixture("kinds.xls"));
            QVERIFY(src.open(QIODevice::ReadOnly));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Drops the last 2048 bytes of the fixture.
            f.write(src.read(src.size() - 2048));
        } else if (kind == "fuzz") {
            path = fixture("fuzz-freexl-overread.xls");
        } else if (kind == "huge") {
            path = fixture("fuzz-huge-dimensions.xls");
        } else if (kind == "missing") {
            path = home.file("none.xlsx");
        }
        const QString refusal = refusalOf(path, sheetName);
        // On failure, QVERIFY2 prints the refusal actually received.
        QVERIFY2(refusal.startsWith(message), qPrintable(refusal));
    }

    // Workbooks saved by a spreadsheet program: formula cells read as their saved results in both formats,
    // and an empty text cell of an .xls reads as an empty cell.
    void savedBySpreadsheet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QList<SheetCell>>>("rows");
        // F3's sale price is an error result, and its in-price is a boolean read as Number "1".
        const SheetCell divZero{Kind::Error, QStringLiteral("#DIV/0!")};
        const QList<QList<SheetCell>> formulas{{T("F1"), T("苹果"), N("2"), N("4")},
                                               {T("F2"), T("香蕉"), N("1"), N("265.21206")},
                                               {T("F3"), T("橙子"), B(true), divZero}};
        QTest::newRow("xls formulas") << "formula.xls" << QStringList{"编码", "名称", "进价", "售价"} << formulas;
        // the same workbook as Excel 5.0/95 kept it (make_biff5.py), a name's text also a formula's result
        QTest::newRow("xls formulas, Excel 5.0/95")
            << "formula-biff5.xls" << QStringList{"编码", "名称", "进价", "售价"} << formulas;
        QTest::newRow("xlsx formulas") << "formula.xlsx" << QStringList{"编码", "名称", "进价", "售价"} << formulas;
        // E1's brand is an empty text cell and must read as Empty.
        QTest::newRow("xls empty text") << "empty-text.xls" << QStringList{"编码", "名称", "品牌"}
                                        << QList<QList<SheetCell>>{{T("E1"), T("苹果"), E}, {T("E2"), T("香蕉"), T("牌子")}};
    }
    void savedBySpreadsheet()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, columns);
        QFETCH(QList<QList<SheetCell>>, rows);
        std::unique_ptr<WorkbookReader> r = WorkbookReader::open(fixture(file));
        // Each fixture holds the single sheet "商品".
        QCOMPARE(r->sheetNames(), QStringList{"商品"});
        const SheetTable t = r->read(0);
        QCOMPARE(t.columns, columns);
        QCOMPARE(t.rows.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(t.rows[i], rows[i]);
    }

    // A column without a name loads (only a mapped column needs one); names that repeat are still refused.
    void blankHeader()
    {
        qvtest::TempHome home;
        const QString path = home.file("book.xlsx");
        // B1 is a header of one space, C1 is missing and D1 is a number. A2 and D2 are missing in
        // the data row.
        writePackage(path, package(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>编码</t></is></c>)"
                                   R"(<c r="B1" t="inlineStr"><is><t> </t></is></c><c r="D1"><v>5</v></c></row>)"
                                   R"(<row r="2"><c r="B2"><v>1</v></c><c r="C2"><v>2</v></c></row>)"));
        const SheetTable t = WorkbookReader::open(path)->read(0);
        // Blank and missing headers become "", and the number header becomes the text "5".
        QCOMPARE(t.columns, (QStringList{"编码", "", "", "5"}));
        // The one data row gets four cells to match the header width, with the missing A2 and D2
        // as Empty.
        QCOMPARE(t.rows, (QList<QList<SheetCell>>{{E, N("1"), N("2"), E}}));
    }

    // maxRows caps the data rows. The kinds sheet has four data rows, counting the empty one. A
    // limit of 3 is refused in both formats with kTooManyRows filled in with 3, and a limit of 4
    // loads all four rows.
    void rowLimit()
    {
        qvtest::TempHome home;
        const QString path = home.file("kinds.xlsx");
        writeKindsXlsx(path);
        SheetLimits limits;
        limits.maxRows = 3;
        QCOMPARE(refusalOf(path, {}, limits), sheet::kTooManyRows.arg(3));
        QCOMPARE(refusalOf(fixture("kinds.xls"), QStringLiteral("商品"), limits), sheet::kTooManyRows.arg(3));
        limits.maxRows = 4;
        QCOMPARE(WorkbookReader::open(path, limits)->read(0).rows.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookReader)
#include "tst_workbookreader.moc"

/*
 * Checks SpreadsheetExport by writing a sample table to an .xlsx file and reading the file back.
 * initTestCase exports once and extracts the workbook, shared strings, sheet and styles with the
 * external unzip tool. It fills the members with the sheet name, each cell's type, value and
 * style, which styles are bold, and the column widths. The later test functions only read those
 * members, except sheetName, fileNames and failures, which call the exporter themselves, each in a
 * fresh TempHome.
 */
#include "TestSupport.h"
#include "core/Decimal.h"
#include "services/export/SpreadsheetExport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <memory>

using qv::Decimal;
using qv::ExportTable;
using qv::SpreadsheetExport;

namespace {

// The rows cover the value kinds the exporter must handle: text with tabs and line breaks,
// Decimals of growing digit count, ints, a qint64, doubles, a null and empty text. fromRaw takes
// four implied decimals, so fromRaw(123456) is 12.3456 and fromRaw(-1) is -0.0001.
ExportTable sampleTable()
{
    ExportTable t;
    t.title = QStringLiteral("商品库存表");
    t.headers = QStringList{"编码", "商品名称", "数量", "金额", "整数", "小数", "备注"};
    t.rows.append(
        {QStringLiteral("SP001"), QStringLiteral("红富士苹果"), QVariant::fromValue(Decimal::fromRaw(123456)),
         QVariant::fromValue(Decimal::fromRaw(12345678901234567)), 42, 2.5, QStringLiteral("甲\t乙\r丙")});
    t.rows.append({QStringLiteral("SP002"), QStringLiteral("进口香蕉 (箱)"),
                   QVariant::fromValue(Decimal::fromRaw(-1)),
                   QVariant::fromValue(Decimal::fromRaw(123456789012345)), qint64(1234567890123456789LL),
                   QVariant(), QString()});
    t.rows.append({QStringLiteral("SP003"), QStringLiteral("长"),
                   QVariant::fromValue(Decimal::fromRaw(1234567890123456)),
                   QVariant::fromValue(Decimal::fromRaw(9223372036854770000LL)), -7, 0.1,
                   QStringLiteral(" 前后空格 ")});
    return t;
}

QByteArray unzipMember(const QString& archive, const QString& member)
{
    // Runs unzip -p, which writes the member to standard output. A timeout after 60 seconds, a
    // crash or a non-zero exit returns an empty array, which initTestCase treats as failure.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// Excel writes control characters as _xHHHH_ inside strings.
QString unescapeExcel(QString text)
{
    // Each match is replaced by the single UTF-16 unit its four hex digits give, e.g. _x0009_
    // becomes a tab.
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = escaped.match(text, from)).hasMatch()) {
        const QChar c(char16_t(m.captured(1).toUShort(nullptr, 16)));
        text.replace(m.capturedStart(), m.capturedLength(), c);
        // The search resumes just after the inserted character, so that character is never part of
        // a later match.
        from = m.capturedStart() + 1;
    }
    return text;
}

// One <c> element of the sheet, after initTestCase has resolved shared-string indexes into their
// text.
struct CellXml
{
    QString type; // "s" shared string, "n" number
    QString value;
    // Index into the cellXfs list of styles.xml; it is 0 when the cell has no s attribute.
    int style = 0;
};

} // namespace

class TstExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> m_home;
    QString m_file;
    QString m_sheetName;
    // Keyed by cell reference such as B3; a reference absent from the map means the sheet has no
    // cell there.
    QMap<QString, CellXml> m_cells;
    QList<bool> m_boldStyle;       // per cell style index
    QMap<int, double> m_colWidths; // per 1-based column

private Q_SLOTS:
    void initTestCase()
    {
        // One export is shared by every later test function. The name has no extension, and the
        // file is expected with .xlsx added.
        m_home = std::make_unique<qvtest::TempHome>();
        QString error;
        QVERIFY2(SpreadsheetExport::exportXlsx(sampleTable(), m_home->file("库存导出"), &error),
                 qPrintable(error));
        m_file = m_home->file("库存导出.xlsx");
        QVERIFY(QFile::exists(m_file));

        const QByteArray workbook = unzipMember(m_file, QStringLiteral("xl/workbook.xml"));
        const QByteArray shared = unzipMember(m_file, QStringLiteral("xl/sharedStrings.xml"));
        const QByteArray sheet = unzipMember(m_file, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QByteArray styles = unzipMember(m_file, QStringLiteral("xl/styles.xml"));
        QVERIFY2(!workbook.isEmpty() && !shared.isEmpty() && !sheet.isEmpty() && !styles.isEmpty(),
                 "the workbook cannot be unzipped");

        // If the workbook lists several sheets, the last one's name is kept.
        for (QXmlStreamReader x(workbook); !x.atEnd();) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
                m_sheetName = x.attributes().value(QLatin1String("name")).toString();
        }

        QStringList strings;
        // Each <si> starts a new entry and the text of all its <t> runs is joined, so a string
        // split into rich-text runs reads back whole.
        for (QXmlStreamReader x(shared); !x.atEnd();) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                strings.append(QString());
            else if (x.isStartElement() && x.name() == QLatin1String("t"))
                strings.last() += unescapeExcel(x.readElementText());
        }

        QList<int> fontBold, xfFont;
        bool inCellXfs = false;
        // Fonts are indexed by order, and a <b> marks the font being read as bold. cellXfs sets a
        // flag at its start and clears it at its end, so xf elements elsewhere, such as in
        // cellStyleXfs, are not taken as cell styles.
        for (QXmlStreamReader x(styles); !x.atEnd();) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("font"))
                fontBold.append(false);
            else if (x.isStartElement() && x.name() == QLatin1String("b") && !fontBold.isEmpty())
                fontBold.last() = true;
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = x.isStartElement();
            else if (x.isStartElement() && inCellXfs && x.name() == QLatin1String("xf"))
                xfFont.append(x.attributes().value(QLatin1String("fontId")).toInt());
        }
        // A style whose fontId is out of range counts as not bold.
        for (int font : xfFont)
            m_boldStyle.append(font < fontBold.size() && fontBold[font]);

        for (QXmlStreamReader x(sheet); !x.atEnd();) {
            x.readNext();
            // A <col> covers columns min to max, each given the same width.
            if (x.isStartElement() && x.name() == QLatin1String("col")) {
                const auto a = x.attributes();
                for (int c = a.value(QLatin1String("min")).toInt();
                     c <= a.value(QLatin1String("max")).toInt(); ++c)
                    m_colWidths[c] = a.value(QLatin1String("width")).toDouble();
            } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
                const auto a = x.attributes();
                const QString ref = a.value(QLatin1String("r")).toString();
                CellXml cell;
                // A cell without a t attribute is numeric, the spreadsheet default.
                cell.type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString()
                                                               : QStringLiteral("n");
                cell.style = a.value(QLatin1String("s")).toInt();
                // Reads up to the cell's end tag and keeps the text of its <v>; a cell without <v>
                // keeps an empty value.
                while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == QLatin1String("v"))
                        cell.value = x.readElementText();
                }
                // A shared-string value is an index into strings; an index out of range becomes a
                // marker text that no expected value matches.
                if (cell.type == QLatin1String("s"))
                    cell.value = strings.value(cell.value.toInt(), QStringLiteral("<bad index>"));
                m_cells.insert(ref, cell);
            }
        }
        QVERIFY(!m_cells.isEmpty());
    }

    // The sheet name is sheetName() of the table title; sheetName_data covers how it is derived.
    void sheetIsNamedAfterTheTitle() { QCOMPARE(m_sheetName, QStringLiteral("SPKCB")); }

    void cells_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("type"); // "s", "n" or "" for no cell
        QTest::addColumn<QString>("text"); // for numbers: the exact decimal the value must equal
        QTest::addColumn<bool>("bold");

        const QStringList headers = sampleTable().headers;
        for (int c = 0; c < headers.size(); ++c) {
            // Column letters come from 'A' + c, which is enough for the seven headers.
            const QString ref = QChar(u'A' + c) + QStringLiteral("1");
            QTest::addRow("header %s", qPrintable(ref)) << ref << "s" << headers[c] << true;
        }
        QTest::newRow("text") << "A2"
                              << "s"
                              << "SP001" << false;
        QTest::newRow("chinese text") << "B2"
                                      << "s"
                                      << "红富士苹果" << false;
        QTest::newRow("decimal with four places") << "C2"
                                                  << "n"
                                                  << "12.3456" << false;
        // Decimals with more than 15 significant digits are written as text, here with 17 digits
        // and in C4 with 16, while 15 digits in D3 and D4 stay numbers.
        QTest::newRow("17 digits as text") << "D2"
                                           << "s"
                                           << "1234567890123.4567" << false;
        QTest::newRow("int") << "E2"
                             << "n"
                             << "42" << false;
        QTest::newRow("double") << "F2"
                                << "n"
                                << "2.5" << false;
        QTest::newRow("tab and CR stay in the cell") << "G2"
                                                     << "s"
                                                     << "甲\t乙\r丙" << false;
        QTest::newRow("chinese with blank and brackets") << "B3"
                                                         << "s"
                                                         << "进口香蕉 (箱)" << false;
        QTest::newRow("smallest negative decimal") << "C3"
                                                   << "n"
                                                   << "-0.0001" << false;
        QTest::newRow("15 digits as number") << "D3"
                                             << "n"
                                             << "12345678901.2345" << false;
        // A 19-digit qint64 is expected as text too; as a double it could not keep all 19 digits.
        QTest::newRow("19-digit integer as text") << "E3"
                                                  << "s"
                                                  << "1234567890123456789" << false;
        // Null values and empty strings produce no <c> element at all.
        QTest::newRow("null is no cell") << "F3"
                                         << ""
                                         << "" << false;
        QTest::newRow("empty text is no cell") << "G3"
                                               << ""
                                               << "" << false;
        QTest::newRow("16 digits as text") << "C4"
                                           << "s"
                                           << "123456789012.3456" << false;
        // fromRaw(9223372036854770000) is 922337203685477.0000. Trailing zeros do not count, so 15
        // significant digits remain and it stays a number.
        QTest::newRow("trailing zeros are not significant") << "D4"
                                                            << "n"
                                                            << "922337203685477" << false;
        QTest::newRow("negative int") << "E4"
                                      << "n"
                                      << "-7" << false;
        QTest::newRow("double 0.1") << "F4"
                                    << "n"
                                    << "0.1" << false;
        QTest::newRow("blanks kept") << "G4"
                                     << "s"
                                     << " 前后空格 " << false;
        QTest::newRow("nothing after the last row") << "A5"
                                                    << ""
                                                    << "" << false;
    }
    void cells()
    {
        QFETCH(QString, ref);
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        // Rows with an empty type only check that the reference has no cell.
        if (type.isEmpty()) {
            QVERIFY2(!m_cells.contains(ref), qPrintable(ref + " should be empty"));
            return;
        }
        QVERIFY2(m_cells.contains(ref), qPrintable(ref + " is missing"));
        const CellXml cell = m_cells.value(ref);
        QCOMPARE(cell.type, type);
        // Numbers are compared as doubles, so any spelling of the same value, such as an exponent
        // form, passes.
        if (type == QLatin1String("n"))
            QCOMPARE(cell.value.toDouble(), text.toDouble()); // the double nearest to the exact decimal
        else
            QCOMPARE(cell.value, text);
        // The style index must fall within the parsed styles; when none were parsed, only index 0
        // is accepted.
        QVERIFY(cell.style >= 0 && cell.style < qMax(1, int(m_boldStyle.size())));
        QCOMPARE(m_boldStyle.value(cell.style, false), bold);
    }

    void columnsAreSizedToTheirText()
    {
        // One width per column of the seven-column table.
        QCOMPARE(m_colWidths.size(), 7);
        // "进口香蕉 (箱)": four Chinese characters count double.
        QVERIFY2(m_colWidths.value(2) >= 13, qPrintable(QString::number(m_colWidths.value(2))));
        QVERIFY(m_colWidths.value(2) > m_colWidths.value(1));
        QVERIFY(m_colWidths.value(5) > m_colWidths.value(6)); // "1234567890123456789" against "小数"
        // Every width lies between 8 and 60, whatever the text length.
        for (double w : m_colWidths)
            QVERIFY(w >= 8 && w <= 60);
    }

    void sheetName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quick code") << "商品资料"
                                    << "SPZL";
        // Titles with no letters or digits left, and the reserved name history, fall back to
        // Sheet1. Letters come out in upper case, with blanks and slashes removed.
        QTest::newRow("empty title") << ""
                                     << "Sheet1";
        QTest::newRow("only symbols") << "★、"
                                      << "Sheet1";
        QTest::newRow("question marks removed") << "★重庆★"
                                                << "ZQ";
        QTest::newRow("letters and digits") << "Stock 2024/01"
                                            << "STOCK202401";
        QTest::newRow("reserved name") << "history"
                                       << "Sheet1";
        // Forty characters yield 31 letters, the length limit of a sheet name.
        QTest::newRow("cut to 31") << QString(40, QChar(u'中')) << QString(31, QChar(u'Z'));
    }
    void sheetName()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(SpreadsheetExport::sheetName(title), expected);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        // .xlsx is added unless the name already ends in it in any letter case, so out.xls becomes
        // out.xls.xlsx.
        QTest::newRow("no extension") << "out"
                                      << "out.xlsx";
        QTest::newRow("extension in capitals") << "OUT.XLSX"
                                               << "OUT.XLSX";
        QTest::newRow("other extension") << "out.xls"
                                         << "out.xls.xlsx";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        qvtest::TempHome home;
        QString error;
        QVERIFY2(SpreadsheetExport::exportXlsx(sampleTable(), home.file(name), &error), qPrintable(error));
        QVERIFY(QFile::exists(home.file(written)));
        // xlsxFileName must predict the path exportXlsx actually writes, and that file must be a
        // readable archive.
        QCOMPARE(SpreadsheetExport::xlsxFileName(home.file(name)), home.file(written));
        QVERIFY(!unzipMember(home.file(written), QStringLiteral("xl/worksheets/sheet1.xml")).isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QString>("name"); // relative to a fresh folder; "" stays blank
        QTest::newRow("no rows") << false << "empty";
        QTest::newRow("blank name") << true << "";
        QTest::newRow("blank name with spaces") << true << "   ";
        QTest::newRow("folder does not exist") << true << "no/such/folder/out";
    }
    void failures()
    {
        QFETCH(bool, withRows);
        QFETCH(QString, name);
        qvtest::TempHome home;
        ExportTable table = sampleTable();
        if (!withRows)
            table.rows.clear();
        // Blank names are passed as they are rather than joined to the folder, so the exporter
        // sees a blank file name.
        const QString fileName = name.trimmed().isEmpty() ? name : home.file(name);
        QString error;
        // Each failure case must return false and fill the error text.
        QVERIFY(!SpreadsheetExport::exportXlsx(table, fileName, &error));
        QVERIFY(!error.isEmpty());
        // No .xlsx file may be left behind for a non-blank name.
        if (!name.trimmed().isEmpty())
            QVERIFY(!QFile::exists(home.file(name + ".xlsx")));
    }
};

QTEST_GUILESS_MAIN(TstExport)
#include "tst_export.moc"

// The report document: reading and writing ".fr3" documents, refusing damaged ones, and the expressions
// of memos.
#include "core/Error.h"
#include "services/printing/ReadyTemplates.h"
#include "services/printing/ReportExpression.h"
#include "services/printing/ReportFile.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;
using namespace qv::print;

namespace {

// The test runner must set QV_TEST_SOURCE_DIR to the root of the test sources for the fixture
// files to be found.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("QV_TEST_SOURCE_DIR") + "/services/printing/fixtures/" + name;
}

// A document as another program writes it: datasets, variables, a script, a data page, an object class
// this engine does not draw, and attributes it does not know.
const char* const kForeign = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.32" DotMatrixReport="False" IniFile="\Software\Fast Reports" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;  ShowMessage('x');&#13;&#10;end.">
  <Datasets>
    <item DataSetName="主表"/>
    <item DataSetName="从表"/>
  </Datasets>
  <Variables>
    <item Name=" 用户变量"/>
    <item Name="SumRow" Value="10"/>
  </Variables>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" ColumnWidth="0" MirrorMode="[]">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="18.89765" Width="718.1107" FillGap.Top="0">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="718" Height="30" Font.Charset="134" Font.Height="-21" Font.Name="宋体" Font.Style="1" HAlign="haCenter" Text="[CompanyName] 出库单" Highlight.Font.Color="255"/>
      <TfrxCrossView Name="Cross1" Left="0" Top="0" Width="10" Height="10" RowLevels="1"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="22" Left="0" Top="120" Width="718" DataSetName="从表" RowCount="0">
      <TfrxMemoView Name="Memo2" Left="0" Top="0" Width="300" Height="22" Text="[从表.&#34;SPNAME&#34;]" Frame.Typ="15"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Answers only the 从表 field JE (1234.5) and the variable CompanyName; every other field or
// variable gives nullopt, which the unknown-field and unknown-variable rows turn into errors. Each
// aggregate gives 7, so "SUM(...) + 1" yields 8.
class ValueContext : public ExpressionContext
{
public:
    std::optional<ReportValue> field(const QString& ds, const QString& name) override
    {
        if (ds == QStringLiteral("从表") && name == QStringLiteral("JE"))
            return ReportValue::fromNumber(Decimal::parse(QStringLiteral("1234.5")));
        return std::nullopt;
    }
    std::optional<ReportValue> variable(const QString& name) override
    {
        if (name == QStringLiteral("CompanyName"))
            return ReportValue::fromText(QStringLiteral("某某商贸"));
        return std::nullopt;
    }
    // Returns nothing for every name, yet the IIF, FormatFloat, Copy and IntToStr rows succeed, so
    // the evaluator supplies those functions itself.
    std::optional<ReportValue> function(const QString&, const QList<ReportValue>&) override
    {
        return std::nullopt;
    }
    ReportValue aggregate(const ExprNode&) override { return ReportValue::fromNumber(Decimal::fromInt(7)); }
};

} // namespace

class TestReportDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foreignDocumentRoundTripsUnchanged()
    {
        const ReportDocument doc = ReportFile::read(QByteArray(kForeign));
        QCOMPARE(doc.pages().size(), 1);
        const ReportNode& page = *doc.pages().first();
        // The two page children are the report title band and MasterData1; the data page is not
        // counted as a page.
        QCOMPARE(page.children().size(), 2);
        const ReportNode& title = page.children().first();
        QCOMPARE(bandKind(title.type()), BandKind::ReportTitle);
        QCOMPARE(title.children().size(), 2);
        // An attribute the engine does not use, such as Highlight.Font.Color, is kept with its
        // value.
        QCOMPARE(title.children()[0].attr("Highlight.Font.Color"), QString("255"));
        QCOMPARE(title.children()[1].type(), QString("TfrxCrossView"));      // kept, though never drawn
        QVERIFY(doc.root().attr("ScriptText.Text").contains("ShowMessage")); // kept, never run
        // The &#34; entities in the source come back as plain double quotes inside the field
        // reference.
        QCOMPARE(page.children()[1].children()[0].attr("Text"), QString("[从表.\"SPNAME\"]"));

        const QByteArray once = ReportFile::write(doc);
        const ReportDocument again = ReportFile::read(once);
        // The second comparison checks bytes, not just structure: writing a document that has
        // already been through one write and read gives exactly the same output.
        QVERIFY(again == doc);
        QCOMPARE(ReportFile::write(again), once);
        // attribute order survives
        QCOMPARE(again.pages().first()->attributes().at(3).first, QString("PaperSize"));
    }

    void editingChangesOnlyWhatWasTouched()
    {
        ReportDocument doc = ReportFile::read(QByteArray(kForeign));
        ReportNode* memo = doc.root().find("Memo2");
        QVERIFY(memo);
        // Width is an existing attribute of Memo2, so this changes its value in place.
        memo->setNumber("Width", 320.5);
        const ReportDocument back = ReportFile::read(ReportFile::write(doc));
        ReportDocument original = ReportFile::read(QByteArray(kForeign));
        // The edit must survive a write and read, so the result differs from a freshly read
        // document.
        QVERIFY(!(back == original));
        original.root().find("Memo2")->setNumber("Width", 320.5);
        // Making the same edit on a fresh read gives an equal document, which shows that the write
        // and read changed nothing else.
        QVERIFY(back == original);
        // Width stays fourth, after Name, Left and Top, so setting an existing attribute keeps its
        // position instead of moving it to the end.
        QCOMPARE(back.pages().first()->children()[1].children()[0].attributes().at(3).first,
                 QString("Width"));
    }

    void readyTemplatesRoundTrip()
    {
        const auto all = ReadyTemplates::all();
        // At least seven built-in templates are expected, and each must read back equal to itself
        // after a write.
        QVERIFY(all.size() >= 4 + 3);
        for (const auto& r : all) {
            const QByteArray bytes = ReportFile::write(r.document);
            QVERIFY2(ReportFile::read(bytes) == r.document, qPrintable(r.name));
        }
    }

    // Templates written by older tools: UTF-8 declared, the system's code page inside.
    void codePageFilesAreReadAndSaySo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("used");
        // The fixture declares UTF-8 but its bytes are in the named code page; the note must
        // mention both UTF-8 and the code page that was used in the end.
        QTest::newRow("GBK") << "declared-utf8-holds-gbk.fr3"
                             << "商品出库单 金额合计"
                             << "GB18030";
        QTest::newRow("CP1252") << "declared-utf8-holds-cp1252.fr3"
                                << "Café Crème – Prix"
                                << "Windows-1252";
    }
    void codePageFilesAreReadAndSaySo()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, used);
        QString note;
        try {
            // Passing a note pointer asks readFile to report which encoding it fell back to.
            ReportDocument doc = ReportFile::readFile(fixture(file), &note);
            QCOMPARE(doc.root().find("Title")->attr("Text"), text);
        } catch (const Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY2(note.contains("UTF-8") && note.contains(used), qPrintable(note));
        QString untouched = "—";
        // The rewritten bytes are real UTF-8, so reading them must leave the note exactly as it
        // was set just above.
        ReportFile::read(ReportFile::write(ReportFile::readFile(fixture(file))), &untouched);
        QCOMPARE(untouched, QString("—")); // a file that is what it declares gets no note
    }

    void aBrokenFileIsRefusedInChineseAtItsLine()
    {
        try {
            ReportFile::readFile(fixture("broken-at-line-5.fr3"));
            QFAIL("a damaged document was read");
        } catch (const Error& e) {
            // The message must give the line number in Chinese and contain no run of four or more
            // Latin letters, so no English parser text reaches the user.
            QVERIFY2(e.message().contains("第 5 行"), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QRegularExpression("[A-Za-z]{4,}")), qPrintable(e.message()));
        }
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << "空";
        // Input with nothing but whitespace counts as empty, just like zero bytes.
        QTest::newRow("blanks") << QByteArray(" \n\t ") << "空";
        QTest::newRow("not xml") << QByteArray("\x89PNG\r\n\x1a\n binary") << "XML";
        // The first 900 bytes of the sample end inside the document, so the XML is incomplete.
        QTest::newRow("cut off") << QByteArray(kForeign).left(900) << "XML";
        QTest::newRow("foreign root") << QByteArray("<html><body>hi</body></html>") << "TfrxReport";
        // A report with only a data page and no report page is refused.
        QTest::newRow("no page") << QByteArray("<TfrxReport Version=\"1\"><TfrxDataPage/></TfrxReport>")
                                 << "页面";
        QTest::newRow("two roots") << QByteArray("<TfrxReport><TfrxReportPage/></TfrxReport><TfrxReport/>")
                                   << "XML";
        // Nests 100 elements under the page, beyond the depth the reader accepts.
        QByteArray deep = "<TfrxReport><TfrxReportPage>";
        for (int i = 0; i < 100; ++i)
            deep += "<a>";
        QTest::newRow("too deep") << deep << "嵌套";
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        try {
            ReportFile::read(data);
            QFAIL("a damaged document was read");
        } catch (const Error& e) {
            // Every kind of damage is reported as Kind::Parse; the data row gives a word the
            // message must contain.
            QCOMPARE(e.kind(), Error::Kind::Parse);
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        QTest::newRow("precedence") << "1+2*3"
                                    << "7";
        // "/" divides exactly rather than as integers.
        QTest::newRow("exact division") << "10/4"
                                        << "2.5";
        // Exact decimal arithmetic: 0.1 + 0.2 gives 0.3 with no binary rounding error.
        QTest::newRow("decimals stay exact") << "0.1+0.2"
                                             << "0.3";
        QTest::newRow("half even") << "1/8"
                                   << "0.125";
        QTest::newRow("text join") << "'甲'+'乙'"
                                   << "甲乙";
        QTest::newRow("quote") << "'it''s'"
                               << "it's";
        // 1234.5 × 2 = 2469.0, and the text has no trailing ".0".
        QTest::newRow("field") << "<从表.\"JE\">*2"
                               << "2469";
        // A field also works without angle brackets: 1234.5 − 0.5 = 1234.
        QTest::newRow("bare field") << "从表.\"JE\"-0.5"
                                    << "1234";
        QTest::newRow("variable") << "<CompanyName>"
                                  << "某某商贸";
        QTest::newRow("iif") << "IIF(<从表.\"JE\"> > 1000, '大', '小')"
                             << "大";
        QTest::newRow("format") << "FormatFloat('#,##0.00', <从表.\"JE\">)"
                                << "1,234.50";
        // "%2.2n" adds thousands separators and rounds to two decimals: 1234567.891 becomes
        // 1,234,567.89.
        QTest::newRow("format n") << "FormatFloat('%2.2n', 1234567.891)"
                                  << "1,234,567.89";
        QTest::newRow("aggregate") << "SUM(<从表.\"JE\">, MasterData1) + 1"
                                   << "8";
        // Logical results are shown as "True" and "False".
        QTest::newRow("comparison") << "(3 >= 3) and not (2 <> 2)"
                                    << "True";
        QTest::newRow("copy") << "Copy('ABCDEF', 2, 3)"
                              << "BCD";
        // div and mod work on integers: 17 div 5 = 3, 17 mod 5 = 2.
        QTest::newRow("div mod") << "IntToStr(17 div 5) + '/' + IntToStr(17 mod 5)"
                                 << "3/2";
    }
    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        ValueContext ctx;
        QCOMPARE(ReportExpression::evaluate(*ReportExpression::parse(expression), ctx).toText(), result);
    }

    void badExpressionsAreErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("open string") << "'abc";
        QTest::newRow("missing operand") << "1 +";
        QTest::newRow("unknown variable") << "Nobody";
        QTest::newRow("unknown field") << "<从表.\"NOPE\">";
        QTest::newRow("division by zero") << "1/0";
        QTest::newRow("unknown function") << "Shell('rm')";
        // 500 nested parentheses must be refused as too deep instead of being evaluated.
        QTest::newRow("deep") << QString(500, '(') + "1" + QString(500, ')');
    }
    void badExpressionsAreErrors()
    {
        QFETCH(QString, expression);
        ValueContext ctx;
        // Both parse and evaluate are inside the check, so an error from either one satisfies it.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 ReportExpression::evaluate(*ReportExpression::parse(expression), ctx));
    }

    void memoTextSplitsIntoPieces()
    {
        // Text in square brackets becomes an expression piece and the text around it becomes
        // literal pieces; the unclosed "[未完" stays part of the last literal.
        const MemoTemplate t(QStringLiteral("合计：[SUM(<从表.\"JE\">, MasterData1)] 元 [未完"));
        QCOMPARE(t.pieces().size(), 3);
        QCOMPARE(t.pieces()[0].literal, QString("合计："));
        QVERIFY(t.pieces()[1].expression);
        QCOMPARE(t.pieces()[2].literal, QString(" 元 [未完"));
        // Bracketed text that does not parse as an expression is kept as literal text, so the memo
        // has no expression to evaluate.
        QVERIFY(MemoTemplate(QStringLiteral("[a b c]")).isStatic()); // not an expression: printed as it is
    }
};

QTEST_GUILESS_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"

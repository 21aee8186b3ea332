// qvkc's printing commands: a bill and a report to PDF, and the template list, export and import. The first
// print starts the program; the rest run through its command layer in this process.
#include "PdfText.h"
#include "QvkcRunner.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestQvkcPrint : public QObject
{
    Q_OBJECT

    qvtest::TempHome m_home;
    // Holds the JSON, PDF and template files the tests write, and is removed with the test object.
    QTemporaryDir m_dir;
    // Code of the audited stock-out bill made in initTestCase, printed by most tests.
    QString m_code;
    // Code of the stock-in bill, kept only to check that one kind's code is refused as the other
    // kind.
    QString m_inCode;

    using Outcome = qvtest::QvkcOutcome;
    Outcome run(const QStringList& arguments) const
    {
        return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
    }
    // Returns the path written, or an empty string if the file could not be opened, in which case
    // the command that follows is given no file.
    QString write(const QString& name, const QByteArray& content)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(content);
        return f.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(run({"init"}).status == 0);
        QVERIFY(run({"warehouse", "add", "总仓", "--keeper", "张三"}).status == 0);
        const Outcome cls = run({"class", "add", "ZlSpClass", "食品"});
        QVERIFY2(cls.status == 0, qPrintable(cls.err));
        const Outcome product = run({"product", "add", "白砂糖", "--code", "T1", "--class", cls.out.trimmed(),
                                     "--unit", "袋", "--out-price", "6.5"});
        QVERIFY2(product.status == 0, qPrintable(product.err));
        // One line of 12 at 6.5 makes a bill total of 78, which billToPdf and reportToPdf look
        // for.
        const QString json =
            write("ck.json", R"({"date":"2026-12-08","warehouse":"总仓","partner_name":"江北超市",
            "handler":"张三","type":"销售出库",
            "lines":[{"code":"T1","qty":12,"price":6.5}]})");
        const Outcome bill = run({"bill", "add", "CK", json});
        QVERIFY2(bill.status == 0, qPrintable(bill.err));
        // bill add prints the new code; the CK. prefix marks a stock-out bill.
        m_code = bill.out.trimmed();
        QVERIFY(m_code.startsWith("CK."));
        // The stock-out bill is audited here, before any test prints or reports on it.
        QVERIFY(run({"bill", "audit", m_code}).status == 0);
        const QString inJson =
            write("rk.json", R"({"date":"2026-12-08","warehouse":"总仓","partner_name":"江北超市",
            "handler":"张三","type":"采购入库",
            "lines":[{"code":"T1","qty":5,"price":4}]})");
        // A stock-in bill with the same partner and warehouse, 5 at 4, used only to check that
        // codes of different kinds are refused.
        const Outcome in = run({"bill", "add", "RK", inJson});
        QVERIFY2(in.status == 0, qPrintable(in.err));
        m_inCode = in.out.trimmed();
        QVERIFY(m_inCode.startsWith("RK."));
    }

    void billToPdf()
    {
        const QString pdf = m_dir.filePath("ck.pdf");
        // Through the program itself once: it must start its GUI application for the fonts.
        const Outcome o =
            qvtest::runQvkcProcess({"--home", m_home.path(), "print", "CK", m_code, "--pdf", pdf});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        // Both the extracted PDF text and the expected phrase below are passed through squeezed,
        // so they compare in the same form.
        const QString text = qvtest::squeezed(qvtest::pdfPages(pdf).join('\n'));
        QVERIFY2(text.contains(m_code) && text.contains("江北超市") && text.contains("白砂糖"),
                 qPrintable(text));
        // The amount in words is 78 yuan with zero jiao and zero fen, from 12 × 6.5.
        QVERIFY2(text.contains(qvtest::squeezed("合计金额（大写）：柒拾捌元零角零分")), qPrintable(text));

        // An unknown template name is refused with status 1, and the message names the template
        // back.
        const Outcome missing = run({"print", "CK", m_code, "--template", "没有这个格式", "--pdf", pdf});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.contains("没有名为“没有这个格式”的报表格式"));
        QCOMPARE(run({"print", "CK", m_code}).status, 2); // --pdf is required
    }

    void reportToPdf()
    {
        const QString pdf = m_dir.filePath("ys.pdf");
        // The period holds the audited bill, so its partner and its 78.00 appear, and the period
        // is printed as its two ends.
        const Outcome o =
            run({"report", "receivables", "--from", "2026-12-01", "--to", "2026-12-31", "--pdf", pdf});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        const QString text = qvtest::squeezed(qvtest::pdfPages(pdf).join('\n'));
        QVERIFY2(text.contains("应收款统计表") && text.contains("江北超市") && text.contains("78.00"),
                 qPrintable(text));
        QVERIFY(text.contains("2026-12-01至2026-12-31"));
    }

    void templatesExportAndImport()
    {
        // Listing by kind shows the stock-out standard template but not the barcode label
        // template.
        const Outcome list = run({"template", "list", "--kind", "btSXCH"});
        QVERIFY2(list.status == 0, qPrintable(list.err));
        QVERIFY(list.out.contains("商品出库单（标准格式）"));
        QVERIFY(!list.out.contains("条码标签"));

        // Exported without an extension, the file gets .fr3 appended.
        const QString file = m_dir.filePath("ck");
        QVERIFY(run({"template", "export", "商品出库单（标准格式）", file}).status == 0);
        QVERIFY(QFile::exists(file + ".fr3"));
        const Outcome imported = run({"template", "import", "btSXCH", "我的出库单", file + ".fr3"});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        const QString again = m_dir.filePath("again.fr3");
        QVERIFY(run({"template", "export", "我的出库单", again}).status == 0);
        // Export, import under a new name, export again: the two files must be equal byte for
        // byte.
        QFile a(file + ".fr3"), b(again);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());

        // Not a report file, so the import must be refused and leave no template of that name in
        // the list.
        const QString bad = write("bad.fr3", "<html>not a report</html>");
        const Outcome refused = run({"template", "import", "btSXCH", "坏的", bad});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("导入失败："), qPrintable(refused.err));
        QVERIFY(!run({"template", "list"}).out.contains("坏的"));
        // Importing again under a name already used is refused.
        QCOMPARE(run({"template", "import", "btSXCH", "我的出库单", file + ".fr3"}).status, 1); // name taken
    }

    // A second template of a kind goes after the first: printing keeps using the default the user had,
    // and the list shows them in the order printing takes them.
    void anImportedTemplateDoesNotTakeOverTheDefault()
    {
        const QString file = m_dir.filePath("default.fr3");
        QVERIFY(run({"template", "export", "商品出库单（标准格式）", file}).status == 0);
        // Imported in this order; the check below holds the list to that order, after the standard
        // template.
        for (const QString& name : {QString("出库单乙"), QString("出库单甲")}) {
            const Outcome o = run({"template", "import", "btSXCH", name, file});
            QVERIFY2(o.status == 0, qPrintable(o.err));
        }
        const Outcome list = run({"template", "list", "--kind", "btSXCH", "--format", "csv"});
        QVERIFY2(list.status == 0, qPrintable(list.err));
        QStringList names;
        // mid(1) skips the CSV header, and the name is taken from the fourth field on.
        for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts).mid(1))
            names << line.section(',', 3).trimmed();
        QCOMPARE(names.first(), QString("商品出库单（标准格式）"));
        QVERIFY2(names.indexOf("出库单乙") < names.indexOf("出库单甲"), qPrintable(names.join('|')));
        // Printing without --template uses the kind's default, and the output begins with that
        // template's name and a colon, which must be the first name listed.
        const Outcome printed = run({"print", "CK", m_code, "--pdf", m_dir.filePath("default.pdf")});
        QVERIFY2(printed.status == 0, qPrintable(printed.err));
        QVERIFY2(printed.out.startsWith(names.first() + "："), qPrintable(printed.out));
    }

    // Labels without the dialog: copies of each product in the order given, on the first label template
    // or the one named; a long name shrinks to fit the label instead of being cut.
    void labelsToPdf()
    {
        const Outcome cls = run({"class", "add", "ZlSpClass", "饮料"});
        QVERIFY2(cls.status == 0, qPrintable(cls.err));
        // A name long enough that the label must shrink it; the page check below finds it whole.
        const QString longName = "农夫山泉天然饮用水550毫升整箱二十四瓶装";
        QVERIFY(run({"product", "add", longName, "--code", "W1", "--class", cls.out.trimmed(), "--unit", "箱",
                     "--out-price", "99999999.99", "--barcode", "6901234567892"})
                    .status == 0);
        QVERIFY(run({"product", "add", "可乐", "--code", "K1", "--class", cls.out.trimmed(), "--unit", "罐",
                     "--out-price", "3", "--barcode", "6907777777772"})
                    .status == 0);
        const QString pdf = m_dir.filePath("labels.pdf");
        // Two copies of each of two products make four labels, one per page on this template.
        const Outcome o = qvtest::runQvkcProcess({"--home", m_home.path(), "label", "W1", "K1", "--copies",
                                                  "2", "--template", "条码标签 40×30mm", "--pdf", pdf});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err)); // nothing from the libraries on stderr
        QVERIFY2(o.out.contains("4 张标签，4 页"), qPrintable(o.out));
        const QStringList pages = qvtest::pdfPages(pdf);
        QCOMPARE(pages.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QString page = qvtest::squeezed(pages[i]);
            // Pages follow the order the codes were given: the first two are W1's with its full
            // price, the last two are K1's.
            if (i < 2)
                QVERIFY2(page.contains(longName) && page.contains("99999999.99"), qPrintable(pages[i]));
            else
                QVERIFY2(page.contains("可乐"), qPrintable(pages[i]));
        }

        // An unknown code and a product without a barcode are each refused with status 1, naming
        // the product.
        const Outcome unknown = run({"label", "SPX1", "--pdf", pdf});
        QCOMPARE(unknown.status, 1);
        QVERIFY2(unknown.err.contains("商品资料不存在：SPX1"), qPrintable(unknown.err));
        const Outcome noBarcode = run({"label", "T1", "--pdf", pdf});
        QCOMPARE(noBarcode.status, 1);
        QVERIFY2(noBarcode.err.contains("T1") && noBarcode.err.contains("没有条形码"),
                 qPrintable(noBarcode.err));
        // Zero copies is an argument error, status 2.
        QCOMPARE(run({"label", "W1", "--copies", "0", "--pdf", pdf}).status, 2);
        // Run as its own process so the failed PDF write is seen as a user would see it: the
        // program's own message, not the painter's warning.
        const Outcome unwritable = qvtest::runQvkcProcess(
            {"--home", m_home.path(), "label", "K1", "--pdf", "/nonexistent-folder/labels.pdf"});
        QCOMPARE(unwritable.status, 1);
        QVERIFY2(!unwritable.err.contains("QPainter") && unwritable.err.contains("不能写入文件"),
                 qPrintable(unwritable.err));
    }

    // A stock-in code is not printed as a stock-out bill, nor the other way round.
    void aCodeOfAnotherKindIsRefused()
    {
        // Refused before anything is written, so no PDF file appears.
        const Outcome asOut = run({"print", "CK", m_inCode, "--pdf", m_dir.filePath("wrong.pdf")});
        QCOMPARE(asOut.status, 1);
        QVERIFY2(asOut.err.contains("是商品入库单，不是商品出库单"), qPrintable(asOut.err));
        QVERIFY(!QFile::exists(m_dir.filePath("wrong.pdf")));
        const Outcome asIn = run({"print", "RK", m_code, "--pdf", m_dir.filePath("wrong.pdf")});
        QCOMPARE(asIn.status, 1);
        QVERIFY2(asIn.err.contains("是商品出库单，不是商品入库单"), qPrintable(asIn.err));
    }

    // Template files written by older tools: declared UTF-8, held in GBK; the import says how it read them.
    void aCodePageTemplateIsImportedWithANote()
    {
        // The fixture path is built from the environment variable QV_TEST_SOURCE_DIR, pointing
        // into the source tree.
        const QString fixture = qEnvironmentVariable("QV_TEST_SOURCE_DIR") +
                                "/services/printing/fixtures/declared-utf8-holds-gbk.fr3";
        const Outcome o = run({"template", "import", "btSXCH", "旧工具的出库单", fixture});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        // The import reports the encoding it fell back to.
        QVERIFY2(o.out.contains("已按 GB18030 编码读取"), qPrintable(o.out));
        const Outcome printed =
            run({"print", "CK", m_code, "--template", "旧工具的出库单", "--pdf", m_dir.filePath("gbk.pdf")});
        QVERIFY2(printed.status == 0, qPrintable(printed.err));
        // every print from it says so again, as the preview does
        QVERIFY2(printed.out.contains(
                     "警告：文件声明为 UTF-8 编码，但内容不是 UTF-8 编码，已按 GB18030 编码读取。"),
                 qPrintable(printed.out));
        // The PDF carries text from the template, showing that the template was read and not only
        // accepted.
        QVERIFY2(qvtest::squeezed(qvtest::pdfPages(m_dir.filePath("gbk.pdf")).join('\n'))
                     .contains("商品出库单金额合计"),
                 qPrintable(qvtest::pdfPages(m_dir.filePath("gbk.pdf")).join('\n')));
    }
};

QTEST_MAIN(TestQvkcPrint) // printing in this process needs the GUI application
#include "tst_qvkc_print.moc"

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
    QTemporaryDir m_dir;
    QString m_code;

    using Outcome = qvtest::QvkcOutcome;
    Outcome run(const QStringList& arguments) const
    {
        return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
    }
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
        const QString json =
            write("ck.json", R"({"date":"2026-12-08","warehouse":"总仓","partner_name":"江北超市",
            "lines":[{"code":"T1","qty":12,"price":6.5}]})");
        const Outcome bill = run({"bill", "add", "CK", json});
        QVERIFY2(bill.status == 0, qPrintable(bill.err));
        m_code = bill.out.trimmed();
        QVERIFY(m_code.startsWith("CK."));
        QVERIFY(run({"bill", "audit", m_code}).status == 0);
    }

    void billToPdf()
    {
        const QString pdf = m_dir.filePath("ck.pdf");
        // Through the program itself once: it must start its GUI application for the fonts.
        const Outcome o =
            qvtest::runQvkcProcess({"--home", m_home.path(), "print", "CK", m_code, "--pdf", pdf});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        const QString text = qvtest::squeezed(qvtest::pdfPages(pdf).join('\n'));
        QVERIFY2(text.contains(m_code) && text.contains("江北超市") && text.contains("白砂糖"),
                 qPrintable(text));
        QVERIFY2(text.contains(qvtest::squeezed("合计金额（大写）：柒拾捌元零角零分")), qPrintable(text));

        const Outcome missing = run({"print", "CK", m_code, "--template", "没有这个格式", "--pdf", pdf});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.contains("没有名为“没有这个格式”的报表格式"));
        QCOMPARE(run({"print", "CK", m_code}).status, 2); // --pdf is required
    }

    void reportToPdf()
    {
        const QString pdf = m_dir.filePath("ys.pdf");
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
        const Outcome list = run({"template", "list", "--kind", "btSXCH"});
        QVERIFY2(list.status == 0, qPrintable(list.err));
        QVERIFY(list.out.contains("商品出库单（标准格式）"));
        QVERIFY(!list.out.contains("条码标签"));

        const QString file = m_dir.filePath("ck");
        QVERIFY(run({"template", "export", "商品出库单（标准格式）", file}).status == 0);
        QVERIFY(QFile::exists(file + ".fr3"));
        const Outcome imported = run({"template", "import", "btSXCH", "我的出库单", file + ".fr3"});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        const QString again = m_dir.filePath("again.fr3");
        QVERIFY(run({"template", "export", "我的出库单", again}).status == 0);
        QFile a(file + ".fr3"), b(again);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());

        const QString bad = write("bad.fr3", "<html>not a report</html>");
        const Outcome refused = run({"template", "import", "btSXCH", "坏的", bad});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("导入失败："), qPrintable(refused.err));
        QVERIFY(!run({"template", "list"}).out.contains("坏的"));
        QCOMPARE(run({"template", "import", "btSXCH", "我的出库单", file + ".fr3"}).status, 1); // name taken
    }
};

QTEST_MAIN(TestQvkcPrint) // printing in this process needs the GUI application
#include "tst_qvkc_print.moc"

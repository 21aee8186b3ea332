// The print buttons end to end, offscreen: a report window's "打印" and a bill entry form's print button
// open the print template manager over the kind's templates and the caller's data; its "打印预览" shows
// the prepared report, which is written to PDF and read back; printing from the preview of a bill marks
// the bill printed.
#include "ModalDriver.h"
#include "PdfText.h"
#include "UiFixture.h"

#include "services/bills/BillStore.h"
#include "services/printing/ReportDocument.h"
#include "services/printing/engine/ReportEngine.h"
#include "services/reports/ReportCatalogue.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"
#include "ui/bills/StockOutBillDialog.h"
#include "ui/printing/PrintPreviewDialog.h"
#include "ui/printing/TemplateManagerDialog.h"
#include "ui/reports/ReportPage.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qv;

namespace {

const QDate kDay(2026, 3, 10);

// Acts once on the first visible modal dialog of the given object name (a nested modal dialog opens while
// the outer one is still modal, so the name tells them apart).
class NamedModal
{
public:
    NamedModal(const QString& name, std::function<void(QDialog*)> action)
        : m_name(name), m_action(std::move(action))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d->objectName() != m_name)
                return;
            m_poll.stop();
            m_acted = true;
            m_action(d);
        });
        m_poll.start();
    }
    bool acted() const { return m_acted; }

private:
    QString m_name;
    std::function<void(QDialog*)> m_action;
    QTimer m_poll;
    bool m_acted = false;
};

// What the preview showed: its page count and the text of the PDF it wrote.
struct PreviewSeen
{
    int pages = 0;
    QStringList text;
};

// Drives the manager that `click` opens: "打印预览", then in the preview the PDF export and, with
// `printToo`, the preview's own print button with the print dialog answered by a PDF file.
struct ManagerRun
{
    QStringList templates;
    QDate begin, end;
    PreviewSeen preview;
    QStringList printedText;
    bool managerShown = false;
    bool previewShown = false;
    bool managerClosed = false;
};

ManagerRun runThroughPreview(const std::function<void()>& click, const QString& dir, bool printToo)
{
    ManagerRun run;
    const QString pdf = dir + QStringLiteral("/preview.pdf");
    const QString printed = dir + QStringLiteral("/printed.pdf");
    std::unique_ptr<NamedModal> previewDriver;
    NamedModal managerDriver(QStringLiteral("frmBillReport"), [&](QDialog* d) {
        auto* manager = qobject_cast<TemplateManagerDialog*>(d);
        if (!manager) {
            d->reject();
            return;
        }
        run.managerShown = true;
        for (const auto& e : manager->entries())
            run.templates << e.name;
        run.begin = manager->BeginDate;
        run.end = manager->EndDate;
        previewDriver = std::make_unique<NamedModal>(QStringLiteral("frxPreview"), [&](QDialog* p) {
            auto* preview = qobject_cast<PrintPreviewDialog*>(p);
            run.previewShown = preview != nullptr;
            if (preview) {
                run.preview.pages = preview->pageCount();
                if (preview->exportTo(pdf))
                    run.preview.text = qvtest::pdfPages(pdf);
                if (printToo) {
                    // no printer is installed here: the print dialog would ask, and is answered with a file
                    preview->askPrinter = [&](QPrinter& printer) {
                        printer.setOutputFormat(QPrinter::PdfFormat);
                        printer.setOutputFileName(printed);
                        return true;
                    };
                    p->findChild<QToolButton*>(QStringLiteral("btnPrint"))->click();
                    run.printedText = qvtest::pdfPages(printed);
                }
            }
            p->reject();
        });
        QPushButton* previewButton = manager->findChild<QPushButton*>(QStringLiteral("btnPreview"));
        if (!previewButton) {
            d->reject();
            return;
        }
        previewButton->click(); // returns when the preview closed
        run.managerClosed = !manager->isVisible();
        if (manager->isVisible())
            d->reject();
    });
    QTimer watchdog; // a dialog the drivers do not know must not hang the test
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    watchdog.start(30000);
    click();
    return run;
}

BillLine line(int sh, const QString& code, const QString& name, const char* qty, const char* price,
              const char* amount)
{
    BillLine l;
    l.sh = sh;
    l.spCode = code;
    l.spName = name;
    l.spDw = QStringLiteral("个");
    l.qty = Decimal::parse(QString::fromLatin1(qty));
    l.price = l.discPrice = Decimal::parse(QString::fromLatin1(price));
    l.amount = Decimal::parse(QString::fromLatin1(amount));
    return l;
}

} // namespace

class TestPrintPaths : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_outCode;

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        actAs(QStringLiteral("admin"));
        m_session->rights.load(con(), QStringLiteral("admin"));
        m_session->company().name = QStringLiteral("西湖文具有限公司");
        con().exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME) VALUES ('总仓')"));
        for (const auto& [code, name] : {std::pair{"P1", "钢笔"}, std::pair{"P2", "墨水"}})
            con().exec(QStringLiteral(
                           "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, IMCODE) VALUES (?, ?, TRUE, ?)"),
                       {QString::fromLatin1(code), QString::fromUtf8(name), QString::fromLatin1(code)});
        Bill in;
        in.header.kind = BillKind::StockIn;
        in.header.date = kDay;
        in.header.warehouse = QStringLiteral("总仓");
        in.header.cusName = QStringLiteral("文具批发部");
        in.lines = {line(1, "P1", "钢笔", "100", "2", "200"), line(2, "P2", "墨水", "100", "1", "100")};
        const QString inCode = BillStore(con()).saveNew(in, QStringLiteral("admin"), kDay);
        QVERIFY(StockPosting(con()).audit(BillKind::StockIn, inCode, QStringLiteral("admin")).ok());

        Bill out;
        out.header.kind = BillKind::StockOut;
        out.header.date = kDay;
        out.header.warehouse = QStringLiteral("总仓");
        out.header.cusName = QStringLiteral("西湖书店");
        out.header.billMan = QStringLiteral("张三");
        out.lines = {line(1, "P1", "钢笔", "4", "12.5", "50"), line(2, "P2", "墨水", "3", "6", "18")};
        out.header.billMoney = out.header.ysMoney = Decimal::fromInt(68);
        m_outCode = BillStore(con()).saveNew(out, QStringLiteral("admin"), kDay);
        QVERIFY(StockPosting(con()).audit(BillKind::StockOut, m_outCode, QStringLiteral("admin")).ok());
        QVERIFY(m_dir.isValid());
    }

    void cleanupTestCase() { closeSession(); }

    // The partner sales report: its print button opens the manager over the kind's ready template with the
    // report's period; the preview shows the report's rows, its sums and the period.
    void aReportWindowPrintsThroughTheManagerAndThePreview()
    {
        const ReportDefinition* def = ReportCatalogue::find(QStringLiteral("partner-sales"));
        QVERIFY(def);
        ReportPage page(*m_session, m_messenger, *def);
        page.resize(1200, 700);
        page.show();
        page.fromEdit()->setDate(kDay.addDays(-9));
        page.toEdit()->setDate(kDay);
        page.countButton()->click();
        QVERIFY(page.rowCount() >= 1);
        m_messenger.clear();

        const ManagerRun run =
            runThroughPreview([&] { page.button(QStringLiteral("btnPrint"))->click(); }, m_dir.path(), false);
        QVERIFY(run.managerShown);
        QCOMPARE(run.templates, QStringList{QStringLiteral("客户出库统计表（标准格式）")});
        QCOMPARE(run.begin, kDay.addDays(-9));
        QCOMPARE(run.end, kDay);
        QVERIFY(run.previewShown);
        QCOMPARE(run.preview.pages, 1);
        QCOMPARE(run.preview.text.size(), 1);
        const QString text = qvtest::squeezed(run.preview.text.value(0));
        for (const QString& expected :
             {QStringLiteral("西湖文具有限公司"), QStringLiteral("客户出库统计表"),
              QStringLiteral("西湖书店"), QStringLiteral("统计期间：2026-03-01至2026-03-10"),
              QStringLiteral("68.00"), QStringLiteral("第1页/共1页")})
            QVERIFY2(text.contains(qvtest::squeezed(expected)),
                     qPrintable(expected + QStringLiteral(" not in: ") + text));
        QVERIFY(run.managerClosed); // "打印不关闭本窗口" is off
        QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.last()));
    }

    // The stock-out entry form's print button: the manager gets the form's own bill; the preview shows
    // the bill with its capitals and signature lines; printing from the preview marks the bill printed.
    void aBillEntryFormPrintsItsBillAndMarksItPrinted()
    {
        auto printedFlag = [&] {
            return con()
                .queryOne(QStringLiteral("SELECT ISPRINT FROM BUSBILL WHERE BILLCODE=?"), {m_outCode})
                ->boolean(QStringLiteral("ISPRINT"));
        };
        QVERIFY(!printedFlag());
        StockOutBillDialog form(*m_session, m_messenger);
        form.prepareView(m_outCode);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        m_messenger.clear();

        const ManagerRun run = runThroughPreview(
            [&] { form.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click(); }, m_dir.path(), true);
        QVERIFY(run.managerShown);
        QVERIFY(run.templates.contains(QStringLiteral("商品出库单（标准格式）")));
        QVERIFY(run.previewShown);
        QCOMPARE(run.preview.pages, 1);
        const QString text = qvtest::squeezed(run.preview.text.value(0));
        for (const QString& expected :
             {QStringLiteral("西湖文具有限公司"), QStringLiteral("商品出库单"), m_outCode,
              QStringLiteral("西湖书店"), QStringLiteral("钢笔"), QStringLiteral("墨水"),
              QStringLiteral("50.00"), QStringLiteral("18.00"), QStringLiteral("68.00"),
              QStringLiteral("合计金额（大写）：陆拾捌元零角零分"), QStringLiteral("客户签收"),
              QStringLiteral("经手人：张三")})
            QVERIFY2(text.contains(qvtest::squeezed(expected)),
                     qPrintable(expected + QStringLiteral(" not in: ") + text));
        // the print went to the printer the dialog gave: the same bill
        QVERIFY(qvtest::squeezed(run.printedText.value(0)).contains(m_outCode));
        QVERIFY(printedFlag());
        QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.last()));
    }

    // What the engine warns of shows in a strip above the pages; a report without warnings has no strip.
    void thePreviewShowsTheEnginesWarnings_data()
    {
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a blank page") << true << QStringList{QStringLiteral("警告：第 1 页上没有任何内容。")};
        QTest::newRow("a page with text") << false << QStringList();
    }
    void thePreviewShowsTheEnginesWarnings()
    {
        QFETCH(bool, blank);
        QFETCH(QStringList, expected);
        print::ReportDocument doc;
        print::ReportNode& page = doc.addPage(QStringLiteral("Page1"), 100, 60);
        if (!blank)
            print::ReportDocument::addMemo(page, QStringLiteral("Memo1"), 10, 10, 200, 24,
                                           QStringLiteral("钢笔"));
        const print::PreparedReport report = print::ReportEngine::prepare(doc, print::ReportInput());
        PrintPreviewDialog preview(report, QStringLiteral("标签"), QString(), m_messenger);
        preview.show();
        auto* strip = preview.findChild<QLabel*>(QStringLiteral("lbWarnings"));
        QVERIFY(strip);
        QCOMPARE(strip->isVisible(), !expected.isEmpty());
        QCOMPARE(preview.warningLines(), expected);
        if (!expected.isEmpty())
            QCOMPARE(strip->text(), expected.join(QLatin1Char('\n')));
    }
};

QTEST_MAIN(TestPrintPaths)
#include "tst_printpaths.moc"

/*
 * Drives the report pages, the stock view page, the stock warning dialog and the chart panel
 * against one seeded session. initTestCase creates a two-level product class tree, three products,
 * an audited stock-in and two stock-out bills dated kDay, one audited and one not. The slots run
 * in declaration order and share that data, and the stock slots also rely on STOCKINFO rows
 * written by earlier slots. For example, the warning-list slot expects P2's lower limit of 10 from
 * initTestCase. The page size lives in the shared session settings, so each slot that changes it
 * puts back 50.
 */
#include "ModalDriver.h"
#include "UiFixture.h"

#include "data/Transaction.h"
#include "services/basedata/ClassTreeService.h"
#include "services/bills/BillStore.h"
#include "services/reports/ReportCatalogue.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"
#include "ui/bills/UnauditedRowDelegate.h"
#include "ui/reports/ReportChartPanel.h"

#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include "ui/reports/ReportPage.h"
#include "ui/reports/StockViewPage.h"
#include "ui/reports/StockWarningDialog.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace qv;

namespace {

// Every bill is saved and dated on this day, and the report date ranges are set around it.
const QDate kDay(2026, 3, 10);

// Builds one bill line with the discounted price equal to the price and the amount equal to qty ×
// price. For example, line(3, "P1", 3, 5) gives an amount of 15.
BillLine line(int sh, const QString& code, int qty, int price)
{
    BillLine l;
    l.sh = sh;
    l.spCode = code;
    l.spName = QStringLiteral("商品") + code;
    l.qty = Decimal::fromInt(qty);
    l.price = Decimal::fromInt(price);
    l.discPrice = l.price;
    l.amount = Decimal::fromInt(qty * price);
    return l;
}

// The stock-out detail with the export file chosen by the test.
class TestReportPage : public ReportPage
{
public:
    using ReportPage::ReportPage;
    // The base name of the export target. The test expects the workbook at this name plus ".xlsx".
    QString file;
    // Set instead of opening the workbook in another program, so the test can see that the open
    // step was reached.
    bool opened = false;

protected:
    // Supplies the file name without showing a file dialog.
    QString exportFileName() override { return file; }
    void openExportedFile(const QString&) override { opened = true; }
};

// Runs the unzip program with -p, which writes the member to standard output. The member's bytes
// are returned, or an empty array if unzip does not finish within 60 seconds or exits with an
// error.
QByteArray unzipMember(const QString& archive, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

} // namespace

// Shares one session and messenger across all slots through SessionFixture.
class TstReportPages : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

    QStringList m_outCodes; // audited, unaudited
    // The id of the lower class in the tree, used both as P2's class and as the class filter
    // value.
    qint64 m_childClass = 0;

    // Saves a new bill of the given kind on kDay with fixed header values and returns the code
    // that saveNew assigns.
    QString save(BillKind kind, const QList<BillLine>& lines, const QString& warehouse = QStringLiteral("总仓"))
    {
        Bill b;
        b.header.kind = kind;
        b.header.date = kDay;
        b.header.billMan = QStringLiteral("张三");
        b.header.cusName = QStringLiteral("客户甲");
        b.header.warehouse = warehouse;
        b.lines = lines;
        return BillStore(con()).saveNew(b, QStringLiteral("admin"), kDay);
    }
    // Posting the bill through StockPosting is what moves stock. A refusal fails the slot with the
    // posting message.
    void audit(BillKind kind, const QString& code)
    {
        const auto outcome = StockPosting(con()).audit(kind, code, QStringLiteral("admin"));
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
    }
    // Writes a product row directly, with code and IMCODE both set to the code, SPHI 0 and an
    // in-price of 2.5. inUse goes into SPSTATE and low into SPLOW.
    void product(const QString& code, qint64 classId, bool inUse, int low = 0)
    {
        con().exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE, SPLOW, SPHI, SPINPRICE, "
                                  "IMCODE) VALUES (?, ?, ?, ?, ?, 0, 2.5, ?)"),
                   {code, QStringLiteral("商品") + code, classId, inUse, low, code});
    }
    // Writes one stock row keyed by warehouse and product code. The UPDATE OR INSERT ... MATCHING
    // form replaces an existing row instead of adding a second one.
    void setStock(const QString& warehouse, const QString& code, const char* qty, const char* price)
    {
        con().exec(QStringLiteral("UPDATE OR INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                                  "VALUES (?, ?, ?, ?, ?) MATCHING (CKNAME, SPCODE)"),
                   {warehouse, code, QStringLiteral("商品") + code, Decimal::parse(QString::fromLatin1(qty)),
                    Decimal::parse(QString::fromLatin1(price))});
    }
    // Opens the stock-out detail report over kDay-1..kDay, which covers every seeded bill, and
    // runs the query once by clicking the count button.
    std::unique_ptr<TestReportPage> openDetail()
    {
        auto page = std::make_unique<TestReportPage>(*m_session, m_messenger,
                                                     *ReportCatalogue::find(QStringLiteral("out-detail")));
        page->resize(1200, 700);
        page->show();
        page->fromEdit()->setDate(kDay.addDays(-1));
        page->toEdit()->setDate(kDay);
        page->countButton()->click();
        return page;
    }
    // Looks the label up by object name and returns its text. The label must exist.
    static QString label(QWidget* w, const char* name)
    {
        return w->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Returns "qty|price" with four decimals each, for example "7.0000|1.2300", or "-" when the
    // row does not exist.
    QString stockQty(const QString& warehouse, const QString& code)
    {
        const auto row = con().queryOne(QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?"),
                                        {warehouse, code});
        return row ? row->decimal("SPQTY").toString() + "|" + row->decimal("SPPRICE").toString() : QStringLiteral("-");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test opens and closes many top-level windows and modal dialogs. This setting keeps
        // the application from quitting when the last of them closes.
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        actAs(QStringLiteral("admin"));
        m_session->rights.load(con(), QStringLiteral("admin"));
        ClassTreeService classes(con());
        // A top class with one child class below it. The class filter and the class tree checks
        // later tell the two apart.
        const qint64 top = classes.addClass(ClassTreeService::Tree::Product, 0, QStringLiteral("饮料"));
        m_childClass = classes.addClass(ClassTreeService::Tree::Product, top, QStringLiteral("果汁"));
        product(QStringLiteral("P1"), top, true);
        product(QStringLiteral("P2"), m_childClass, true, 10);
        // P3 is the product that is not in use. The stock view shows its row in the inactive
        // colour.
        product(QStringLiteral("P3"), top, false);
        // 100 of P1 at 2 and 100 of P2 at 3 enter the default warehouse "总仓" and are posted.
        audit(BillKind::StockIn, save(BillKind::StockIn, {line(1, "P1", 100, 2), line(2, "P2", 100, 3)}));
        // Five stock-out lines: three on an audited bill, two on one that is not.
        const QString audited = save(BillKind::StockOut, {line(1, "P1", 1, 5), line(2, "P2", 2, 5), line(3, "P1", 3, 5)});
        // The audited bill takes 1 and 3 of P1 and 2 of P2 out of stock. The open bill's 4 of P1
        // and 5 of P2 move nothing until it is audited.
        audit(BillKind::StockOut, audited);
        const QString open = save(BillKind::StockOut, {line(1, "P1", 4, 5), line(2, "P2", 5, 5)});
        m_outCodes = {audited, open};
    }

    void pagingAndTotals()
    {
        // With two rows per page, the five stock-out lines fill pages of 2, 2 and 1.
        m_session->settings().iPageSize = 2;
        auto page = openDetail();
        // The "All" state is chosen first, because the page starts with audited lines only.
        page->stateButton(AuditState::All)->click();
        QCOMPARE(label(page.get(), "lbPage"), QStringLiteral("第1页"));
        QCOMPARE(label(page.get(), "lbTotal"), QStringLiteral("每页2条"));
        QCOMPARE(label(page.get(), "lbCount"), QStringLiteral("当前2条"));
        // The footer sums the page, the totals line the whole result (1+2+3+4+5).
        const int qty = page->grid()->model()->columnOfField(QStringLiteral("SPQTY"));
        // The first page holds the lines of 1 and 2, so the footer shows 3, while the totals cover
        // all five lines: 15.
        QCOMPARE(page->grid()->model()->footerSum(qty)->toString(), QStringLiteral("3.0000"));
        QCOMPARE(page->totals().sum(QStringLiteral("SPQTY"))->toString(), QStringLiteral("15.0000"));
        QVERIFY(page->totalsLabel()->text().startsWith(QueryPage::kTotalsCaption));
        // Two steps forward reach the third page, which holds the single remaining line of 5.
        page->nextPage();
        page->nextPage();
        QCOMPARE(label(page.get(), "lbPage"), QStringLiteral("第3页"));
        QCOMPARE(page->rowCount(), 1);
        page->nextPage();
        QCOMPARE(label(page.get(), "lbPage"), QStringLiteral("第4页"));
        QCOMPARE(page->rowCount(), 0);
        // pageIndex counts from 0, so index 3 is the fourth, empty page. A further step past it
        // changes nothing.
        page->nextPage(); // an empty page goes no further
        QCOMPARE(page->pageIndex(), 3);
        page->previousPage();
        QCOMPARE(page->pageIndex(), 2);
        // A refresh starts again at page 1.
        page->countButton()->click();
        QCOMPARE(page->pageIndex(), 0);
        QCOMPARE(label(page.get(), "lbPage"), QStringLiteral("第1页"));
        // Going back from the first page keeps the index at 0.
        page->previousPage();
        QCOMPARE(page->pageIndex(), 0);
        // Restored at the end because the settings object is shared with every later slot.
        m_session->settings().iPageSize = 50;
    }

    void pageSizeRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("size");
        // Each row gives what is typed into the page-size question, the message kind and opening
        // text expected, and the page size afterwards. A blank input is dropped without any
        // message, and 1 is accepted.
        QTest::newRow("zero") << "0" << "information" << "请输入一个大于1的整数" << 50;
        QTest::newRow("negative") << "-5" << "information" << "请输入一个大于1的整数" << 50;
        QTest::newRow("letters") << "abc" << "error" << "设置错误：" << 50;
        QTest::newRow("blank") << "   " << "" << "" << 50;
        QTest::newRow("one") << "1" << "" << "" << 1;
    }
    void pageSizeRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, size);
        // Starts from 50 so each refused input can be seen to leave the size unchanged.
        m_session->settings().iPageSize = 50;
        auto page = openDetail();
        qvtest::resetMessenger(m_messenger);
        // changePageSize reads its answer from the messenger's input queue.
        m_messenger.inputs.enqueue(typed);
        page->changePageSize();
        QCOMPARE(page->pageSize(), size);
        QCOMPARE(label(page.get(), "lbTotal"), QStringLiteral("每页%1条").arg(size));
        const QStringList shown = kind.isEmpty() ? QStringList() : m_messenger.texts(kind);
        if (kind.isEmpty()) {
            // For the two rows without a message, neither an information nor an error message may
            // appear.
            QCOMPARE(m_messenger.texts("information") + m_messenger.texts("error"), QStringList());
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        }
        // With the default audited-only state there are three lines, so a size of 1 shows one row
        // and 50 shows all three.
        QCOMPARE(page->rowCount(), qMin(size, 3));
        m_session->settings().iPageSize = 50;
    }

    void stateChoiceAndRedRows()
    {
        auto page = openDetail();
        // The page opens in the audited-only state, which shows the three audited lines.
        QCOMPARE(page->rowCount(), 3); // audited only at start
        page->stateButton(AuditState::Unaudited)->click();
        QCOMPARE(page->rowCount(), 2);
        page->stateButton(AuditState::All)->click();
        QCOMPARE(page->rowCount(), 5);
        // Rows of unaudited bills are marked through this delegate, so the grid's delegate must be
        // of this type.
        auto* delegate = qobject_cast<UnauditedRowDelegate*>(page->grid()->table()->itemDelegate());
        QVERIFY(delegate);
        int red = 0;
        for (int r = 0; r < page->rowCount(); ++r) {
            const QModelIndex index = page->grid()->model()->index(r, 0);
            // A row is expected to be marked exactly when it belongs to the open bill saved in
            // initTestCase.
            const bool unaudited = page->grid()->model()->row(r).text("BILLCODE") == m_outCodes[1];
            QCOMPARE(UnauditedRowDelegate::isUnaudited(index), unaudited);
            red += unaudited;
        }
        QCOMPARE(red, 2);
        // A product filter compares the code exactly.
        page->filterCheck(ReportField::Code)->setChecked(true);
        // With "All" still selected, P2 appears once on each bill, giving two rows.
        page->filterCombo(ReportField::Code)->setEditText(QStringLiteral("P2"));
        page->countButton()->click();
        QCOMPARE(page->rowCount(), 2);
        // The class filter takes the id of the class reference and that class only.
        page->filterCheck(ReportField::Code)->setChecked(false);
        page->filterCheck(ReportField::Class)->setChecked(true);
        // Only P2 is in the child class. A filter that also took the classes above it would bring
        // in P1 and P3 rows.
        page->filterCombo(ReportField::Class)->setEditText(QStringLiteral("%1)果汁").arg(m_childClass));
        page->countButton()->click();
        QCOMPARE(page->rowCount(), 2);
        for (const db::Row& r : page->grid()->model()->rows())
            QCOMPARE(r.text("SPCODE"), QStringLiteral("P2"));
    }

    void viewOpensTheBill()
    {
        auto page = openDetail();
        qvtest::resetMessenger(m_messenger);
        QString seen;
        // While the driver is alive, each modal dialog opened is passed here. Its name is recorded
        // and it is rejected, so the modal call returns and the test goes on.
        qvtest::ModalDriver driver([&](QDialog* d) {
            seen = d->objectName();
            d->reject();
        });
        page->button(QStringLiteral("btnView"))->click();
        // The first row's bill opens in the stock-out bill dialog, and no message is shown on the
        // way.
        QCOMPARE(seen, QStringLiteral("frmSXCHBill"));
        QCOMPARE(m_messenger.shown.size(), 0);
        // Nothing shown: the guard warns and opens nothing.
        page->fromEdit()->setDate(kDay.addDays(1));
        page->toEdit()->setDate(kDay.addDays(2));
        page->countButton()->click();
        QCOMPARE(page->rowCount(), 0);
        page->button(QStringLiteral("btnView"))->click();
        QCOMPARE(m_messenger.texts("warning"), QStringList{QueryPage::kNothingToView});
        page->button(QStringLiteral("btnExcel"))->click();
        QCOMPARE(m_messenger.last(), QueryPage::kNothingToExport);
        // The print button is not visible on this page.
        QVERIFY(!page->button(QStringLiteral("btnPrint"))->isVisible());
    }

    void exportTakesTheWholeResult()
    {
        m_session->settings().iPageSize = 2;
        auto page = openDetail();
        page->stateButton(AuditState::All)->click();
        // Only the first page of two rows is on screen, but the export below must still hold all
        // five lines.
        QCOMPARE(page->rowCount(), 2);
        QTemporaryDir dir;
        page->file = dir.filePath(QStringLiteral("detail"));
        qvtest::resetMessenger(m_messenger);
        // The single question asked after the export is answered yes. The test then expects the
        // page to have tried to open the file.
        m_messenger.answers.enqueue(true);
        page->button(QStringLiteral("btnExcel"))->click();
        // The size is put back before any check, because a failing check returns from the slot
        // early.
        m_session->settings().iPageSize = 50;
        QVERIFY(page->opened);
        // The export writes the workbook at the chosen name with ".xlsx" added. The first sheet is
        // read straight out of the zip archive.
        const QByteArray sheet = unzipMember(page->file + QStringLiteral(".xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "the workbook cannot be read");
        // Each "<row " tag is one spreadsheet row: one header plus five lines means six.
        QCOMPARE(sheet.count("<row "), 1 + 5); // the header and every line, not only the page
    }

    void stockViewRowsAndSummary()
    {
        // These rows replace the stock left by the posted bills. P3's -1 gives a row below zero.
        setStock(QStringLiteral("总仓"), QStringLiteral("P1"), "4.99", "1.3333");
        setStock(QStringLiteral("总仓"), QStringLiteral("P2"), "5", "2");
        setStock(QStringLiteral("总仓"), QStringLiteral("P3"), "-1", "3");
        StockViewPage page(*m_session, m_messenger, *ReportCatalogue::find(QStringLiteral("stock")));
        page.resize(1200, 700);
        page.show();
        QCOMPARE(page.rowCount(), 3);
        const int money = page.grid()->model()->columnOfField(QStringLiteral("SPMONEY"));
        // The money column is quantity × price at four decimals: 4.99 × 1.3333 = 6.653167, which
        // is shown as 6.6532.
        QCOMPARE(page.grid()->model()->row(0).decimal("SPMONEY").toString(), QStringLiteral("6.6532")); // 4.99 × 1.3333
        QVERIFY(money >= 0);
        // With 5 as the threshold, only a quantity strictly below it is shown in red. 4.99 is red,
        // 5 is not, and P3 is not in use, so it keeps the inactive colour instead.
        page.qtyEdit()->setText(QStringLiteral("5"));
        QVERIFY(page.isRowRed(0));  // 4.99, enabled
        QVERIFY(!page.isRowRed(1)); // 5
        QVERIFY(!page.isRowRed(2)); // disabled stays grey
        QCOMPARE(page.grid()->model()->data(page.grid()->model()->index(2, 0), Qt::ForegroundRole).value<QColor>(),
                 GridModel::kInactiveForeground);
        page.showSummary();
        // Summary 0 counts rows below zero (P3 at -1). Summary 2 counts rows below their own lower
        // limit (P2 at 5 against 10).
        QCOMPARE(page.summaryText(0), QStringLiteral("1 条")); // below 0
        QCOMPARE(page.summaryText(2), QStringLiteral("1 条")); // P2: 5 below its lower limit 10
        QVERIFY(page.summaryPanel()->isVisible());
        // A search needs a field.
        qvtest::resetMessenger(m_messenger);
        page.keyEdit()->setText(QStringLiteral("P_"));
        // Searching without a chosen field only shows kChooseField.
        page.search();
        QCOMPARE(m_messenger.last(), StockViewPage::kChooseField);
        page.fieldBox()->setCurrentIndex(0);
        page.search();
        // In a non-exact search "_" matches any one character, so P1, P2 and P3 all match. The
        // exact search then finds no code that equals "P_" itself.
        QCOMPARE(page.rowCount(), 3); // "_" keeps its pattern meaning
        page.exactBox()->setChecked(true);
        page.search();
        QCOMPARE(page.rowCount(), 0);
        // A class node lists that class and the classes below it.
        QTreeWidgetItem* child = qvtest::findNode(page.classTree(), QStringLiteral("果汁"));
        QVERIFY(child);
        page.classTree()->setCurrentItem(child);
        QCOMPARE(page.rowCount(), 1);
        QCOMPARE(page.grid()->model()->row(0).text("SPCODE"), QStringLiteral("P2"));
    }

    void stockViewCorrections()
    {
        // Quantity 7 and price 1 give known values before the cost change.
        setStock(QStringLiteral("总仓"), QStringLiteral("P1"), "7", "1");
        StockViewPage page(*m_session, m_messenger, *ReportCatalogue::find(QStringLiteral("stock")));
        page.show();
        // After the refresh, row 0 is expected to be P1 in "总仓". The check right after selecting
        // it confirms this.
        page.RefreshRecord();
        page.grid()->table()->selectRow(0); // P1 in 总仓
        QCOMPARE(page.currentRow()->text("SPCODE"), QStringLiteral("P1"));
        // A typed cost is rounded as prices show (0.00).
        qvtest::resetMessenger(m_messenger);
        // The cost is typed first, then the confirmation question is answered yes. 1.23456 is
        // stored at two decimals as 1.23.
        m_messenger.inputs.enqueue(QStringLiteral("1.23456"));
        m_messenger.answers.enqueue(true);
        page.setCustomCost();
        QCOMPARE(stockQty(QStringLiteral("总仓"), QStringLiteral("P1")), QStringLiteral("7.0000|1.2300"));
        QCOMPARE(m_messenger.last(),
                 QStringLiteral("商品编码： P1 的平均成本价修改成功，点刷新按钮获取最新数据。"));
        m_messenger.inputs.enqueue(QStringLiteral("abc"));
        page.setCustomCost();
        QCOMPARE(m_messenger.last(), StockMaintenance::kNotNumber);
        // The recalculation puts back what the audited bills imply (P1: 100 in, 1 + 3 out); P3, which no
        // bill moved, keeps its quantity.
        page.recalculate();
        QCOMPARE(m_messenger.last(), QStringLiteral("已完成2条库存记录的计算，请点击刷新按钮查看数据"));
        QCOMPARE(stockQty(QStringLiteral("总仓"), QStringLiteral("P1")), QStringLiteral("96.0000|1.2300"));
        QCOMPARE(stockQty(QStringLiteral("总仓"), QStringLiteral("P3")), QStringLiteral("-1.0000|3.0000"));
        // A record that bills use cannot be deleted; one no bill uses can.
        m_messenger.answers.enqueue(true);
        // P1 in "总仓" is used by bills, so the delete is refused with kInUse and the row stays.
        page.deleteRecord();
        QCOMPARE(m_messenger.last(), StockMaintenance::kInUse);
        QCOMPARE(stockQty(QStringLiteral("总仓"), QStringLiteral("P1")), QStringLiteral("96.0000|1.2300"));
        // A second warehouse that no bill names gives a stock row that may be deleted.
        setStock(QStringLiteral("分仓"), QStringLiteral("P1"), "1", "1");
        page.RefreshRecord();
        int r = 0;
        // Searches the refreshed grid for the "分仓" row. The row was just written, so the loop ends
        // on it.
        while (page.grid()->model()->row(r).text("CKNAME") != QStringLiteral("分仓"))
            ++r;
        page.grid()->table()->selectRow(r);
        m_messenger.answers.enqueue(true);
        page.deleteRecord();
        QCOMPARE(m_messenger.last(), QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。"));
        QCOMPARE(stockQty(QStringLiteral("分仓"), QStringLiteral("P1")), QStringLiteral("-"));
    }

    void chartFollowsTheFilter()
    {
        // The daily sales report over the single day kDay.
        ReportPage page(*m_session, m_messenger, *ReportCatalogue::find(QStringLiteral("day-sale")));
        page.show();
        page.fromEdit()->setDate(kDay);
        page.toEdit()->setDate(kDay);
        page.countButton()->click();
        QVERIFY(page.chartPanel());
        // The chart panel exists once counting has run, but stays hidden until the chart button is
        // clicked.
        QVERIFY(!page.chartPanel()->isVisible());
        page.button(QStringLiteral("btnChart"))->click();
        QVERIFY(page.chartPanel()->isVisible());
        // Both states count by default: 5 + 10 + 15 audited, 20 + 25 not.
        QCOMPARE(page.chartPanel()->data().categories, QStringList{QStringLiteral("2026-03-10")});
        // The five line amounts are 5, 10, 15, 20 and 25, which add up to 75. With the audit
        // filter set to audited only, 5 + 10 + 15 = 30 remains.
        QCOMPARE(page.chartPanel()->data().values[0][0].toString(), QStringLiteral("75.0000"));
        page.filterCheck(ReportField::Audit)->setChecked(true);
        page.filterCombo(ReportField::Audit)->setCurrentIndex(page.filterCombo(ReportField::Audit)->findText("已审核"));
        page.countButton()->click();
        QCOMPARE(page.chartPanel()->data().values[0][0].toString(), QStringLiteral("30.0000"));
        // Index 1 groups by product, largest first. P1's audited amount, 5 + 15 = 20, comes before
        // P2's 10.
        page.chartPanel()->categoryBox()->setCurrentIndex(1); // by product, largest first
        QCOMPARE(page.chartPanel()->data().categories,
                 (QStringList{QStringLiteral("P1 商品P1"), QStringLiteral("P2 商品P2")}));
        // The value axis starts at zero and steps by round numbers.
        const auto axes = page.chartPanel()->view()->chart()->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        const auto* axis = qobject_cast<const QValueAxis*>(axes.first());
        QVERIFY(axis);
        QCOMPARE(axis->min(), 0.0);
        double largest = 0;
        for (const auto& row : page.chartPanel()->data().values)
            for (const auto& v : row)
                largest = qMax(largest, v.toString().toDouble());
        QVERIFY(largest > 0);
        QVERIFY2(axis->max() >= largest, qPrintable(QString::number(axis->max())));
        // The tick step is the axis range divided by the gaps between ticks. For example, 0..20
        // with 5 ticks gives steps of 5.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        QVERIFY2(step == 1 || step == 2 || step == 5 || step == 10 || step == 20 || step == 25 || step == 50,
                 qPrintable(QString::number(step)));
        // Nothing counted: a plain 0..1 axis, never a range of not-a-number.
        page.chartPanel()->setRows({});
        const auto* empty = qobject_cast<const QValueAxis*>(page.chartPanel()->view()->chart()->axes(Qt::Vertical).first());
        QCOMPARE(empty->min(), 0.0);
        QCOMPARE(empty->max(), 1.0);
        QTemporaryDir dir;
        QVERIFY(page.chartPanel()->savePng(dir.filePath(QStringLiteral("chart.png"))));
        // The saved chart image must load and be wider than 100 pixels.
        QVERIFY(QImage(dir.filePath(QStringLiteral("chart.png"))).width() > 100);
    }

    void warningListAfterStartUp()
    {
        // P2 lies below its lower limit 10 in 总仓 (see above): the list shows it.
        setStock(QStringLiteral("总仓"), QStringLiteral("P2"), "9", "2");
        int rows = -1;
        QString seen;
        {
            // The driver lives only inside these braces. The second showIfAny call below runs
            // without it, so that check relies on no modal dialog being opened.
            qvtest::ModalDriver driver([&](QDialog* d) {
                seen = d->objectName();
                // The cast relies on the dialog passed in being the StockWarningDialog that
                // showIfAny opened.
                rows = static_cast<StockWarningDialog*>(d)->grid()->model()->rowCount();
                d->reject();
            });
            StockWarningDialog::showIfAny(*m_session, m_messenger, nullptr);
        }
        QCOMPARE(seen, QStringLiteral("TfrmShowStockWarning"));
        QCOMPARE(rows, 1);
        // Above the limit nothing shows.
        setStock(QStringLiteral("总仓"), QStringLiteral("P2"), "12", "2");
        StockWarningDialog::showIfAny(*m_session, m_messenger, nullptr);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TstReportPages)
#include "tst_reportpages.moc"

/*
 * Qt Test suite for the product picker dialog and the recent-price dialog, run against a session
 * database. Before every test, init() empties the product, class, bill and stock tables. It then
 * seeds a class tree in which 饮料 sits under 食品 and 工具 is separate, five products (S4 stopped), and
 * two stock rows for S1. Each test builds a picker, calls prepare() with a bill kind (or hands it
 * rows first), shows it, and drives it through child widgets looked up by object name, comparing
 * the grid's SPCODE values. The scripted messenger records every message and supplies queued
 * answers, and ModalDriver acts on a dialog once it runs modally.
 */
#include "ModalDriver.h"
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "services/basedata/ClassTreeService.h"
#include "services/basedata/ProductPicker.h"
#include "services/basedata/ProductStore.h"
#include "services/bills/PriceHistory.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/ProductPickerDialog.h"
#include "ui/bills/RecentPriceDialog.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

using qv::ProductPickerDialog;
using qv::RecentPriceDialog;
using qvtest::saveShot;

namespace {

// The picker with the product dialog replaced: "新增" stores one product directly.
class TestPicker : public ProductPickerDialog
{
public:
    using ProductPickerDialog::ProductPickerDialog;
    // Run by addRecord in place of the product dialog; while empty, clicking "新增" stores nothing.
    std::function<void()> adding;

protected:
    // The addReloads test expects the grid to list the stored row after the click returns.
    void addRecord() override
    {
        // Calling an empty std::function throws bad_function_call, so only a set callback is run.
        if (adding)
            adding();
    }
};

} // namespace

// The private fixture supplies con(), m_session, m_messenger, m_home, openSession and actAs, all
// used below.
class TstProductPicker : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    // Class ids handed out by ClassTreeService; init() wipes the tables and recreates the classes,
    // so these are reassigned before every test.
    qint64 m_food = 0;
    qint64 m_drink = 0; // below 食品
    qint64 m_tools = 0;

    // Stores one product through ProductStore as admin, with in-price 2.5 and out-price 4. Passing
    // inUse false makes a stopped product that the picker must never list.
    void addProduct(const QString& code, const QString& name, qint64 classId, bool inUse = true,
                    const QString& brand = {})
    {
        qv::Product p;
        p.code = code;
        p.name = name;
        p.classId = classId;
        p.inUse = inUse;
        p.brand = brand;
        p.inPrice = qv::Decimal::parse(QStringLiteral("2.5"));
        p.outPrice = qv::Decimal::parse(QStringLiteral("4"));
        qv::ProductStore(con()).add(p, QStringLiteral("admin"), {});
    }

    // Reads the picker's current grid rows, so only the page on screen is seen.
    static QStringList codes(const ProductPickerDialog& picker)
    {
        return qvtest::fieldTexts(picker.grid()->model()->rows(), QStringLiteral("SPCODE"));
    }
    // Same field, for rows returned by the headless ProductPicker or by chosenRows().
    static QStringList codes(const qv::db::Rows& rows)
    {
        return qvtest::fieldTexts(rows, QStringLiteral("SPCODE"));
    }
    // Finds a widget by object name and ends the whole run through qFatal if it is missing, so a
    // renamed widget fails loudly instead of through a null pointer.
    template <typename T> static T* child(QWidget* form, const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    // Maps a field name to its model column, then asks the grid whether that column is visible.
    static bool columnShown(const ProductPickerDialog& picker, const char* field)
    {
        return picker.grid()->isColumnVisible(
            picker.grid()->model()->columnOfField(QString::fromLatin1(field)));
    }
    // The name must match exactly one item anywhere in the tree. A failing QCOMPARE here returns
    // only from this helper, so the caller goes on with the failure already recorded.
    void selectClass(ProductPickerDialog& picker, const QString& name)
    {
        const auto found = picker.classTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        picker.classTree()->setCurrentItem(found.first());
    }
    // Writes one bill header and one detail line with plain SQL. The fixed 10:30 time puts a bill
    // dated on the last day of a range after midnight, which checks that the whole day is counted.
    void addBill(const QString& billCode, const QString& type, const QString& partner, const QDate& day,
                 const QString& product, const QString& price)
    {
        con().exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CUSCODE, DDATE, BILLMAN) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {billCode, type, partner, QDateTime(day, QTime(10, 30)), QStringLiteral("张三")});
        con().exec(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPPRICE) VALUES (?, ?, ?)"),
                   {billCode, product, qv::Decimal::parse(price)});
    }

private Q_SLOTS:
    // Runs once for the class. Without the quit setting, hiding the last dialog could end the
    // application.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        actAs(QStringLiteral("admin"));
        // Loads admin's rights into the session so the picker's buttons are governed by them.
        m_session->rights.load(con(), QStringLiteral("admin"));
    }

    void init()
    {
        // Every test starts from the same data because all five tables are emptied here.
        for (const char* table : {"ZLSPINFO", "ZLSPCLASS", "BUSBILL", "BUSBILL_2", "STOCKINFO"})
            con().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        qv::ClassTreeService classes(con());
        using T = qv::ClassTreeService::Tree;
        // A parent id of 0 places a class at the top level; 饮料 is created under 食品.
        m_food = classes.addClass(T::Product, 0, QStringLiteral("食品"));
        m_drink = classes.addClass(T::Product, m_food, QStringLiteral("饮料"));
        m_tools = classes.addClass(T::Product, 0, QStringLiteral("工具"));
        // S1 carries brand 伊利 for the brand search. S5's name holds a quote and a percent sign,
        // which checks that search keys are taken literally.
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food, true, QStringLiteral("伊利"));
        addProduct(QStringLiteral("S2"), QStringLiteral("阿宝可乐"), m_drink);
        addProduct(QStringLiteral("S3"), QStringLiteral("扳手"), m_tools);
        addProduct(QStringLiteral("S4"), QStringLiteral("停用的牛奶"), m_food, false);
        addProduct(QStringLiteral("S5"), QStringLiteral("O'Neil 100%"), m_tools);
        // S1 has 5 in 总仓 and 9 in 分仓, so a picker for 总仓 must show 5 rather than 14.
        con().exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES "
                                  "('总仓', 'S1', 5, 2)"));
        con().exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES "
                                  "('分仓', 'S1', 9, 2)"));
        // treeAndPaging changes the page size, so it is set back here. The "0.00" formats turn a
        // stock of 5 into "5.00".
        m_session->settings().iPageSize = 50;
        m_session->settings().countSet = QStringLiteral("0.00");
        m_session->settings().priceSet = QStringLiteral("0.00");
        // Removes the GridDB folder in the session home so nothing a previous test left there
        // carries over.
        QDir(m_home->file(QStringLiteral("GridDB"))).removeRecursively();
        // Clears earlier messages so each test's message checks see only its own output.
        qvtest::resetMessenger(m_messenger);
    }

    void stockOfTheWarehouse()
    {
        TestPicker picker(*m_session, m_messenger, QStringLiteral("总仓"));
        // The tester checks the grid model's consistency on every change it makes during the test
        // and reports through QtTest.
        QAbstractItemModelTester tester(picker.grid()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        picker.prepare(QStringLiteral("CK"));
        picker.resize(1000, 500);
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("商品选择"));
        // Stopped products are never offered.
        QCOMPARE(codes(picker), QStringList({"S1", "S2", "S3", "S5"}));
        // Row 0 is S1 with 5 in 总仓. Row 1 is S2, which has no stock row and so gets a default
        // Decimal.
        const qv::GridModel* model = picker.grid()->model();
        QCOMPARE(model->row(0).decimal(QStringLiteral("KCSL")), qv::Decimal::fromInt(5));
        QCOMPARE(model->row(1).decimal(QStringLiteral("KCSL")), qv::Decimal());
        // The SPQTY column shows the same stock, formatted by countSet.
        const int qty = model->columnOfField(QStringLiteral("SPQTY"));
        QCOMPARE(model->headerData(qty, Qt::Horizontal).toString(), QStringLiteral("库存数量"));
        QCOMPARE(model->index(0, qty).data().toString(), QStringLiteral("5.00"));
        QVERIFY(columnShown(picker, "SPQTY"));
        QVERIFY(model->isCheckable());
        // An empty search field shows this hint text until it gets focus.
        QCOMPARE(child<QLineEdit>(&picker, "edtSpKey")->text(),
                 QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索"));
        // Four active products give "当前4条".
        QCOMPARE(child<QLabel>(&picker, "lbCount")->text(), QStringLiteral("当前4条"));
        saveShot(&picker, QStringLiteral("productpicker"));
    }

    // RK, PD and DB show the stock and the in-price; CK shows the stock and the out-price. With
    // neither a warehouse nor a bill kind, none of the three is shown, while SPNAME is shown in
    // every row.
    void columnsByBillKind_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("billType");
        QTest::addColumn<bool>("qty");
        QTest::addColumn<bool>("inPrice");
        QTest::addColumn<bool>("outPrice");
        QTest::newRow("stock-in") << "总仓"
                                  << "RK" << true << true << false;
        QTest::newRow("count") << "总仓"
                               << "PD" << true << true << false;
        QTest::newRow("transfer") << "总仓"
                                  << "DB" << true << true << false;
        QTest::newRow("stock-out") << "总仓"
                                   << "CK" << true << false << true;
        QTest::newRow("report") << ""
                                << "" << false << false << false;
    }
    void columnsByBillKind()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, billType);
        QFETCH(bool, qty);
        QFETCH(bool, inPrice);
        QFETCH(bool, outPrice);
        TestPicker picker(*m_session, m_messenger, warehouse);
        picker.prepare(billType);
        // prepare stores the bill kind it was given.
        QCOMPARE(picker.m_billKind, billType);
        QCOMPARE(columnShown(picker, "SPQTY"), qty);
        QCOMPARE(columnShown(picker, "SPINPRICE"), inPrice);
        QCOMPARE(columnShown(picker, "SPOUTPRICE"), outPrice);
        QVERIFY(columnShown(picker, "SPNAME"));
    }

    // The stopped S4 stays hidden even when searched by its exact code. "%" finds only S5, whose
    // name contains it. A key with blanks around it still finds every active product.
    void search_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quick code any case") << "ab" << QStringList({"S2"});
        QTest::newRow("name") << "牛奶" << QStringList({"S1"});
        QTest::newRow("stopped by exact code") << "S4" << QStringList();
        QTest::newRow("brand") << "伊利" << QStringList({"S1"});
        QTest::newRow("quote") << "O'Neil" << QStringList({"S5"});
        QTest::newRow("percent literal") << "%" << QStringList({"S5"});
        QTest::newRow("code") << " S " << QStringList({"S1", "S2", "S3", "S5"});
    }
    void search()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, found);
        TestPicker picker(*m_session, m_messenger, QStringLiteral("总仓"));
        picker.prepare(QStringLiteral("RK"));
        picker.show();
        // A class chosen in the tree does not narrow a search.
        selectClass(picker, QStringLiteral("饮料"));
        QCOMPARE(codes(picker), QStringList({"S2"}));
        QLineEdit* edit = picker.searchEdit();
        edit->setFocus();
        // The focus-in event is sent directly so the hint-clearing handler runs whether or not the
        // window really holds focus.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(edit, &in);
        QVERIFY(!picker.isHintShown());
        QCOMPARE(edit->text(), QString());
        edit->setText(key);
        // Return runs the search with the text in the field.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(codes(picker), found);
        // The same through the headless select.
        QCOMPARE(codes(qv::ProductPicker(con()).page(
                     qv::ProductPicker::statement(QStringLiteral("总仓"), {}, key), 0, 50)),
                 found);
        // Arrow down brings the hint back and goes to the grid.
        QTest::keyClick(edit, Qt::Key_Down);
        // The hint reappears in place of the key.
        QVERIFY(picker.isHintShown());
        QCOMPARE(edit->text(), QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索"));
    }

    void treeAndPaging()
    {
        // No warehouse and no bill kind, so the grid shows every active product without the stock
        // filter.
        TestPicker picker(*m_session, m_messenger);
        picker.prepare(QString());
        picker.show();
        selectClass(picker, QStringLiteral("食品"));
        // Choosing 食品 includes its child 饮料, so S2 is listed as well.
        QCOMPARE(codes(picker), QStringList({"S1", "S2"})); // with the class below it
        selectClass(picker, QStringLiteral("工具"));
        QCOMPARE(codes(picker), QStringList({"S3", "S5"}));
        // The tree has a single top-level item (checked in barcodeScanKeepsCallerRows); selecting
        // it lists every active product.
        picker.classTree()->setCurrentItem(picker.classTree()->topLevelItem(0));
        QCOMPARE(codes(picker), QStringList({"S1", "S2", "S3", "S5"}));

        // The queued "3" answers the page-size prompt that btnModPage opens.
        m_session->settings().iPageSize = 3;
        m_messenger.inputs.enqueue(QStringLiteral("3"));
        child<QToolButton>(&picker, "btnModPage")->click();
        QCOMPARE(codes(picker), QStringList({"S1", "S2", "S3"}));
        // The new size is also written to the settings stored under the session home.
        QCOMPARE(qv::Settings::load(m_home->path()).iPageSize, 3);
        child<QToolButton>(&picker, "btnNextPage")->click();
        // Four products at three per page leave S5 alone on page 2.
        QCOMPARE(codes(picker), QStringList({"S5"}));
        QCOMPARE(child<QLabel>(&picker, "lbPage")->text(), QStringLiteral("第2页"));
        child<QToolButton>(&picker, "btnUpPage")->click();
        QCOMPARE(codes(picker), QStringList({"S1", "S2", "S3"}));
        // Restored for the rest of this test run, though init() resets it anyway.
        m_session->settings().iPageSize = 50;
    }

    // Rows are S1, S2, S3, S5. With nothing ticked, the selected row 2 (S3) is taken; once rows 0
    // and 3 are ticked, the ticks win over the selection and give S1 and S5.
    void choosing_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("nothing ticked: the current row") << QList<int>() << 2 << QStringList({"S3"});
        QTest::newRow("ticked rows") << QList<int>{0, 3} << 2 << QStringList({"S1", "S5"});
    }
    void choosing()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, current);
        QFETCH(QStringList, chosen);
        TestPicker picker(*m_session, m_messenger, QStringLiteral("总仓"));
        picker.prepare(QStringLiteral("CK"));
        picker.show();
        qv::GridModel* model = picker.grid()->model();
        for (int r : ticked)
            model->setData(model->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        picker.grid()->table()->selectRow(current);
        // ToolButton1 confirms the choice and hides the picker.
        child<QToolButton>(&picker, "ToolButton1")->click();
        QVERIFY(picker.m_chosen);
        QVERIFY(!picker.isVisible());
        QCOMPARE(codes(picker.chosenRows()), chosen);
        // chosen() gives the first chosen row.
        QCOMPARE(picker.chosen()->text(QStringLiteral("SPCODE")).trimmed(), chosen.first());
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // Row 0 (S1) is ticked and row 1 (S2) selected. Return adds the current row to the ticked
    // ones, giving S1 and S2.
    void enterTicksTheCurrentRow()
    {
        TestPicker picker(*m_session, m_messenger, QStringLiteral("总仓"));
        picker.prepare(QStringLiteral("RK"));
        picker.show();
        qv::GridModel* model = picker.grid()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        picker.grid()->table()->selectRow(1);
        QTest::keyClick(picker.grid()->table(), Qt::Key_Return);
        QVERIFY(picker.m_chosen);
        QCOMPARE(codes(picker.chosenRows()), QStringList({"S1", "S2"}));
    }

    // A search with no hits empties the grid.
    void emptyList()
    {
        TestPicker picker(*m_session, m_messenger);
        picker.prepare(QString());
        picker.show();
        picker.searchEdit()->setFocus();
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(picker.searchEdit(), &in);
        picker.searchEdit()->setText(QStringLiteral("没有这个"));
        QTest::keyClick(picker.searchEdit(), Qt::Key_Return);
        QCOMPARE(picker.rowCount(), 0);
        // Confirm, tick-all and clear each warn when there are no rows, and the picker stays open.
        // The messenger is cleared on each pass so last() belongs to that click.
        for (const char* name : {"ToolButton1", "ToolButton2", "ToolButton3"}) {
            m_messenger.clear();
            child<QToolButton>(&picker, name)->click();
            QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
            QCOMPARE(m_messenger.last(), QStringLiteral("没有商品信息。"));
        }
        QVERIFY(!picker.m_chosen);
        QVERIFY(picker.isVisible());
    }

    void tickAllAndClear()
    {
        TestPicker picker(*m_session, m_messenger);
        picker.prepare(QString());
        picker.show();
        // ToolButton2 ticks all four rows and ToolButton3 unticks them again.
        child<QToolButton>(&picker, "ToolButton2")->click();
        QCOMPARE(picker.grid()->model()->checkedRows(), QList<int>({0, 1, 2, 3}));
        child<QToolButton>(&picker, "ToolButton3")->click();
        QCOMPARE(picker.grid()->model()->checkedRows(), QList<int>());
    }

    void addReloads()
    {
        TestPicker picker(*m_session, m_messenger);
        picker.prepare(QString());
        picker.show();
        QVERIFY(child<QToolButton>(&picker, "btnAddUnit")->isEnabled());
        // 工具 is selected before adding, yet the reloaded grid lists all five products, S0
        // included, not only that class.
        selectClass(picker, QStringLiteral("工具"));
        picker.adding = [this] { addProduct(QStringLiteral("S0"), QStringLiteral("新品"), m_tools); };
        child<QToolButton>(&picker, "btnAddUnit")->click();
        QCOMPARE(codes(picker), QStringList({"S0", "S1", "S2", "S3", "S5"}));
    }

    void barcodeScanKeepsCallerRows()
    {
        TestPicker picker(*m_session, m_messenger, QStringLiteral("总仓"));
        // With bIsSnScan set and rows given before prepare, prepare shows those rows instead of
        // loading its own, but still fills the tree.
        picker.bIsSnScan = true;
        const auto select = qv::ProductPicker::statement(QStringLiteral("总仓"), {}, QStringLiteral("S3"));
        picker.setRows(qv::ProductPicker(con()).page(select, 0, 50));
        picker.prepare(QStringLiteral("CK"));
        QCOMPARE(codes(picker), QStringList({"S3"}));
        QCOMPARE(picker.classTree()->topLevelItemCount(), 1); // the tree is there all the same
    }

    // A caller shows the picker modally and reads the chosen row.
    void chooseIntoCaller()
    {
        TestPicker picker(*m_session, m_messenger, QStringLiteral("总仓"));
        // The callback runs on the dialog while it is modal: it selects row 1 (S2) and confirms.
        qvtest::ModalDriver driver([](QDialog* dialog) {
            auto* p = qobject_cast<ProductPickerDialog*>(dialog);
            p->grid()->table()->selectRow(1);
            p->findChild<QToolButton*>(QStringLiteral("ToolButton1"))->click();
        });
        // ShowSpInfo prepares with the kind, runs the dialog modally, and returns true once a row
        // is chosen. The dialog's object name is frmSelectSp.
        QVERIFY(picker.ShowSpInfo(QStringLiteral("RK")));
        QVERIFY(driver.acted());
        QCOMPARE(driver.seen(), QStringLiteral("frmSelectSp"));
        QCOMPARE(picker.chosen()->text(QStringLiteral("SPNAME")).trimmed(), QStringLiteral("阿宝可乐"));

        // Closed without a choice.
        TestPicker again(*m_session, m_messenger);
        // Rejecting the dialog makes ShowSpInfo return false and leaves nothing chosen.
        qvtest::ModalDriver closer([](QDialog* dialog) { dialog->reject(); });
        QVERIFY(!again.ShowSpInfo(QString()));
        QVERIFY(!again.m_chosen);
        QVERIFY(!again.chosen());
    }

    void recentPrices()
    {
        // The dialog offers the month of the day it opens (the earlier day, should midnight pass meanwhile).
        const QDate openedOn = QDate::currentDate();
        RecentPriceDialog dialog(*m_session, m_messenger);
        const QDate today = dialog.fromEdit()->date() == QDate(openedOn.year(), openedOn.month(), 1)
                                ? openedOn
                                : QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        const QDate last(today.year(), today.month(), today.daysInMonth());
        // Only RK.1 (first day) and RK.2 (last day) match the default month for product S1, kind
        // RK and partner K1. RK.3 is two months back, RK.4 belongs to K2, CK.1 is another kind and
        // RK.5 is another product.
        addBill(QStringLiteral("RK.1"), QStringLiteral("RK"), QStringLiteral("K1"), first,
                QStringLiteral("S1"), QStringLiteral("10"));
        addBill(QStringLiteral("RK.2"), QStringLiteral("RK"), QStringLiteral("K1"), last,
                QStringLiteral("S1"), QStringLiteral("11.25"));
        addBill(QStringLiteral("RK.3"), QStringLiteral("RK"), QStringLiteral("K1"), first.addMonths(-2),
                QStringLiteral("S1"), QStringLiteral("9"));
        addBill(QStringLiteral("RK.4"), QStringLiteral("RK"), QStringLiteral("K2"), first,
                QStringLiteral("S1"), QStringLiteral("8"));
        addBill(QStringLiteral("CK.1"), QStringLiteral("CK"), QStringLiteral("K1"), first,
                QStringLiteral("S1"), QStringLiteral("20"));
        addBill(QStringLiteral("RK.5"), QStringLiteral("RK"), QStringLiteral("K1"), first,
                QStringLiteral("S2"), QStringLiteral("7"));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("近期价格比较"));
        QCOMPARE(dialog.fromEdit()->date(), first);
        QCOMPARE(dialog.toEdit()->date(), last);
        QVERIFY(dialog.FstrPrice.isEmpty());
        // The partner text holds the code K1 ahead of ")" and matches the K1 bills.
        dialog.setRequest(qv::PriceHistory::request(QStringLiteral("RK"), QStringLiteral("S1"),
                                                    QStringLiteral("K1)东方公司")));
        dialog.show();
        auto billCodes = [&] {
            QStringList out;
            for (const auto& r : dialog.grid()->model()->rows())
                out << r.text(QStringLiteral("BILLCODE")).trimmed();
            return out;
        };
        // The whole last day counts.
        QCOMPARE(billCodes(), QStringList({"RK.1", "RK.2"}));
        saveShot(&dialog, QStringLiteral("queryprice"));
        // Moving the start three months back and querying again with BitBtn1 brings in RK.3,
        // listed first as the earliest.
        dialog.fromEdit()->setDate(first.addMonths(-3));
        child<QPushButton>(&dialog, "BitBtn1")->click();
        QCOMPARE(billCodes(), QStringList({"RK.3", "RK.1", "RK.2"}));
        // Row 2 is RK.2. BitBtn2 copies its price into FstrPrice and hides the dialog.
        dialog.grid()->table()->selectRow(2);
        child<QPushButton>(&dialog, "BitBtn2")->click();
        QCOMPARE(dialog.FstrPrice, QStringLiteral("11.25"));
        QVERIFY(!dialog.isVisible());
        QVERIFY(m_messenger.shown.isEmpty());

        // Nothing to choose.
        RecentPriceDialog none(*m_session, m_messenger);
        // The request is built directly. There is no CK bill for S3, so BitBtn2 shows an
        // information message, and the dialog stays open with no price.
        none.setRequest({QStringLiteral("CK"), QStringLiteral("S3"), QStringLiteral("K1")});
        none.show();
        child<QPushButton>(&none, "BitBtn2")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("没有数据可选择。"));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QVERIFY(none.FstrPrice.isEmpty());
        QVERIFY(none.isVisible());
    }

    // A blank partner " " counts as no partner. When both inputs are present, the only bill is
    // CK.1 at 10, which queryPrice returns.
    void queryPriceForCaller_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("message"); // information box; empty: the dialog shows
        QTest::addColumn<QString>("price");
        QTest::newRow("no partner") << "S1"
                                    << " " << QStringLiteral("请选择对方单位。") << "";
        QTest::newRow("no product") << ""
                                    << "K1)东方公司" << QStringLiteral("请选择该行的商品信息。") << "";
        QTest::newRow("chosen") << "S1"
                                << "K1)东方公司"
                                << ""
                                << "10";
    }
    // queryPrice checks the partner and the product first. A missing one gives an information box
    // titled 友情提示 and an empty price without opening the dialog; otherwise the driver clicks
    // BitBtn2 at once.
    void queryPriceForCaller()
    {
        QFETCH(QString, product);
        QFETCH(QString, partner);
        QFETCH(QString, message);
        QFETCH(QString, price);
        addBill(QStringLiteral("CK.1"), QStringLiteral("CK"), QStringLiteral("K1"), QDate::currentDate(),
                QStringLiteral("S1"), QStringLiteral("10"));
        qvtest::ModalDriver driver(
            [](QDialog* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click(); });
        const QString got =
            RecentPriceDialog::queryPrice(*m_session, m_messenger, QStringLiteral("CK"), product, partner);
        QCOMPARE(got, price);
        // The dialog is run only when no message was expected.
        QCOMPARE(driver.acted(), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
            QCOMPARE(m_messenger.last(), message);
            QCOMPARE(m_messenger.shown.first().title, QStringLiteral("友情提示"));
        } else {
            QVERIFY(m_messenger.shown.isEmpty());
        }
    }
};

// Creates the QApplication the widgets need and runs every private slot as a test. The moc include
// supplies the Q_OBJECT code for this class.
QTEST_MAIN(TstProductPicker)
#include "tst_productpicker.moc"

/*
 * Runs a Qt Test suite against the bill entry dialogs for stock-in, stock-out, transfer and stock
 * count, driving each dialog as a user would. Scripted subclasses replace the dialogs' picker,
 * drop-down and import hooks. They record what would have opened and hand back rows the test
 * prepared. The fixture's messenger records every message shown and answers questions from a
 * queue. init opens a session, sets two-decimal patterns and defaults, and seeds two warehouses
 * and six products with barcodes 690001 to 690006. Each test opens a form, fills its header and
 * grid, clicks, and checks the messages, widget state and rows in the bill and stock tables.
 * cleanup closes the session after each test.
 */
#include "ModalDriver.h"

#include "ScreenShot.h"
#include "SessionFixture.h"
#include <QApplication>
#include <QTimer>

#include "core/Error.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillLineCalc.h"
#include "services/bills/BillProductLookup.h"
#include "services/bills/BillStore.h"
#include "services/session/IniFile.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"
#include "ui/bills/StockCountBillDialog.h"
#include "ui/bills/StockInBillDialog.h"
#include "ui/bills/StockInBillListPage.h"
#include "ui/bills/StockOutBillDialog.h"
#include "ui/bills/TransferBillDialog.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace qv;
using qvtest::saveShot;

namespace {

// The pickers and drop-downs a form opens are recorded instead of shown; the product picker hands back
// what the test prepared.
template <class Form> class Scripted : public Form
{
public:
    // Forwards the fixture's session and messenger unchanged to the wrapped dialog, so a scripted
    // form is built exactly like the real one.
    Scripted(Session& s, Messenger& m) : Form(s, m) {}
    // Counts calls to chooseEmployee, so a test can tell whether the save checks asked for a
    // handler without a dialog opening.
    int employeePicks = 0;
    // Object names of the combo boxes the form tried to drop down, in call order; tests compare
    // against names such as "cbbStock" or "cbbInStock".
    QStringList droppedDown;
    // One entry per product picker call, holding the search key the form passed; an empty list
    // proves the picker was never consulted.
    QStringList pickerKeys;
    // Rows the picker returns when the form's own search found nothing; empty unless a test sets
    // it, which then behaves like a cancelled picker.
    db::Rows pickerRows;

    using Form::recalc;

protected:
    // Only counts; the handler box keeps whatever the test typed, so the validation path can be
    // checked without a modal window.
    void chooseEmployee() override { ++employeePicks; }
    // Records the request by object name instead of opening the list, which would otherwise pop up
    // during an automated run.
    void dropDown(QComboBox* box) override { droppedDown << box->objectName(); }
    db::Rows runProductPicker(const QString&, const QString& key, const db::Rows& found) override
    {
        // The key is logged before choosing, so a test sees the call even when it returns nothing.
        pickerKeys << key;
        // When the form's lookup already found candidates, the picker takes only the first of
        // them. Example: typing "P" finds P1 to P6, and this hands back P1. With no candidates it
        // returns pickerRows.
        return found.isEmpty() ? pickerRows : found.mid(0, 1);
    }
};

// Adds the stock-in dialog's partner and source-bill hooks to the scripted base.
class StockIn : public Scripted<StockInBillDialog>
{
public:
    using Scripted::Scripted;
    // Number of times the partner picker was requested; the validation test expects 1 only when
    // the partner check is the first to fail.
    int partnerPicks = 0;
    QString partnerChosen; // what the picker hands back, if anything
    // Lines handed back when the form asks to copy lines from another bill; empty means the choice
    // is treated as cancelled.
    QList<BillLine> sourceLines;

protected:
    // Simulates the partner picker. The count always rises, but the partner box changes only when
    // a test has set partnerChosen. An empty value therefore acts as a cancelled pick that leaves
    // the box as it was.
    void choosePartner() override
    {
        ++partnerPicks;
        // Writes into edtCustom directly, so the form sees the same text a real pick would leave,
        // in "code)name" form.
        if (!partnerChosen.isEmpty())
            findChild<QLineEdit*>(QStringLiteral("edtCustom"))->setText(partnerChosen);
    }
    // Replaces the caller's list with sourceLines and reports success only if there is at least
    // one line, so an empty setup makes the form keep its grid.
    bool chooseSourceLines(QList<BillLine>& lines) override
    {
        // Assigning before the emptiness check means the out parameter is overwritten in both
        // outcomes.
        lines = sourceLines;
        return !lines.isEmpty();
    }
};

// Stock-out variant: its partner hook does nothing, so the partner text typed by the test stands
// unchanged.
class StockOut : public Scripted<StockOutBillDialog>
{
public:
    using Scripted::Scripted;

protected:
    void choosePartner() override {}
};

using Transfer = Scripted<TransferBillDialog>;
// Count variant, whose import from a counting device is answered from the optional below instead
// of a file dialog.
class StockCount : public Scripted<StockCountBillDialog>
{
public:
    using Scripted::Scripted;
    std::optional<QList<QPair<QString, Decimal>>> imported; // nullopt: the dialog was cancelled

protected:
    // Reports a cancelled import when imported is nullopt. Otherwise it copies the prepared
    // barcode and quantity pairs into rows and reports success.
    bool runImport(QList<QPair<QString, Decimal>>& rows) override
    {
        if (!imported)
            return false;
        rows = *imported;
        return true;
    }
};

// Finds a descendant widget by object name and type, with QLineEdit as the default type. qFatal
// stops the run at once when the name or type does not match, so a renamed control fails loudly
// instead of dereferencing null.
template <class T = QLineEdit> T* child(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

} // namespace

// The test class. Through the private SessionFixture base it gets the database connection con(),
// the session, the recording messenger and the home directory used below.
class TstBillEntry : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

    db::Row product(const QString& warehouse, const QString& barcode)
    {
        // Looks a product up by warehouse and barcode the same way the form does, and requires
        // exactly one match. The returned row has the shape FillSpToGrid takes from a picker.
        const db::Rows rows = BillProductLookup(con()).byBarcode(warehouse, barcode);
        if (rows.size() != 1)
            qFatal("product with barcode %s not found", qPrintable(barcode));
        return rows.first();
    }

    // Puts product i (barcode 69000i) into grid row `row` and types quantity and unit price.
    void putLine(BillEntryDialog& form, int row, int i, const QString& qty, const QString& price,
                 const QString& warehouse = QStringLiteral("总仓"))
    {
        // Column 1 of the target row is made current first, because a single product is placed in
        // the current row. Example: putLine(form, 1, 6, …) fills row 1 even while row 0 is still
        // empty.
        form.grid()->setCurrentCell(row, 1);
        // Barcode 69000i is built from the product index, so i must stay within 1..6 as seeded in
        // init.
        form.FillSpToGrid({product(warehouse, QStringLiteral("69000%1").arg(i))});
        // Column 8 is the quantity and column 9 the unit price in the stock-in and transfer grids;
        // setting them runs the form's line recalculation.
        form.setCellText(row, 8, qty);
        // A null price leaves the price that came with the pick. An empty but non-null string
        // would still be written and clear it.
        if (!price.isNull())
            form.setCellText(row, 9, price);
    }

    template <class F> std::unique_ptr<F> open()
    {
        // Builds the form with the fixture's session and messenger and puts it into new-bill mode
        // with prepareAdd. It then shows the form and processes pending events, so work done on
        // show has finished before a test touches controls.
        auto form = std::make_unique<F>(*m_session, m_messenger);
        form->prepareAdd();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    void completeStockInHeader(QWidget* form)
    {
        // Fills the four header fields the stock-in save checks, in the order it checks them:
        // handler, partner, warehouse and stock type. Stock-out forms share these object names, so
        // they reuse this helper.
        child(form, "edtEmp")->setText(QStringLiteral("张三"));
        // The partner is typed as "code)name". saveThenAudit shows it stored split into CUSCODE
        // "C01" and CUSNAME.
        child(form, "edtCustom")->setText(QStringLiteral("C01)甲供应商"));
        child<QComboBox>(form, "cbbStock")->setEditText(QStringLiteral("总仓"));
        child(form, "edtShType")->setText(QStringLiteral("采购入库"));
    }

    QString stock(const QString& warehouse, const QString& code)
    {
        // Reads the stored quantity of one product in one warehouse. The value comes back with
        // four decimals, for example "3.0000".
        const auto r = con().queryOne(
            QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?"), {warehouse, code});
        // "-" stands for no stock row at all, which differs from a zero stock. An unaudited
        // stock-in leaves no row, as saveThenAudit checks.
        return r ? r->decimal("SPQTY").toString() : QStringLiteral("-");
    }

    int billCount(const QString& table)
    {
        // The table name is concatenated into the SQL and is only ever one of the fixed bill table
        // names used in this suite.
        return int(con().queryOne(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table)->integer("N"));
    }

    QStringList messages() const
    {
        // Joins kind and text as "kind:message", for example "warning:…", so a whole sequence of
        // shown messages can be compared in one QCOMPARE.
        QStringList out;
        for (const auto& s : m_messenger.shown)
            out << s.kind + ":" + s.message;
        return out;
    }

    // Stock-in of `qty` of product i into a warehouse, saved and audited through the store.
    void receive(const QString& warehouse, int i, const char* qty)
    {
        // Posts stock without the dialog. It builds a one-line stock-in bill, saves it through
        // BillStore and audits it through StockPosting, so STOCKINFO holds the quantity
        // afterwards.
        Bill b;
        b.header.kind = BillKind::StockIn;
        b.header.warehouse = warehouse;
        b.header.billMan = QStringLiteral("张三");
        BillLine l;
        l.sh = 1;
        l.spCode = QStringLiteral("P%1").arg(i);
        l.spName = QStringLiteral("商品%1").arg(i);
        // The quantity is parsed from the literal, so fractional stock such as "2.5" is possible,
        // as stockCountUsesExactBookQuantity needs.
        l.qty = Decimal::parse(QString::fromLatin1(qty));
        // Price 10 also becomes the warehouse cost. stockOutAsksWhenStockIsShort later sees
        // "10.00" in the cost column and 10 × 10 = 100 in SPINMONEY.
        l.price = l.discPrice = Decimal::fromInt(10);
        // Amount is quantity times price with half-even rounding; for quantity 8 that gives 80.
        l.amount = l.qty.mul(l.price, Decimal::Rounding::HalfEven);
        b.lines << l;
        // saveNew returns the generated bill code, which the audit call needs.
        const QString code = BillStore(con()).saveNew(b, QStringLiteral("admin"));
        QVERIFY(StockPosting(con()).audit(BillKind::StockIn, code, QStringLiteral("admin")).ok());
    }

private Q_SLOTS:
    void init()
    {
        // Each test function, and each data row, starts from a newly opened session acting as the
        // admin user.
        openSession(QStringLiteral("set"));
        actAs(QStringLiteral("admin"));
        // Two decimals everywhere, and a default warehouse for new stock-in, stock-out and count bills.
        Settings& settings = m_session->settings();
        // A single pattern "0.00" for prices, quantities and money makes every shown number carry
        // two decimals, which the expected strings such as "27.00" rely on.
        settings.priceSet = settings.countSet = settings.moneySet = QStringLiteral("0.00");
        // These defaults are what a new bill proposes. newBillTakesTheOnlyWarehouseAndHandler
        // clears them to test the fallback.
        settings.defaultCK = QStringLiteral("总仓");
        settings.defaultEmp = QStringLiteral("王五");
        // The messenger is shared across tests, so its recorded messages, queued answers and
        // observe hook are reset here to keep one test's leftovers out of the next.
        m_messenger.clear();
        m_messenger.answers.clear();
        m_messenger.observe = nullptr;
        // Two warehouses are added, so a bill without a configured default has no single warehouse
        // to take.
        WarehouseStore warehouses(con());
        for (const char* name : {"总仓", "分仓"}) {
            Warehouse w;
            w.name = QString::fromUtf8(name);
            w.keeper = QStringLiteral("李四");
            warehouses.add(w, QStringLiteral("admin"));
        }
        // Seeds products P1 to P6 with barcode 69000i, purchase price 10 + i, sale price 20 + i
        // and note "备注i". For example, P2 costs 12, which shows in the hidden cost column, and P4
        // costs 14, so two scans give 28.00.
        for (int i = 1; i <= 6; ++i)
            con().exec(
                QStringLiteral(
                    "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                    "SPINPRICE, SPOUTPRICE, SPNOTE, SPSTATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, TRUE)"),
                {QStringLiteral("P%1").arg(i), QStringLiteral("商品%1").arg(i),
                 QStringLiteral("规格%1").arg(i), QStringLiteral("个"), QStringLiteral("69000%1").arg(i),
                 QStringLiteral("品牌"), QStringLiteral("红"),
                 Decimal::parse(QStringLiteral("10")) + Decimal::fromInt(i), Decimal::fromInt(20 + i),
                 QStringLiteral("备注%1").arg(i)});
    }
    // Closing here pairs with openSession in init, so every test and data row gets its own
    // session.
    void cleanup() { closeSession(); }

    void stockInValidationOrder_data()
    {
        // The save checks run in a fixed order, and filled says how many of the leading ones the
        // row satisfies.
        QTest::addColumn<int>("filled"); // how many of the checks are satisfied
        QTest::addColumn<QString>("message");
        // Which scripted hook the failing check should trigger; an empty value means none.
        QTest::addColumn<QString>("opened");
        // Zero filled fields: the handler check fails first and asks for an employee.
        QTest::newRow("handler") << 0 << "请选择经手人。"
                                 << "employee";
        // One filled field: the handler passes and the partner check fails, requesting the partner
        // picker.
        QTest::newRow("partner") << 1 << "请选择对方单位。"
                                 << "partner";
        // Two filled fields: the warehouse check fails and drops the warehouse list down.
        QTest::newRow("warehouse") << 2 << "请选择仓库"
                                   << "cbbStock";
        // Three filled fields: the stock type is missing, and only a warning shows.
        QTest::newRow("type") << 3 << "请选择入库类型"
                              << "";
        // All four header fields filled: the grid check is reached and fails on the priceless
        // line.
        QTest::newRow("grid") << 4 << "表格中的商品资料填写不完整。如：数量、单价等商品信息"
                              << "";
    }
    void stockInValidationOrder()
    {
        QFETCH(int, filled);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        // prepareAdd may prefill handler, type and warehouse from the defaults, so these are
        // cleared before the row's own fields are set.
        auto form = open<StockIn>();
        child(form.get(), "edtEmp")->clear();
        child(form.get(), "edtShType")->clear();
        child<QComboBox>(form.get(), "cbbStock")->setEditText(QString());
        if (filled > 0)
            child(form.get(), "edtEmp")->setText(QStringLiteral("张三"));
        if (filled > 1)
            child(form.get(), "edtCustom")->setText(QStringLiteral("C01)甲供应商"));
        if (filled > 2)
            child<QComboBox>(form.get(), "cbbStock")->setEditText(QStringLiteral("总仓"));
        if (filled > 3)
            child(form.get(), "edtShType")->setText(QStringLiteral("采购入库"));
        // A product row without a unit price is incomplete.
        form->grid()->setCurrentCell(0, 1);
        // A real product line is put in row 0 and its price cleared. That keeps the grid check
        // failing even when the whole header is complete.
        form->FillSpToGrid({product(QStringLiteral("总仓"), QStringLiteral("690001"))});
        form->setCellText(0, 9, QString());
        // The paid box is cleared so the test can see whether the checks reached the point where a
        // blank becomes 0.
        child(form.get(), "edtGetedMoney")->clear();

        // Validation stops at the first failing check, so exactly one message is expected whatever
        // the row.
        form->saveClicked();
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("系统警告"));
        QCOMPARE(m_messenger.last(), message);
        // Only the hook belonging to the failing check may have fired; the others must stay at
        // their initial count.
        QCOMPARE(form->employeePicks, opened == "employee" ? 1 : 0);
        QCOMPARE(form->partnerPicks, opened == "partner" ? 1 : 0);
        QCOMPARE(form->droppedDown, opened == "cbbStock" ? QStringList{"cbbStock"} : QStringList());
        // A blank paid box becomes 0 once the checks reach it.
        QCOMPARE(child(form.get(), "edtGetedMoney")->text(), filled >= 4 ? QStringLiteral("0") : QString());
        // A failed validation leaves the form editable and unsaved: save stays enabled, no code is
        // assigned and BUSBILL is empty.
        QVERIFY(child<QPushButton>(form.get(), "btnSave")->isEnabled());
        QVERIFY(child(form.get(), "edtCode")->text().isEmpty());
        QCOMPARE(billCount("BUSBILL"), 0);
    }

    void lineCalculationInTheGrid()
    {
        // Worked numbers: quantity 3, price 10.00 and discount 0.9 give discounted price 3 × … no,
        // 10 × 0.9 = 9.00 and amount 3 × 9 = 27.00.
        auto form = open<StockIn>();
        putLine(*form, 0, 1, "3", "10.00");
        form->setCellText(0, 10, "0.9");
        QCOMPARE(form->cellText(0, 11), QStringLiteral("9.00"));
        QCOMPARE(form->cellText(0, 12), QStringLiteral("27.00"));
        // typing an amount works the prices back
        form->grid()->setCurrentCell(0, 12);
        // Working back from amount 30: discounted price 30 / 3 = 10.00, then unit price 10 / 0.9 =
        // 11.11 after rounding to two decimals.
        form->setCellText(0, 12, "30");
        QCOMPARE(form->cellText(0, 11), QStringLiteral("10.00"));
        QCOMPARE(form->cellText(0, 9), QStringLiteral("11.11"));
        // The second line has quantity 2 and price 5 and no discount typed, so its amount is 10.
        // The totals become quantity 3 + 2 = 5.00 and money 30 + 10 = 40.00.
        putLine(*form, 1, 2, "2", "5");
        QCOMPARE(child(form.get(), "edtSumQty")->text(), QStringLiteral("5.00"));
        QCOMPARE(child(form.get(), "edtSumMoney")->text(), QStringLiteral("40.00"));
        child(form.get(), "edtYhMoney")->selectAll();
        // keyClicks goes through the box's input filter, so the trailing letter is refused and
        // only "2.5" remains.
        QTest::keyClicks(child(form.get(), "edtYhMoney"), "2.5x"); // the letter is refused
        QCOMPARE(child(form.get(), "edtYhMoney")->text(), QStringLiteral("2.5"));
        // The amount due is the bill total less the typed 2.5: 40 − 2.5 = 37.50.
        QCOMPARE(child(form.get(), "edtYsMoney")->text(), QStringLiteral("37.50"));
        // whole-bill discount
        QTest::keyClicks(child(form.get(), "edtJK"), "0.8");
        // The whole-bill discount is copied into the discount cell of each line holding a product,
        // and row 2, which is empty, stays blank.
        QCOMPARE(form->cellText(0, 10), QStringLiteral("0.8"));
        QCOMPARE(form->cellText(1, 10), QStringLiteral("0.8"));
        QCOMPARE(form->cellText(2, 10), QString());
        // Row 1 recalculates with the new discount: 2 × 5 × 0.8 = 8.00.
        QCOMPARE(form->cellText(1, 12), QStringLiteral("8.00"));
        // the product's purchase price, its note and cost come with the pick
        QCOMPARE(form->cellText(1, 13), QStringLiteral("备注2"));
        // Column 14 carries the product's purchase price, 12 for P2, and is kept hidden from the
        // user.
        QCOMPARE(form->cellText(1, 14), QStringLiteral("12"));
        QVERIFY(form->grid()->isColumnHidden(14));
        // Saves a screenshot of the filled form under the given name.
        saveShot(form.get(), "billentry-stockin");
    }

    void saveThenAudit_data()
    {
        QTest::addColumn<bool>("answer");
        // The queued answer is the reply to the question asked after a successful save, whether to
        // audit now.
        QTest::newRow("audit at once") << true;
        QTest::newRow("audit later") << false;
    }
    void saveThenAudit()
    {
        QFETCH(bool, answer);
        // Worked numbers: 3 × 10 + 2 × 4.5 = 39 due, and 39 paid, so the stored bill is marked
        // settled (ISOVER).
        auto form = open<StockIn>();
        completeStockInHeader(form.get());
        putLine(*form, 0, 1, "3", "10");
        putLine(*form, 1, 2, "2", "4.5");
        child(form.get(), "edtGetedMoney")->setText("39");
        m_messenger.answers.enqueue(answer);
        // no message may show while the wait window is still up
        m_messenger.observe = [] { return WaitWindow::current() ? QStringLiteral("wait") : QString(); };
        // With the observe hook set, whatever it returns when a message shows is checked later
        // through each message's context, which must be empty. That means no message appeared
        // while the wait window was open.
        form->saveClicked();
        const QString code = child(form.get(), "edtCode")->text();
        // Saved stock-in bills get codes starting with "RK.", and the code box is filled only
        // after a successful save.
        QVERIFY(code.startsWith("RK."));
        // After saving, the bill is locked for editing: save and the grid are disabled, and only
        // "新建" is offered.
        QVERIFY(!child<QPushButton>(form.get(), "btnSave")->isEnabled());
        QVERIFY(!form->grid()->isEnabled());
        QVERIFY(child<QPushButton>(form.get(), "btnAdd")->isEnabled());
        QVERIFY(form->m_saved);
        const QString question = "question:单据保存成功，审核后单据正式生效，是否审核？";
        if (answer) {
            QCOMPARE(messages(), QStringList({question, "information:单据信息已审核入账成功。"}));
        } else {
            QCOMPARE(messages(), QStringList({question}));
            // Answering no leaves the bill unaudited, so no stock row exists yet and the unaudited
            // stamp is shown.
            QCOMPARE(stock("总仓", "P1"), QStringLiteral("-"));
            QVERIFY(child<QLabel>(form.get(), "imgNo")->isVisibleTo(form.get()));
            m_messenger.clear();
            // Auditing later uses a separate button and shows its own confirmation text instead of
            // the save-and-audit one.
            form->auditClicked();
            QCOMPARE(messages(), QStringList({"information:审核成功，本单据已生效！"}));
        }
        for (const auto& s : m_messenger.shown)
            QVERIFY2(s.context.isEmpty(), qPrintable(s.message));
        m_messenger.observe = nullptr;
        // Both branches end audited, so both products are in stock with the quantities of their
        // lines.
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("3.0000"));
        QCOMPARE(stock("总仓", "P2"), QStringLiteral("2.0000"));
        const auto head =
            con().queryOne("SELECT ISSH, ISOVER, BILLMONEY, YSMONEY, CUSCODE, CUSNAME, SHTYPE FROM BUSBILL "
                           "WHERE BILLCODE=?",
                           {code});
        QVERIFY(head);
        QVERIFY(head->boolean("ISSH"));
        // BILLMONEY holds the 39 from above, stored with four decimals.
        QVERIFY(head->boolean("ISOVER")); // 39 due, 39 paid
        QCOMPARE(head->decimal("BILLMONEY").toString(), QStringLiteral("39.0000"));
        QCOMPARE(head->text("CUSCODE"), QStringLiteral("C01"));
        QCOMPARE(head->text("CUSNAME"), QStringLiteral("甲供应商"));
        // Once audited, the audited stamp shows and the audit button is disabled for this bill.
        QVERIFY(child<QLabel>(form.get(), "imgYes")->isVisibleTo(form.get()));
        QVERIFY(!child<QPushButton>(form.get(), "btnSH")->isEnabled());
        // "新建" starts the next bill with the audit button as it was at the save
        form->newClicked();
        // A new bill clears the code, unlocks save and re-enables the audit button to its state at
        // the save.
        QVERIFY(child(form.get(), "edtCode")->text().isEmpty());
        QVERIFY(child<QPushButton>(form.get(), "btnSave")->isEnabled());
        QVERIFY(child<QPushButton>(form.get(), "btnSH")->isEnabled());
        QVERIFY(!child<QPushButton>(form.get(), "btnAdd")->isEnabled());
        QCOMPARE(form->cellText(0, 1), QString());
        // The grid is back to its 200 numbered empty rows; the last row's number cell reads 200.
        QCOMPARE(form->cellText(199, 0), QStringLiteral("200"));
        // Handler and warehouse are proposed again from the settings defaults set in init, while
        // the partner and totals start blank.
        QCOMPARE(child(form.get(), "edtEmp")->text(), QStringLiteral("王五"));
        QCOMPARE(child<QComboBox>(form.get(), "cbbStock")->currentText(), QStringLiteral("总仓"));
        QCOMPARE(child(form.get(), "edtCustom")->text(), QString());
        QCOMPARE(child(form.get(), "edtSumMoney")->text(), QStringLiteral("0.00"));
    }

    // A negative unit price is asked about before the save: "否" keeps the bill unsaved.
    void negativePriceIsAskedAbout()
    {
        auto form = open<StockIn>();
        completeStockInHeader(form.get());
        putLine(*form, 0, 1, "10", "-3");
        // No answer is queued, and the bill count below shows the price question's default outcome
        // leaves the bill unsaved.
        form->saveClicked();
        QCOMPARE(m_messenger.texts("question").size(), 1);
        // The question names the row number and the negative price as typed.
        QVERIFY2(m_messenger.texts("question").first().startsWith(QStringLiteral("第 1 行商品【")) &&
                     m_messenger.texts("question").first().contains(QStringLiteral("的单价是负数（-3）")),
                 qPrintable(m_messenger.texts("question").first()));
        QCOMPARE(billCount("BUSBILL"), 0);
        m_messenger.clear();
        // This time the price question is answered yes. No answer is queued for the following
        // audit question, so the bill is saved but not audited.
        m_messenger.answers.enqueue(true); // save anyway
        form->saveClicked();
        QCOMPARE(billCount("BUSBILL"), 1);
    }

    // Closing a bill with typed lines asks: save and close, close without saving (asked again), or stay.
    void closingAsksBeforeDroppingLines_data()
    {
        // Answers are consumed in order. The first replies to the close question; the second
        // replies either to the audit question after a save or to the confirmation of closing
        // without saving.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("questions");
        // Yes saves and closes, then no declines the audit, leaving one saved bill.
        QTest::newRow("save") << QList<bool>{true, false} << true << 1 << 2; // then "audit?" answered no
        // No to saving and yes to the second question closes without a bill.
        QTest::newRow("drop") << QList<bool>{false, true} << true << 0 << 2;
        // No to both keeps the form open with nothing saved.
        QTest::newRow("stay") << QList<bool>{false, false} << false << 0 << 2;
    }
    void closingAsksBeforeDroppingLines()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, closed);
        QFETCH(int, saved);
        QFETCH(int, questions);
        auto form = open<StockIn>();
        form->show();
        completeStockInHeader(form.get());
        putLine(*form, 0, 1, "3", "10");
        for (bool a : answers)
            m_messenger.answers.enqueue(a);
        child<QPushButton>(form.get(), "btnClose")->click();
        QCOMPARE(m_messenger.texts("question").size(), questions);
        // The first question is always the shared close prompt, whichever path follows.
        QCOMPARE(m_messenger.texts("question").first(), BillEditor::kAskSaveOnClose);
        QCOMPARE(form->isVisible(), !closed);
        QCOMPARE(billCount("BUSBILL"), saved);
        // Nothing typed, or all of it saved: closing asks nothing.
        m_messenger.clear();
        // A form with nothing typed closes straight away without any question.
        auto fresh = open<StockIn>();
        fresh->show();
        child<QPushButton>(fresh.get(), "btnClose")->click();
        QVERIFY(m_messenger.texts("question").isEmpty());
        QVERIFY(!fresh->isVisible());
    }

    void saveAndAuditInOneStep_data()
    {
        // auditAllowed mimics the audit right by enabling or disabling the audit button before the
        // save.
        QTest::addColumn<bool>("auditAllowed");
        QTest::addColumn<bool>("popPrint");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("save and audit")
            << true << false << QStringList({"information:单据信息已保存并审核入账成功。"});
        // With the print setting on, the print template manager appears after the save and must be
        // closed by the poll below for the test to proceed.
        QTest::newRow("then print") // the print template manager opens (and is closed by the test)
            << true << true << QStringList({"information:单据信息已保存并审核入账成功。"});
        QTest::newRow("no audit right: only saved")
            << false << false << QStringList({"information:单据保存成功。"});
    }
    void saveAndAuditInOneStep()
    {
        QFETCH(bool, auditAllowed);
        QFETCH(bool, popPrint);
        // saveAndSh set to 1 makes save audit at once without asking, and savedPopPrint opens the
        // print manager afterwards.
        m_session->settings().saveAndSh = 1;
        m_session->settings().savedPopPrint = popPrint ? 1 : 0;
        auto form = open<StockIn>();
        // The form reads this button's state as the audit right and keeps it in m_auditAllowed, so
        // the button must be set before saving.
        child<QPushButton>(form.get(), "btnSH")->setEnabled(auditAllowed); // as the rights leave it
        completeStockInHeader(form.get());
        putLine(*form, 0, 3, "4", "2");
        {
            // SavedPopPrint opens the print template manager (closed here as soon as it shows)
            int managers = 0;
            // A 5 ms timer keeps checking the top-level windows while saveClicked runs. It counts
            // and rejects any visible window named frmBillReport, so the print manager cannot
            // stall the test. The timer lives only in this block.
            QTimer poll;
            poll.setInterval(5);
            connect(&poll, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QStringLiteral("frmBillReport") && w->isVisible()) {
                        ++managers;
                        static_cast<QDialog*>(w)->reject();
                    }
            });
            poll.start();
            form->saveClicked();
            // The manager must have appeared exactly once when printing is on, and never
            // otherwise.
            QCOMPARE(managers, popPrint ? 1 : 0);
        }
        QTEST(messages(), "expected");
        // The line is 4 units of P3, posted only when auditing was allowed; otherwise no stock row
        // exists.
        QCOMPARE(stock("总仓", "P3"), auditAllowed ? QStringLiteral("4.0000") : QStringLiteral("-"));
        QCOMPARE(form->m_auditAllowed, auditAllowed);
        form->newClicked();
        // A new bill restores the audit button to the right recorded at the save.
        QCOMPARE(child<QPushButton>(form.get(), "btnSH")->isEnabled(), auditAllowed);
    }

    void unreadableNumberFailsTheSave()
    {
        auto form = open<StockIn>();
        completeStockInHeader(form.get());
        // "1..2" is not a valid number. It is kept in the quantity cell and rejected only at save
        // time.
        putLine(*form, 0, 1, "1..2", "2");
        form->saveClicked();
        // A warning names the bad text, then a separate error reports the failed save.
        QCOMPARE(messages(), QStringList({"warning:提示：'1..2' 不是有效的数字。", "error:保存失败"}));
        // After the failure the form stays open for correction, with no code and nothing stored.
        QVERIFY(child<QPushButton>(form.get(), "btnSave")->isEnabled());
        QVERIFY(form->grid()->isEnabled());
        QVERIFY(child(form.get(), "edtCode")->text().isEmpty());
        QCOMPARE(billCount("BUSBILL"), 0);
        // corrected, the same form saves
        form->setCellText(0, 8, "1.2");
        // The corrected quantity lets the same form save; the audit question finds no queued
        // answer.
        m_messenger.clear();
        form->saveClicked();
        QVERIFY(child(form.get(), "edtCode")->text().startsWith("RK."));
        QCOMPARE(billCount("BUSBILL"), 1);
    }

    void auditBeforeSaveIsRefused()
    {
        auto form = open<StockIn>();
        // A new form has no saved bill, so auditing is refused with a warning and nothing else
        // happens.
        form->auditClicked();
        QCOMPARE(messages(), QStringList({"warning:单据未保存，不能执行审核过程。"}));
    }

    void scanMerging()
    {
        // Scanning the same barcode twice merges into one line, with quantity 2 and amount 2 × 14
        // (P4's purchase price) = 28.00.
        auto form = open<StockIn>();
        QLineEdit* sn = child(form.get(), "edtSN");
        for (int i = 0; i < 2; ++i) {
            sn->setText("690004");
            // Return in the scan box triggers the same scan handling that scanEntered calls
            // directly below.
            QTest::keyClick(sn, Qt::Key_Return);
        }
        QCOMPARE(form->GetGridRowCount(), 1);
        QCOMPARE(form->cellText(0, 1), QStringLiteral("P4"));
        QCOMPARE(form->cellText(0, 8), QStringLiteral("2.00"));
        QCOMPARE(form->cellText(0, 12), QStringLiteral("28.00"));
        // After a scan the barcode text stays selected, so the next scan overwrites it.
        QCOMPARE(sn->selectedText(), QStringLiteral("690004"));
        sn->setText("690005");
        form->scanEntered();
        QCOMPARE(form->cellText(1, 1), QStringLiteral("P5"));
        QVERIFY(m_messenger.shown.isEmpty());
        sn->setText("999");
        form->scanEntered();
        // An unknown barcode only warns, and the grid keeps its two lines.
        QCOMPARE(messages(),
                 QStringList({"warning:系统找不到该商品条码，请确认商品资料中是否已录入该条码。"}));
        QCOMPARE(form->GetGridRowCount(), 2);
        // no warehouse: the user is told and the list drops down
        m_messenger.clear();
        // With the warehouse blank a scan cannot look up stock, so it asks for a warehouse and
        // drops the list down.
        child<QComboBox>(form.get(), "cbbStock")->setEditText(QString());
        sn->setText("690004");
        form->scanEntered();
        QCOMPARE(messages(), QStringList({"information:请选择仓库。"}));
        QCOMPARE(form->droppedDown, QStringList({"cbbStock"}));
    }

    void pickerFillsFreeRowsOrTheCurrentOne()
    {
        // Row 1 holds P6, and row 0 is left free.
        auto form = open<StockIn>();
        putLine(*form, 1, 6, "1", "1");
        form->grid()->setCurrentCell(1, 1);
        // With three products the picker result fills free rows in order: row 0 gets P1, row 1
        // keeps P6, and rows 2 and 3 get P2 and P3.
        form->FillSpToGrid({product("总仓", "690001"), product("总仓", "690002"), product("总仓", "690003")});
        QCOMPARE(form->cellText(0, 1), QStringLiteral("P1"));
        QCOMPARE(form->cellText(1, 1), QStringLiteral("P6"));
        QCOMPARE(form->cellText(2, 1), QStringLiteral("P2"));
        QCOMPARE(form->cellText(3, 1), QStringLiteral("P3"));
        form->grid()->setCurrentCell(1, 2);
        // A single product with the current cell in row 1 replaces that row's P6 with P5.
        form->FillSpToGrid({product("总仓", "690005")});
        QCOMPARE(form->cellText(1, 1), QStringLiteral("P5"));
        // text search: Enter in column 1 holding text asks the picker with that text
        form->pickerRows = {product("总仓", "690004")};
        // The product name typed in column 1 matches no barcode or code exactly. Enter therefore
        // sends it to the picker, whose prepared row fills the line and moves the cursor to the
        // quantity column 8.
        form->grid()->setCurrentCell(4, 1);
        form->setCellText(4, 1, "商品4");
        form->gridEnter();
        QCOMPARE(form->pickerKeys, QStringList({"商品4"}));
        QCOMPARE(form->cellText(4, 1), QStringLiteral("P4"));
        QCOMPARE(form->grid()->currentColumn(), 8);
        // An exact barcode or product code is taken at once, without the picker.
        form->pickerKeys.clear();
        // A typed barcode and a typed product code each match exactly one product, so the line is
        // filled without any picker call.
        const std::pair<int, const char*> exact[] = {{5, "690003"}, {6, "P2"}};
        for (const auto& [row, typed] : exact) {
            form->grid()->setCurrentCell(row, 1);
            form->setCellText(row, 1, QString::fromLatin1(typed));
            form->gridEnter();
        }
        QCOMPARE(form->pickerKeys, QStringList());
        QCOMPARE(form->cellText(5, 1), QStringLiteral("P3"));
        QCOMPARE(form->cellText(6, 1), QStringLiteral("P2"));
        // A part of a code still asks the picker.
        form->grid()->setCurrentCell(7, 1);
        // "P" matches several products, so the picker is asked with the typed text.
        form->setCellText(7, 1, QStringLiteral("P"));
        form->gridEnter();
        QCOMPARE(form->pickerKeys, QStringList({"P"}));
    }

    // Without configured defaults a new bill takes the only warehouse and the only employee in use.
    void newBillTakesTheOnlyWarehouseAndHandler()
    {
        // With both defaults cleared, a new bill can only propose a warehouse or handler if
        // exactly one active one exists.
        Settings& s = m_session->settings();
        s.defaultCK.clear();
        s.defaultEmp.clear();
        // Two active warehouses and no employees exist here, so nothing is proposed.
        auto two = open<StockIn>(); // two warehouses, no employee: nothing to propose
        QCOMPARE(child<QComboBox>(two.get(), "cbbStock")->currentText(), QString());
        QCOMPARE(child(two.get(), "edtEmp")->text(), QString());
        // One warehouse is deactivated, and two employees are added, one active and one inactive.
        // That leaves exactly one active warehouse and one active employee.
        con().exec("UPDATE ZLCKINFO SET CKSTATE=FALSE WHERE CKNAME='分仓'");
        con().exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '赵六', TRUE)");
        con().exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E2', '孙七', FALSE)");
        auto one = open<StockOut>();
        QCOMPARE(child<QComboBox>(one.get(), "cbbStock")->currentText(), QStringLiteral("总仓"));
        QCOMPARE(child(one.get(), "edtEmp")->text(), QStringLiteral("赵六"));
        // The count form proposes the single active warehouse too.
        auto count = open<StockCount>();
        QCOMPARE(child<QComboBox>(count.get(), "cbbStock")->currentText(), QStringLiteral("总仓"));
        // A configured default wins.
        s.defaultCK = QStringLiteral("分仓");
        // The configured default wins even over the single active warehouse, and even though that
        // warehouse was just deactivated.
        QCOMPARE(child<QComboBox>(open<StockIn>().get(), "cbbStock")->currentText(), QStringLiteral("分仓"));
    }

    // Choosing the partner of a bill without lines goes on in the first line's code cell; with lines
    // the cell stays where it was.
    void partnerChosenMovesToTheFirstLine()
    {
        // The current cell is set deep in the grid first, so the move to row 0, column 1 is
        // visible.
        auto form = open<StockIn>();
        form->grid()->setCurrentCell(3, 9);
        form->partnerChosen = QStringLiteral("C01)甲供应商");
        form->partnerClicked();
        QCOMPARE(form->grid()->currentRow(), 0);
        QCOMPARE(form->grid()->currentColumn(), 1);
        // Once a line exists, choosing another partner leaves the cursor in column 9.
        putLine(*form, 0, 1, "1", "1");
        form->grid()->setCurrentCell(0, 9);
        form->partnerChosen = QStringLiteral("C02)乙供应商");
        form->partnerClicked();
        QCOMPARE(form->grid()->currentColumn(), 9);
    }

    // A chosen partner longer than its box shows its beginning, the code; the whole text is the tip.
    void longPartnerShowsItsStart()
    {
        // A partner text far longer than the box's width is used.
        auto form = open<StockIn>();
        QLineEdit* partner = child(form.get(), "edtCustom");
        const QString text = QStringLiteral("001)杭州华润万家超市有限公司西湖区文三路分店（批发部）");
        partner->setText(text);
        // The cursor at position 0 makes the box show the start of the text, the "code)" part.
        QCOMPARE(partner->cursorPosition(), 0);
        QCOMPARE(partner->toolTip(), text);
    }

    // A new bill offers the stock type of the operator's last bill of its kind, else the first of the list.
    void newBillStartsWithTheLastStockType()
    {
        // iStockTip 0 turns off the shortage question, so this stock-out of P1, which has no
        // stock, saves without asking.
        m_session->settings().iStockTip = 0;
        auto out = open<StockOut>();
        // No earlier stock-out exists, so the first type of the list is offered.
        QCOMPARE(child(out.get(), "edtShType")->text(), QStringLiteral("销售出库"));
        completeStockInHeader(out.get());
        child(out.get(), "edtShType")->setText(QStringLiteral("领用出库"));
        putLine(*out, 0, 1, "1", "30");
        m_messenger.answers.enqueue(false); // not audited now
        // The no answer is for the audit question; the bill is saved unaudited with type "领用出库".
        out->saveClicked();
        QCOMPARE(billCount("BUSBILL"), 1);
        // The next stock-out by the same operator proposes that last used type.
        out->newClicked();
        QCOMPARE(child(out.get(), "edtShType")->text(), QStringLiteral("领用出库"));
        // Stock-in looks at its own bill kind, so it still gets its first type.
        QCOMPARE(child(open<StockIn>().get(), "edtShType")->text(), QStringLiteral("采购入库"));
        const QString me = m_session->curUserName;
        // The last type is looked up per operator, so a different user name falls back to the
        // first type.
        m_session->curUserName = QStringLiteral("另一位操作员");
        QCOMPARE(child(open<StockOut>().get(), "edtShType")->text(), QStringLiteral("销售出库"));
        m_session->curUserName = me;
    }

    void enterMovement_data()
    {
        // Kind codes follow the bill prefixes: RK stock-in, CK stock-out, DB transfer, PD stock
        // count.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        // In stock-in, Enter steps through the editable line columns 8, 9, 10, 11 and then 13,
        // skipping the amount column 12.
        QTest::newRow("in 8>9") << "RK" << 0 << 8 << 0 << 9;
        QTest::newRow("in 9>10") << "RK" << 0 << 9 << 0 << 10;
        QTest::newRow("in 10>11") << "RK" << 0 << 10 << 0 << 11;
        QTest::newRow("in 11>13") << "RK" << 0 << 11 << 0 << 13;
        // From the note column 13, Enter goes to column 1 of the next row.
        QTest::newRow("in 13>next row") << "RK" << 4 << 13 << 5 << 1;
        // On column 3, Enter leaves the cursor where it is.
        QTest::newRow("in 3 stays") << "RK" << 0 << 3 << 0 << 3;
        QTest::newRow("out 11>13") << "CK" << 2 << 11 << 2 << 13;
        QTest::newRow("transfer 10>11") << "DB" << 0 << 10 << 0 << 11;
        // In transfer, column 11 is the last stop of a line, so Enter continues in the next row.
        QTest::newRow("transfer 11>next row") << "DB" << 0 << 11 << 1 << 1;
        // In the count grid, Enter on column 9 does not move the cursor.
        QTest::newRow("count stays") << "PD" << 0 << 9 << 0 << 9;
    }
    void enterMovement()
    {
        QFETCH(QString, kind);
        QFETCH(int, fromRow);
        QFETCH(int, fromColumn);
        // Each scripted type converts to the common BillEntryDialog base, so one pointer serves
        // every kind.
        std::unique_ptr<BillEntryDialog> form;
        if (kind == "RK")
            form = open<StockIn>();
        else if (kind == "CK")
            form = open<StockOut>();
        else if (kind == "DB")
            form = open<Transfer>();
        else
            form = open<StockCount>();
        form->grid()->setCurrentCell(fromRow, fromColumn);
        // A real key click goes through the grid's key handling, not just the form's gridEnter
        // slot.
        QTest::keyClick(form->grid(), Qt::Key_Return);
        QTEST(form->grid()->currentRow(), "toRow");
        QTEST(form->grid()->currentColumn(), "toColumn");
        // On these empty bills Enter only moves; no warning or save is triggered.
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void enterOnTheLastRowSaves()
    {
        // Enter in the last column of the last row, row 199, saves the bill; the queued no
        // declines the audit.
        auto form = open<StockIn>();
        completeStockInHeader(form.get());
        putLine(*form, 0, 1, "1", "3");
        m_messenger.answers.enqueue(false);
        form->grid()->setCurrentCell(199, 13);
        form->gridEnter();
        QVERIFY(child(form.get(), "edtCode")->text().startsWith("RK."));
        QCOMPARE(billCount("BUSBILL"), 1);
    }

    void deletedRowKeepsItsNeighboursNumbers()
    {
        auto form = open<StockIn>();
        completeStockInHeader(form.get());
        // Five lines numbered 1 to 5 each get quantity 1.
        for (int i = 1; i <= 5; ++i)
            putLine(*form, i - 1, i, "1", "2");
        // Row 2, which holds P3 with number 3, is current when the delete is confirmed.
        form->grid()->setCurrentCell(2, 3);
        m_messenger.answers.enqueue(true);
        form->deleteRowClicked();
        QCOMPARE(m_messenger.last(), QStringLiteral("是否要删除选中的信息行？删除后不能恢复。"));
        // Deleting removes a grid row instead of blanking it, so 200 rows become 199.
        QCOMPARE(form->grid()->rowCount(), 199);
        QStringList numbers;
        for (int r = 0; r < 5; ++r)
            numbers << form->cellText(r, 0);
        // Numbers are not renumbered: 3 is gone, and the empty row formerly numbered 6 now sits at
        // index 4.
        QCOMPARE(numbers, QStringList({"1", "2", "4", "5", "6"}));
        // Four lines of quantity 1 remain.
        QCOMPARE(child(form.get(), "edtSumQty")->text(), QStringLiteral("4.00"));
        m_messenger.answers.enqueue(false);
        form->saveClicked();
        const QString code = child(form.get(), "edtCode")->text();
        QStringList saved;
        for (const db::Row& r :
             con().query("SELECT SH, SPCODE FROM BUSBILL_2 WHERE BILLCODE=? ORDER BY SH", {code}))
            saved << QString::number(r.integer("SH")) + ":" + r.text("SPCODE");
        // The saved lines keep their grid numbers as SH, leaving the gap at 3.
        QCOMPARE(saved, QStringList({"1:P1", "2:P2", "4:P4", "5:P5"}));
        // the copy lists the title row and each product row, TAB after every cell
        form->newClicked();
        // A single line is copied after starting a new bill.
        putLine(*form, 0, 1, "1", "2");
        form->copyGridClicked();
        // Splitting on newlines gives exactly the title line and the one product line, so no
        // newline follows the last line.
        const QStringList lines = QApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith("商品编码\t商品名称\t"));
        QVERIFY(lines.at(1).startsWith("P1\t商品1\t"));
        QVERIFY(lines.at(1).endsWith('\t'));
        m_messenger.answers.enqueue(true);
        // The clear is confirmed. All product lines go, and the numbering starts again from 1, so
        // row 2 reads 3.
        form->clearGridClicked();
        QCOMPARE(form->GetGridRowCount(), 0);
        QCOMPARE(form->cellText(2, 0), QStringLiteral("3"));
    }

    void editAndViewOpenTheStoredBill()
    {
        QString code;
        {
            // The lines go in rows 0 and 2, leaving row 1 empty, so the stored SH values are 1 and
            // 3.
            auto form = open<StockIn>();
            completeStockInHeader(form.get());
            putLine(*form, 0, 1, "2", "3");
            putLine(*form, 2, 2, "1", "5");
            m_messenger.answers.enqueue(false);
            form->saveClicked();
            code = child(form.get(), "edtCode")->text();
        }
        auto edit = std::make_unique<StockIn>(*m_session, m_messenger);
        // prepareEdit loads the stored bill by its code and switches the form into edit mode.
        edit->prepareEdit(code);
        edit->show();
        QCOMPARE(edit->windowTitle(), QStringLiteral("编辑入库单"));
        QVERIFY(edit->m_mode == BillEntryDialog::Mode::Edit);
        QCOMPARE(edit->cellText(0, 0), QStringLiteral("1"));
        // Loaded lines fill consecutive rows but keep their stored numbers. Empty rows continue
        // after the highest number, 4 then 5.
        QCOMPARE(edit->cellText(1, 0), QStringLiteral("3")); // stored number, then 4, 5, …
        QCOMPARE(edit->cellText(1, 1), QStringLiteral("P2"));
        QCOMPARE(edit->cellText(2, 0), QStringLiteral("4"));
        QCOMPARE(child(edit.get(), "edtCustom")->text(), QStringLiteral("C01)甲供应商"));
        // The clear-grid action is disabled while editing.
        QVERIFY(!edit->findChild<QAction*>("mmClean")->isEnabled());
        // Changing the first quantity from 2 to 5 gives 5 × 3 + 1 × 5 = 20, checked after the
        // save.
        edit->setCellText(0, 8, "5");
        m_messenger.clear();
        m_messenger.answers.enqueue(false);
        edit->saveClicked();
        QCOMPARE(messages().value(0),
                 QStringLiteral("question:单据保存成功，审核后单据正式生效，是否审核？"));
        QCOMPARE(con()
                     .queryOne("SELECT BILLMONEY FROM BUSBILL WHERE BILLCODE=?", {code})
                     ->decimal("BILLMONEY")
                     .toString(),
                 QStringLiteral("20.0000"));
        // An edited bill offers no "新建" even after saving.
        QVERIFY(!child<QPushButton>(edit.get(), "btnAdd")->isEnabled()); // editing never offers "新建"
        edit.reset();

        auto view = std::make_unique<StockIn>(*m_session, m_messenger);
        // View mode opens the same bill read-only.
        view->prepareView(code);
        view->show();
        QCoreApplication::processEvents();
        QCOMPARE(view->windowTitle(), QStringLiteral("查看入库单"));
        QVERIFY(view->m_mode == BillEntryDialog::Mode::View);
        // Save, audit and new are disabled, while print and close stay available.
        for (const char* name : {"btnSave", "btnSH", "btnAdd"})
            QVERIFY2(!child<QPushButton>(view.get(), name)->isEnabled(), name);
        QVERIFY(child<QPushButton>(view.get(), "btnPrint")->isEnabled());
        QVERIFY(child<QPushButton>(view.get(), "btnClose")->isEnabled());
        QVERIFY(!view->findChild<QAction*>("mmDel")->isEnabled());
        QCOMPARE(view->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The cell holds the stored value exactly, and shownText applies column 8's two-decimal
        // pattern only for display.
        QCOMPARE(view->cellText(0, 8), QStringLiteral("5")); // the exact value, shown in the pattern
        QCOMPARE(view->shownText(8, view->cellText(0, 8)), QStringLiteral("5.00"));
        QVERIFY(child<QLabel>(view.get(), "imgNo")->isVisibleTo(view.get()));
        m_messenger.clear();
        // In view mode save does nothing visible, and audit warns as for an unsaved bill. The
        // count confirms no new bill appeared.
        view->saveClicked();
        view->auditClicked();
        QCOMPARE(messages(), QStringList({"warning:单据未保存，不能执行审核过程。"}));
        QCOMPARE(billCount("BUSBILL"), 1);
        {
            // The same poll as in saveAndAuditInOneStep closes the print manager that printClicked
            // opens.
            int managers = 0;
            QTimer poll;
            poll.setInterval(5);
            connect(&poll, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QStringLiteral("frmBillReport") && w->isVisible()) {
                        ++managers;
                        static_cast<QDialog*>(w)->reject();
                    }
            });
            poll.start();
            m_messenger.clear();
            view->printClicked();
            // Printing opens the manager exactly once and shows no message.
            QCOMPARE(managers, 1);
            QVERIFY(m_messenger.shown.isEmpty());
        }
        saveShot(view.get(), "billentry-view");
    }

    void numericKeypad()
    {
        auto form = open<StockIn>();
        // The keypad panel exists from the start but stays hidden until its check box is ticked.
        auto* keypad = form->findChild<QFrame*>("pnlKeyBorad");
        QVERIFY(keypad);
        QVERIFY(!keypad->isVisible());
        child<QCheckBox>(form.get(), "btnKeyBorad")->setChecked(true);
        QVERIFY(keypad->isVisible());
        QLineEdit* paid = child(form.get(), "edtGetedMoney");
        // The keypad types into the widget with focus, so the form is made the active window and
        // the paid box is focused first.
        QApplication::setActiveWindow(form.get());
        paid->setFocus();
        paid->clear();
        QCoreApplication::processEvents();
        // For each key, the keypad button whose text matches is clicked, giving "12.5".
        for (const char* key : {"1", "2", ".", "5"}) {
            for (QToolButton* b : keypad->findChildren<QToolButton*>())
                if (b->text() == QLatin1String(key))
                    b->click();
        }
        QCOMPARE(paid->text(), QStringLiteral("12.5"));
        saveShot(form.get(), "billentry-keypad");
        // The panel's own close button hides it and unticks the check box as well.
        child<QToolButton>(keypad, "btnCloseKeyBorad")->click();
        QVERIFY(!keypad->isVisible());
        QVERIFY(!child<QCheckBox>(form.get(), "btnKeyBorad")->isChecked());
    }

    void formSizeAndColumnsAreKept()
    {
        {
            auto form = open<StockIn>();
            // Size and column 2 width are changed, and closing the form writes them out.
            form->resize(1000, 640);
            form->grid()->setColumnWidth(2, 150);
            form->close();
        }
        IniFile ini;
        // They are stored per form in an ini file below the home directory's GridDB folder.
        QVERIFY(ini.load(m_home->path() + "GridDB/frmCKJHBill.ini"));
        // The keys are "x" and "Y", spelled exactly as the form writes them.
        QCOMPARE(ini.intValue("FormXY", "x", 0), 1000);
        QCOMPARE(ini.intValue("FormXY", "Y", 0), 640);
        QCOMPARE(ini.intValue("FormGrid", "2", 0), 150);
        // The hidden cost column 14 is stored as width −1, and the number column 0 is not stored
        // at all.
        QCOMPARE(ini.intValue("FormGrid", "14", 0), -1);
        QVERIFY(!ini.contains("FormGrid", "0"));
        // A new form reads the file back. Column 3, never changed, keeps its initial width of 80.
        auto again = open<StockIn>();
        QCOMPARE(again->width(), 1000);
        QCOMPARE(again->grid()->columnWidth(2), 150);
        QCOMPARE(again->grid()->columnWidth(3), 80);
    }

    void stockOutAsksWhenStockIsShort_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("saved");
        // Each row gives the shortage setting, the answer to the shortage question, and whether
        // the bill should be saved.
        QTest::newRow("tip off") << 0 << false << true;
        QTest::newRow("tip on, no") << 1 << false << false;
        QTest::newRow("tip on, yes") << 1 << true << true;
    }
    void stockOutAsksWhenStockIsShort()
    {
        QFETCH(int, tip);
        QFETCH(bool, answer);
        QFETCH(bool, saved);
        // 8 units of P1 are received first, so the stock-out of 10 below is 2 short.
        receive("总仓", 1, "8");
        m_session->settings().iStockTip = tip;
        // Save also audits, so a saved stock-out posts at once.
        m_session->settings().saveAndSh = 1;
        auto form = open<StockOut>();
        completeStockInHeader(form.get());
        child(form.get(), "edtShType")->setText("销售出库");
        putLine(*form, 0, 1, "10", "30");
        // The cost column takes the warehouse's cost at the pick, 10 from the receive helper.
        QCOMPARE(form->cellText(0, 14), QStringLiteral("10.00")); // the warehouse's cost at the pick
        if (tip)
            m_messenger.answers.enqueue(answer);
        form->saveClicked();
        if (tip)
            QCOMPARE(m_messenger.shown.value(0).message,
                     QStringLiteral("商品【P1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
        // The counts include the stock-in made by receive, so a saved stock-out makes two.
        QCOMPARE(billCount("BUSBILL"), saved ? 2 : 1);
        // A saved and audited stock-out leaves 8 − 10 = −2; an unsaved one leaves the 8 untouched.
        QCOMPARE(stock("总仓", "P1"), saved ? QStringLiteral("-2.0000") : QStringLiteral("8.0000"));
        if (saved) {
            const auto line = con().queryOne("SELECT SPINPRICE, SPINMONEY FROM BUSBILL_2 a JOIN BUSBILL b ON "
                                             "a.BILLCODE=b.BILLCODE WHERE b.BILLTYPE='CK'");
            // The line's cost money is 10 units × cost 10 = 100.
            QCOMPARE(line->decimal("SPINMONEY").toString(), QStringLiteral("100.0000"));
        }
    }

    void transferChecks_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("dropped");
        // The out warehouse is set but the in warehouse is missing, so the in list is dropped
        // down.
        QTest::newRow("no receiving") << "总仓"
                                      << ""
                                      << "请选择调入仓库"
                                      << "cbbInStock";
        // The in warehouse is set but the out warehouse is missing, so the out list is dropped
        // down.
        QTest::newRow("no sending") << ""
                                    << "分仓"
                                    << "请选择调出仓库"
                                    << "cbbOutStock";
        // The surrounding spaces on the in warehouse still count as the same warehouse, and the
        // out list is dropped down.
        QTest::newRow("same warehouse") << "总仓"
                                        << " 总仓 "
                                        << "调出与调入仓库不能相同"
                                        << "cbbOutStock";
    }
    void transferChecks()
    {
        QFETCH(QString, out);
        QFETCH(QString, in);
        QFETCH(QString, dropped);
        auto form = open<Transfer>();
        child(form.get(), "edtEmp")->setText("张三");
        child<QComboBox>(form.get(), "cbbOutStock")->setEditText(out);
        child<QComboBox>(form.get(), "cbbInStock")->setEditText(in);
        // No lines are entered, but a warehouse check fails first, so only its single message
        // shows.
        form->saveClicked();
        QCOMPARE(m_messenger.shown.size(), 1);
        QTEST(m_messenger.last(), "message");
        QCOMPARE(form->droppedDown, QStringList({dropped}));
        QCOMPARE(billCount("DBBILL"), 0);
    }

    void transferSavesAndAudits()
    {
        // 8 units of P2 are placed in the main warehouse before the transfer.
        receive("总仓", 2, "8");
        auto form = open<Transfer>();
        // A new transfer proposes no out warehouse, even with a default warehouse set.
        QVERIFY(child<QComboBox>(form.get(), "cbbOutStock")->currentText().isEmpty());
        child(form.get(), "edtEmp")->setText("张三");
        child<QComboBox>(form.get(), "cbbOutStock")->setEditText("总仓");
        child<QComboBox>(form.get(), "cbbInStock")->setEditText("分仓");
        putLine(*form, 0, 2, "5", "12");
        // In the transfer grid, column 10 is the amount, 5 × 12 = 60.00, and column 11 the note.
        QCOMPARE(form->cellText(0, 10), QStringLiteral("60.00"));
        QCOMPARE(form->cellText(0, 11), QStringLiteral("备注2"));
        QCOMPARE(child(form.get(), "edtSumMoney")->text(), QStringLiteral("60.00"));
        m_messenger.answers.enqueue(true);
        // Answering yes audits, moving 5 units: 8 − 5 = 3 remain in the main warehouse and 5
        // arrive in the branch.
        form->saveClicked();
        QVERIFY(child(form.get(), "edtCode")->text().startsWith("DB."));
        QCOMPARE(stock("总仓", "P2"), QStringLiteral("3.0000"));
        QCOMPARE(stock("分仓", "P2"), QStringLiteral("5.0000"));
        saveShot(form.get(), "billentry-transfer");
    }

    void stockCountDifference()
    {
        // 8 units of P3 give the book quantity the count compares against.
        receive("总仓", 3, "8");
        auto form = open<StockCount>();
        child(form.get(), "edtEmp")->setText("张三");
        child<QComboBox>(form.get(), "cbbStock")->setEditText("总仓");
        form->grid()->setCurrentCell(0, 1);
        form->FillSpToGrid({product("总仓", "690003")});
        // Column 8 holds the book quantity exactly as stored, and shownText formats it with two
        // decimals.
        QCOMPARE(form->cellText(0, 8), QStringLiteral("8"));
        QCOMPARE(form->shownText(8, form->cellText(0, 8)), QStringLiteral("8.00"));
        QCOMPARE(form->cellText(0, 9), QString());
        // The counted quantity, column 9, is still blank, so the save is refused with the
        // count-specific grid warning.
        form->saveClicked();
        QCOMPARE(m_messenger.last(),
                 QStringLiteral("表格中的商品资料填写不完整。如：本次盘点数量等商品信息"));
        form->setCellText(0, 9, "5");
        // The difference is counted minus book: 5 − 8 = −3.00.
        QCOMPARE(form->cellText(0, 10), QStringLiteral("-3.00"));
        // a repeated scan counts one more
        child(form.get(), "edtSN")->setText("690003");
        // Scanning a product that is already counted adds 1: 6 counted, difference 6 − 8 = −2.00.
        form->scanEntered();
        QCOMPARE(form->cellText(0, 9), QStringLiteral("6.00"));
        QCOMPARE(form->cellText(0, 10), QStringLiteral("-2.00"));
        m_messenger.clear();
        m_messenger.answers.enqueue(true);
        // Auditing the count applies the difference, leaving 8 − 2 = 6 in stock.
        form->saveClicked();
        QCOMPARE(messages(), QStringList({"question:单据保存成功，审核后单据正式生效，是否审核？",
                                          "information:单据信息已审核入账成功。"}));
        QCOMPARE(stock("总仓", "P3"), QStringLiteral("6.0000"));
        const auto line = con().queryOne("SELECT SPSYSQTY, SPPDQTY, SPQTY FROM PDBILL_2");
        // The count line stores the difference as SPQTY and the book quantity as SPSYSQTY.
        QCOMPARE(line->decimal("SPQTY").toString(), QStringLiteral("-2.0000"));
        QCOMPARE(line->decimal("SPSYSQTY").toString(), QStringLiteral("8.0000"));
        saveShot(form.get(), "billentry-count");
    }

    // Opening a stored bill and saving it again changes nothing, whatever the display patterns: the cells
    // hold the stored values and only show them through the patterns.
    void reopenedBillKeepsItsValues_data()
    {
        // Every row sets the price, count and money patterns to the same value first.
        QTest::addColumn<QString>("pattern");      // every pattern
        QTest::addColumn<QString>("countPattern"); // CountSet when set apart
        QTest::addColumn<bool>("edited");          // a key press in the grid recalculates every row
        // The values below carry more decimals than several of these patterns show, such as
        // quantity 2.5 and discount 0.875.
        QTest::newRow("no decimals") << "0."
                                     << "" << false;
        QTest::newRow("two decimals") << "0.00"
                                      << "" << false;
        QTest::newRow("grouped") << "#,##0.0"
                                 << "" << false;
        QTest::newRow("quantities without decimals, edited") << "0.00"
                                                             << "0." << true;
    }
    void reopenedBillKeepsItsValues()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, countPattern);
        QFETCH(bool, edited);
        Settings& settings = m_session->settings();
        settings.priceSet = settings.countSet = settings.moneySet = pattern;
        if (!countPattern.isEmpty())
            settings.countSet = countPattern;
        Bill b;
        b.header.kind = BillKind::StockIn;
        b.header.warehouse = QStringLiteral("总仓");
        b.header.billMan = QStringLiteral("张三");
        b.header.cusCode = QStringLiteral("C01");
        b.header.cusName = QStringLiteral("甲供应商");
        b.header.shType = QStringLiteral("采购入库");
        // Each inner list is quantity, price, discount, discounted price and amount. Row 0: 2.5 ×
        // 12 × 0.9 = 27 with discounted price 10.8. Row 1: 3 × 8 × 0.875 = 21 with discounted
        // price 7.
        const QList<QStringList> values = {{"2.5", "12", "0.9", "10.8", "27"},
                                           {"3", "8", "0.875", "7", "21"}};
        for (int i = 0; i < values.size(); ++i) {
            BillLine l;
            l.sh = i + 1;
            l.spCode = QStringLiteral("P%1").arg(i + 1);
            l.spName = QStringLiteral("商品%1").arg(i + 1);
            l.qty = Decimal::parse(values[i][0]);
            l.price = Decimal::parse(values[i][1]);
            l.discount = Decimal::parse(values[i][2]);
            l.discPrice = Decimal::parse(values[i][3]);
            l.amount = Decimal::parse(values[i][4]);
            l.costPrice = Decimal::parse("1.2345");
            b.lines << l;
            // The header totals are summed from the lines: quantity 2.5 + 3 = 5.5 and money 27 +
            // 21 = 48.
            b.header.billQty += l.qty;
            b.header.billMoney += l.amount;
        }
        b.header.ysMoney = b.header.billMoney;
        const QString code = BillStore(con()).saveNew(b, QStringLiteral("admin"));
        // The stored lines are loaded back for comparison after the form's save.
        const QList<BillLine> before = BillStore(con()).load(BillKind::StockIn, code)->lines;

        auto edit = std::make_unique<StockIn>(*m_session, m_messenger);
        edit->prepareEdit(code);
        edit->show();
        // The cells hold the stored text exactly, whatever the pattern.
        QCOMPARE(edit->cellText(0, 8), QStringLiteral("2.5"));
        QCOMPARE(edit->cellText(1, 10), QStringLiteral("0.875"));
        if (edited) { // recalculated from the exact quantity and discount: nothing moves
            // Typing a note makes the form recalculate, which must reproduce 10.8 and 27 from the
            // exact quantity and discount.
            edit->setCellText(0, 13, QStringLiteral("备注"));
            QCOMPARE(edit->cellText(0, 11), QStringLiteral("10.80"));
            QCOMPARE(edit->cellText(0, 12), QStringLiteral("27.00"));
        }
        m_messenger.answers.enqueue(false);
        edit->saveClicked();
        // Only the audit question may show; any warning would mean the reloaded values failed a
        // check.
        QVERIFY2(m_messenger.shown.size() == 1 && m_messenger.shown[0].kind == "question",
                 qPrintable(messages().join('\n')));
        const BillHeader header = BillStore(con()).load(BillKind::StockIn, code)->header;
        // The header totals after the resave must still be 5.5 and 48.
        QCOMPARE(header.billQty, Decimal::parse("5.5"));
        QCOMPARE(header.billMoney, Decimal::fromInt(48));
        QCOMPARE(header.ysMoney, Decimal::fromInt(48));
        const QList<BillLine> after = BillStore(con()).load(BillKind::StockIn, code)->lines;
        QCOMPARE(after.size(), before.size());
        // Each stored field of every line must survive unchanged, including the four-decimal cost
        // 1.2345.
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(after[i].qty, before[i].qty);
            QCOMPARE(after[i].price, before[i].price);
            QCOMPARE(after[i].discount, before[i].discount);
            QCOMPARE(after[i].costPrice, before[i].costPrice);
            QCOMPARE(after[i].discPrice, before[i].discPrice);
            QCOMPARE(after[i].amount, before[i].amount);
        }
    }

    // A stock of 2.5 counted as 2.5 is no difference, even when quantities show without decimals.
    void stockCountUsesExactBookQuantity()
    {
        // Quantities are shown without decimals while the book stock is 2.5.
        m_session->settings().countSet = QStringLiteral("0.");
        receive("总仓", 4, "2.5");
        auto form = open<StockCount>();
        child(form.get(), "edtEmp")->setText("张三");
        child<QComboBox>(form.get(), "cbbStock")->setEditText("总仓");
        form->grid()->setCurrentCell(0, 1);
        form->FillSpToGrid({product("总仓", "690004")});
        // The book cell still holds "2.5", not a rounded display value.
        QCOMPARE(form->cellText(0, 8), QStringLiteral("2.5"));
        form->setCellText(0, 9, "2.5");
        // Counted 2.5 minus book 2.5 parses to a zero difference.
        QCOMPARE(BillLineCalc::number(form->cellText(0, 10)), Decimal());
        m_messenger.answers.enqueue(false);
        form->saveClicked();
        const auto line = con().queryOne("SELECT SPSYSQTY, SPPDQTY, SPQTY FROM PDBILL_2");
        QVERIFY(line);
        // Book, counted and difference quantities are stored exact: 2.5, 2.5 and 0.
        QCOMPARE(line->decimal("SPSYSQTY").toString(), QStringLiteral("2.5000"));
        QCOMPARE(line->decimal("SPPDQTY").toString(), QStringLiteral("2.5000"));
        QCOMPARE(line->decimal("SPQTY").toString(), QStringLiteral("0.0000"));
    }

    // A bill longer than the empty grid (made elsewhere) opens with every line and saves every line.
    void longBillKeepsEveryLine()
    {
        Bill b;
        b.header.kind = BillKind::Transfer;
        b.header.outWarehouse = QStringLiteral("总仓");
        b.header.inWarehouse = QStringLiteral("分仓");
        b.header.billMan = QStringLiteral("张三");
        // kLineRows + 7 lines is more than a new grid holds; product codes cycle P1 to P6 and
        // quantities run 1 to n.
        const int n = BillEntryDialog::kLineRows + 7;
        for (int i = 0; i < n; ++i) {
            BillLine l;
            l.sh = i + 1;
            l.spCode = QStringLiteral("P%1").arg(i % 6 + 1);
            l.spName = QStringLiteral("商品");
            l.qty = Decimal::fromInt(i + 1);
            l.price = Decimal::fromInt(2);
            l.amount = l.qty.mul(l.price, Decimal::Rounding::HalfEven);
            b.lines << l;
        }
        const QString code = BillStore(con()).saveNew(b, QStringLiteral("admin"));
        auto edit = std::make_unique<TransferBillDialog>(*m_session, m_messenger);
        // Loading grows the grid to fit every stored line.
        edit->prepareEdit(code);
        QVERIFY(edit->grid()->rowCount() >= n);
        // GetGridRowCount counts lines holding products, so it equals n even if the grid has spare
        // rows.
        QCOMPARE(edit->GetGridRowCount(), n);
        QCOMPARE(edit->cellText(n - 1, 8), QString::number(n));
        // Saving the edit stores all n lines, and the last keeps quantity n.
        edit->saveClicked();
        const std::optional<Bill> stored = BillStore(con()).load(BillKind::Transfer, code);
        QCOMPARE(stored->lines.size(), n);
        QCOMPARE(stored->lines.last().qty, Decimal::fromInt(n));
        // a new bill starts again with the usual grid
        edit->newClicked();
        // A new bill shrinks the grid back to kLineRows rows.
        QCOMPARE(edit->grid()->rowCount(), BillEntryDialog::kLineRows);
    }

    // A caption changed in the open list of the same kind reads the same in the entry form.
    void captionsFollowTheOpenList()
    {
        // Each entry is table, field, caption and kind code. CUSNAME gets a caption for kind CKJH
        // and another for SXCH, and the product name caption has no kind.
        m_session->fieldCaptions().setEntries({{"BUSBILL", "CUSNAME", "供货单位", "CKJH"},
                                               {"BUSBILL", "CUSNAME", "购货单位", "SXCH"},
                                               {"ZLSPINFO", "SPNAME", "品名", ""}});
        {
            auto plain = open<StockIn>();
            // With no list page open, the stock-in form keeps its own partner label.
            QCOMPARE(plain->findChild<QLabel*>("lb_edtCustom")->text(), QStringLiteral("对方单位"));
        }
        // Showing the stock-in list page makes its captions available to stock-in forms opened
        // afterwards.
        auto list = std::make_unique<StockInBillListPage>(*m_session, m_messenger);
        list->show();
        QCoreApplication::processEvents();
        auto in = open<StockIn>();
        // The partner label takes the caption given for kind CKJH, and grid column 2 takes the
        // product name caption.
        QCOMPARE(in->findChild<QLabel*>("lb_edtCustom")->text(), QStringLiteral("供货单位"));
        QCOMPARE(in->grid()->horizontalHeaderItem(2)->text(), QStringLiteral("品名"));
        // The total quantity label reads whatever header the open list shows for BILLQTY.
        QCOMPARE(in->findChild<QLabel*>("lb_edtSumQty")->text(),
                 list->grid()
                     ->model()
                     ->headerData(list->grid()->model()->columnOfField("BILLQTY"), Qt::Horizontal)
                     .toString());
        // a list of another kind lends nothing
        auto out = open<StockOut>();
        // The SXCH caption exists, but no list of that kind is open, so stock-out keeps its label.
        QCOMPARE(out->findChild<QLabel*>("lb_edtCustom")->text(), QStringLiteral("对方单位"));
        list.reset();
        // The caption entries are emptied after the list page is destroyed.
        m_session->fieldCaptions().setEntries({});
    }

    void linesFromAnotherBillReplaceTheGrid()
    {
        auto form = open<StockIn>();
        // On stock-in, action N4 copies lines from a stock-out bill and is visible.
        QCOMPARE(form->findChild<QAction*>("N4")->text(), QStringLiteral("从出库单中选择"));
        QVERIFY(form->findChild<QAction*>("N4")->isVisible());
        // Row 3 holds P6 before the copy, to show the copied lines replace the whole grid.
        putLine(*form, 3, 6, "9", "9");
        BillLine l;
        l.spCode = "P2";
        l.spName = "商品2";
        l.qty = Decimal::fromInt(4);
        l.price = Decimal::parse("2.5");
        l.discount = Decimal::parse("0.8");
        l.discPrice = Decimal::fromInt(2);
        l.amount = Decimal::fromInt(8);
        l.costPrice = Decimal::parse("1.234");
        // Two copies of the line are handed back, the second changed to P3.
        form->sourceLines = {l, l};
        form->sourceLines[1].spCode = "P3";
        form->findChild<QAction*>("N4")->trigger();
        // The two source lines become rows 0 and 1, numbered from 1, and the P6 line is gone.
        QCOMPARE(form->GetGridRowCount(), 2);
        QCOMPARE(form->cellText(1, 1), QStringLiteral("P3"));
        QCOMPARE(form->cellText(0, 0), QStringLiteral("1"));
        // the cells hold the exact values; the recalculated ones come in their patterns
        QCOMPARE(form->cellText(0, 8), QStringLiteral("4"));
        // Copied inputs stay exact: quantity 4, price 2.5, discount 0.8 and cost 1.234.
        QCOMPARE(form->cellText(0, 9), QStringLiteral("2.5"));
        QCOMPARE(form->cellText(0, 10), QStringLiteral("0.8"));
        // Discounted price and amount are recalculated and stored formatted: 2.5 × 0.8 = 2.00 and
        // 4 × 2 = 8.00.
        QCOMPARE(form->cellText(0, 11), QStringLiteral("2.00"));
        QCOMPARE(form->cellText(0, 12), QStringLiteral("8.00"));
        QCOMPARE(form->cellText(0, 14), QStringLiteral("1.234"));
        QCOMPARE(form->shownText(9, form->cellText(0, 9)), QStringLiteral("2.50"));
        // The discount column shows 0.8 as is, while the price and cost columns use the
        // two-decimal pattern, so 1.234 shows as 1.23.
        QCOMPARE(form->shownText(10, form->cellText(0, 10)), QStringLiteral("0.8"));
        QCOMPARE(form->shownText(14, form->cellText(0, 14)), QStringLiteral("1.23"));
        QCOMPARE(form->cellText(3, 1), QString());
        // The total is 8 + 8 = 16.00.
        QCOMPARE(child(form.get(), "edtSumMoney")->text(), QStringLiteral("16.00"));
    }

    void stockCountImportAsksForTheWarehouseFirst()
    {
        // 4 units of P1 give the book quantity for the imported count.
        receive("总仓", 1, "4");
        auto form = open<StockCount>();
        // On the count form, N4 is the import from a counting device.
        QCOMPARE(form->findChild<QAction*>("N4")->text(), QStringLiteral("从盘点机中导入"));
        // With no warehouse the import cannot start. It informs the user and drops the warehouse
        // list down, even though import data is prepared.
        child<QComboBox>(form.get(), "cbbStock")->setEditText(QString());
        form->imported = QList<QPair<QString, Decimal>>{{"690001", Decimal::fromInt(3)}};
        form->importClicked();
        QCOMPARE(messages(), QStringList({"information:请选择盘点仓库。"}));
        QCOMPARE(form->droppedDown, QStringList({"cbbStock"}));
        m_messenger.clear();
        child<QComboBox>(form.get(), "cbbStock")->setEditText("总仓");
        // With the warehouse set, a notice that the import replaces the grid shows, and then the
        // rows are filled.
        form->importClicked();
        QCOMPARE(messages(), QStringList({"information:提示：导入盘点机数据将会覆盖当前表格数据。"}));
        // The imported 3 against a book quantity of 4 gives −1.00.
        QCOMPARE(form->cellText(0, 10), QStringLiteral("-1.00"));
    }

    void stockCountImport()
    {
        // P1 has 4 and P2 has 7 in stock, and P3 has no stock row.
        receive("总仓", 1, "4");
        receive("总仓", 2, "7");
        auto form = open<StockCount>();
        child<QComboBox>(form.get(), "cbbStock")->setEditText("总仓");
        // P3 has no stock row in the warehouse: its row stays empty, the others keep their numbers
        form->fillImported({{"690001", Decimal::fromInt(5)},
                            {"690003", Decimal::fromInt(2)},
                            {"690002", Decimal::parse("6.5")}});
        // P1's line holds book 4 and counted 5 as imported, giving a difference of 5 − 4 = 1.00.
        QCOMPARE(form->cellText(0, 1), QStringLiteral("P1"));
        QCOMPARE(form->cellText(0, 8), QStringLiteral("4"));
        QCOMPARE(form->cellText(0, 9), QStringLiteral("5")); // the counted number as imported
        QCOMPARE(form->shownText(9, form->cellText(0, 9)), QStringLiteral("5.00"));
        QCOMPARE(form->cellText(0, 10), QStringLiteral("1.00"));
        // The P3 barcode finds no stock row, so its row stays empty but keeps its number.
        QCOMPARE(form->cellText(1, 1), QString());
        // P2 lands in row 2 with number 3, and 6.5 − 7 = −0.50.
        QCOMPARE(form->cellText(2, 1), QStringLiteral("P2"));
        QCOMPARE(form->cellText(2, 0), QStringLiteral("3"));
        QCOMPARE(form->cellText(2, 10), QStringLiteral("-0.50"));
    }
};

// QTEST_MAIN supplies main, creating the application and running each private slot with init and
// cleanup around it. The moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TstBillEntry)
#include "tst_billentry.moc"

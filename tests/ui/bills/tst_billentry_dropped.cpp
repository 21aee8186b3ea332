/*
 * Drives the stock-in bill form and the stock-in list page against a Firebird server that the
 * fixture starts, crashes and restarts within one run. initTestCase starts the server, creates the
 * account set, opens a LAN session, and seeds one warehouse and two products. Both test slots
 * share that session, the scripted messenger and the database. The save case leaves one audited
 * bill that the list case then searches for, so the slots must run in their declared order. Forms
 * report through the messenger, which records each message in shown and replies to questions from
 * answers queued in advance.
 */
#include "FirebirdServer.h"
#include "services/accountsets/AccountSetFactory.h"
#include "ScreenShot.h"
#include "ScriptedMessenger.h"
#include "TestSupport.h"

#include "core/Decimal.h"
#include "data/ConnectionLoss.h"
#include "data/DatabaseBuilder.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillEditor.h"
#include "services/bills/BillProductLookup.h"
#include "services/session/Session.h"
#include "ui/bills/BillLineGrid.h"
#include "ui/bills/StockInBillDialog.h"
#include "ui/bills/StockInBillListPage.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace qv;
using db::ConnectionLoss;

namespace {

// Finds a named child control of type T and aborts the whole run with qFatal when it is missing,
// so a renamed control fails loudly instead of being dereferenced as null.
template <class T = QLineEdit> T* child(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

} // namespace

// The stock-in entry form in LAN mode when the database server goes away under it: a failed save says
// that the connection was lost, the form keeps everything typed, and once the server is back the same
// form, in the same session, saves the bill once with all its lines.
class TestBillEntryDropped : public QObject
{
    Q_OBJECT

    qvtest::FirebirdServer server;
    // Its path becomes the Session's home directory.
    qvtest::TempHome home;
    std::unique_ptr<Session> session;
    // Passed to every form under test; cleared between steps so each check sees only the messages
    // of the last action.
    qvtest::ScriptedMessenger messenger;

    db::Connection& con() { return session->connection(); }

    // Flattens the recorded messages to "kind:message" strings for comparisons and as readable
    // failure text.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : messenger.shown)
            out << s.kind + ":" + s.message;
        return out;
    }

    // The typed part of the form: header fields and the cells of the first three rows.
    QStringList typed(StockInBillDialog& form)
    {
        // Order matters: header values fill indices 0–5, then five cells per row follow, so row
        // 0's cells sit at indices 6–10, which the test reads with mid(6, 5).
        QStringList out{child(&form, "edtEmp")->text(),
                        child(&form, "edtCustom")->text(),
                        child<QComboBox>(&form, "cbbStock")->currentText(),
                        child(&form, "edtShType")->text(),
                        child(&form, "edtGetedMoney")->text(),
                        child(&form, "edtSumMoney")->text()};
        // Row 2 is included although only two rows are filled, so stray text appearing on the
        // empty third row also counts as a change.
        for (int r = 0; r < 3; ++r)
            for (int c : {1, 2, 8, 9, 12})
                out << form.cellText(r, c);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        try {
            // A server that cannot start fails the case with the exception text, not with obscure
            // errors in later steps.
            server.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        qv::AccountSetFactory::create(server.params("shop.FDB"));
        session = std::make_unique<Session>(home.path());
        session->openRemote(server.params("shop.FDB"), QStringLiteral("shop"));
        session->initVar();
        session->dbType = Session::Lan;
        session->curUserCode = session->curUserName = QStringLiteral("admin");
        Settings& s = session->settings();
        // A two-decimal format is why the row-0 amount cell reads "30.00" for 3 × 10.
        s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
        s.defaultCK = QStringLiteral("总仓");
        s.saveAndSh = 0;
        s.savedPopPrint = 0;
        Warehouse w;
        w.name = QStringLiteral("总仓");
        w.keeper = QStringLiteral("李四");
        // This name matches defaultCK and the warehouse passed to the barcode lookups.
        WarehouseStore(con()).add(w, QStringLiteral("admin"));
        // For i = 1 and 2 this seeds P1 and P2 with barcodes "690001" and "690002", the two
        // barcodes the bill lines use.
        for (int i = 1; i <= 2; ++i)
            con().exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPDW, SPSN, SPINPRICE, SPOUTPRICE, SPSTATE) "
                       "VALUES (?, ?, ?, ?, ?, ?, TRUE)",
                       {QStringLiteral("P%1").arg(i), QStringLiteral("商品%1").arg(i), QStringLiteral("个"),
                        QStringLiteral("69000%1").arg(i), Decimal::fromInt(10), Decimal::fromInt(20)});
    }

    void cleanupTestCase() { session.reset(); }

    void failedSaveKeepsTheBillAndSavesOnceTheServerIsBack()
    {
        StockInBillDialog form(*session, messenger);
        form.prepareAdd();
        form.show();
        QCoreApplication::processEvents();
        child(&form, "edtEmp")->setText(QStringLiteral("张三"));
        child(&form, "edtCustom")->setText(QStringLiteral("C01)甲供应商"));
        child<QComboBox>(&form, "cbbStock")->setEditText(QStringLiteral("总仓"));
        child(&form, "edtShType")->setText(QStringLiteral("采购入库"));
        const struct
        {
            const char* barcode;
            const char* qty;
            const char* price;
        } lines[] = {{"690001", "3", "10"}, {"690002", "2", "4.5"}};
        // For each line, the barcode must match exactly one product, the current cell is put on
        // that row before FillSpToGrid, and then quantity and price are typed. This gives 3 × 10 =
        // 30 and 2 × 4.5 = 9, so 39 in total.
        for (int r = 0; r < 2; ++r) {
            const db::Rows found = BillProductLookup(con()).byBarcode(QStringLiteral("总仓"),
                                                                      QString::fromLatin1(lines[r].barcode));
            QCOMPARE(found.size(), 1);
            form.grid()->setCurrentCell(r, 1);
            form.FillSpToGrid(found);
            form.setCellText(r, 8, QString::fromLatin1(lines[r].qty));
            form.setCellText(r, 9, QString::fromLatin1(lines[r].price));
        }
        child(&form, "edtGetedMoney")->setText(QStringLiteral("39"));
        // Snapshot taken before any save, compared after each failed attempt.
        const QStringList before = typed(form);
        QCOMPARE(before.mid(6, 5), QStringList({"P1", "商品1", "3", "10", "30.00"}));

        // The server goes away; the user presses "保存".
        server.crash();
        form.saveClicked();
        // Exactly two messages are expected: a warning with the "提示：" prefix followed by either
        // connection-loss text, then the generic save-failed error.
        QCOMPARE(messenger.shown.size(), 2);
        QCOMPARE(messenger.shown[0].kind, QStringLiteral("warning"));
        QVERIFY2(
            messenger.shown[0].message.startsWith(QStringLiteral("提示：") + ConnectionLoss::kUnreachable) ||
                messenger.shown[0].message.startsWith(QStringLiteral("提示：") + ConnectionLoss::kLost),
            qPrintable(messenger.shown[0].message));
        QCOMPARE(messenger.shown[1].kind, QStringLiteral("error"));
        QCOMPARE(messenger.shown[1].message, BillEditor::kSaveFailed);
        qvtest::saveShot(&form, "billentry-dropped");
        // Nothing typed is lost and the form still takes a save.
        QCOMPARE(typed(form), before);
        // An empty bill code means no number was assigned; the save button, the editable grid and
        // m_saved together show that the form can still save.
        QVERIFY(child(&form, "edtCode")->text().isEmpty());
        QVERIFY(child<QPushButton>(&form, "btnSave")->isEnabled());
        QVERIFY(form.grid()->isEnabled());
        QVERIFY(!form.m_saved);

        // A second try while the server is still away fails the same way, and changes nothing.
        messenger.clear();
        form.saveClicked();
        // Only the error texts are compared, so the warning's exact wording does not matter on the
        // retry.
        QCOMPARE(messenger.texts("error"), QStringList({BillEditor::kSaveFailed}));
        QCOMPARE(typed(form), before);

        // The server is back: the same form in the same session saves, once, with both lines.
        try {
            server.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        messenger.clear();
        messenger.answers.enqueue(true); // audit at once
        // The audit question takes the queued true; no other question may be asked, or the
        // expected message list below no longer matches.
        form.saveClicked();
        const QString code = child(&form, "edtCode")->text();
        QVERIFY2(code.startsWith(QStringLiteral("RK.")), qPrintable(messages().join(" | ")));
        QVERIFY(form.m_saved);
        QCOMPARE(messages(), QStringList({"question:" + BillEditor::kAskAudit,
                                          "information:" + BillEditor::kAuditedAfterSave}));
        // A separate connection checks the stored rows independently of the session. A single
        // header row proves the failed attempts wrote nothing, and BILLMONEY 39 equals the two
        // line amounts.
        db::Connection observer(server.params("shop.FDB"));
        observer.open();
        const db::Rows heads = observer.query("SELECT BILLCODE, ISSH, BILLMONEY FROM BUSBILL");
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads[0].text("BILLCODE"), code);
        QVERIFY(heads[0].boolean("ISSH"));
        QCOMPARE(heads[0].decimal("BILLMONEY").toString(), QStringLiteral("39.0000"));
        const db::Rows stored =
            observer.query("SELECT SPCODE, SPQTY FROM BUSBILL_2 WHERE BILLCODE=? ORDER BY SH", {code});
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].text("SPCODE"), QStringLiteral("P1"));
        QCOMPARE(stored[1].decimal("SPQTY").toString(), QStringLiteral("2.0000"));
        // Stock for P1 equals the received 3, so the audit updated stock once.
        QCOMPARE(
            observer.queryOne("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='P1'")->decimal("SPQTY").toString(),
            QStringLiteral("3.0000"));
    }

    // Runs after the save case, which leaves one audited bill.
    void listSearchWithTheServerDownShowsOneMessage()
    {
        StockInBillListPage list(*session, messenger);
        list.show();
        QCoreApplication::processEvents();
        // A range from yesterday to tomorrow brackets the bill saved today, so the search finds
        // exactly that one bill.
        const QDate today = QDate::currentDate();
        list.findChild<QDateEdit*>("dt1")->setDate(today.addDays(-1));
        list.findChild<QDateEdit*>("dt2")->setDate(today.addDays(1));
        messenger.clear();
        list.search();
        QVERIFY2(messenger.shown.isEmpty(), qPrintable(messages().join(" | ")));
        QCOMPARE(list.rowCount(), 1);
        const QString code = list.linesBillCode();
        QVERIFY(!code.isEmpty());
        QCOMPARE(list.detailGrid()->model()->rowCount(), 2);

        server.crash();
        list.search();
        // Unlike the form's warning, the list's single error carries no "提示：" prefix.
        QCOMPARE(messenger.shown.size(), 1);
        QCOMPARE(messenger.shown[0].kind, QStringLiteral("error"));
        QVERIFY2(messenger.shown[0].message.startsWith(ConnectionLoss::kUnreachable) ||
                     messenger.shown[0].message.startsWith(ConnectionLoss::kLost),
                 qPrintable(messenger.shown[0].message));
        // what was shown stays, lines included
        QCOMPARE(list.rowCount(), 1);
        // A failed search leaves the previously loaded header and its two lines in place.
        QCOMPARE(list.linesBillCode(), code);
        QCOMPARE(list.detailGrid()->model()->rowCount(), 2);

        try {
            // After the restart the same page searches again without any message.
            server.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        messenger.clear();
        list.search();
        QVERIFY2(messenger.shown.isEmpty(), qPrintable(messages().join(" | ")));
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.detailGrid()->model()->rowCount(), 2);
    }
};

// Creates the application and runs the slots in declaration order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBillEntryDropped)
#include "tst_billentry_dropped.moc"

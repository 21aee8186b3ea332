/*
 * Tests the bill editor, which sits between the entry form or bill list and the bill store and
 * stock posting. The cases cover: header rules checked in form order; saving, which checks the
 * header and then inserts a new bill or rewrites a coded one; the after-save choice; the box
 * chosen for each posting outcome; the order of the list's refusals; audit and unaudit from both
 * entry points; and stock shortages on issuing lines. init creates warehouses A仓 and B仓 because a
 * save refuses a bill naming an unknown warehouse. stockQty reads STOCKINFO and returns "-" when
 * no row exists, so "never posted" differs from a zero quantity.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillEditor.h"
#include "services/bills/BillStore.h"
#include "services/session/Session.h"

#include <QTest>

using namespace qv;

namespace {

using Box = Notice::Box;
using S = StockPosting::Status;
using From = BillEditor::EntryPoint;
using Field = BillEditor::Field;

// Fills every header field that any bill kind checks, so all rules pass until a test blanks one;
// in and out warehouses differ so a transfer passes the same-warehouse rule, and stock-in and
// stock-out use A仓 while a transfer issues from B仓.
BillHeader completeHeader(BillKind kind)
{
    BillHeader h;
    h.kind = kind;
    h.billMan = QStringLiteral("张三");
    h.cusCode = QStringLiteral("K1");
    h.cusName = QStringLiteral("客户一");
    h.warehouse = QStringLiteral("A仓");
    h.inWarehouse = QStringLiteral("A仓");
    h.outWarehouse = QStringLiteral("B仓");
    h.shType = QStringLiteral("采购入库");
    return h;
}

// Builds line sh 1 at price 2 and discount 1 with discPrice equal to the price; the amount is qty
// times price rounded half to even, so line("P1", 4) has amount 8.
BillLine line(const QString& code, int qty)
{
    BillLine l;
    l.sh = 1;
    l.spCode = code;
    l.spName = QStringLiteral("商品") + code;
    l.qty = Decimal::fromInt(qty);
    l.price = Decimal::fromInt(2);
    l.discount = Decimal::fromInt(1);
    l.discPrice = l.price;
    l.amount = l.qty.mul(l.price, Decimal::Rounding::HalfEven);
    return l;
}

} // namespace

// Registers the enums with Qt's metatype system, because addColumn and QFETCH can only carry
// registered types.
Q_DECLARE_METATYPE(qv::BillKind)
Q_DECLARE_METATYPE(qv::BillEditor::Field)
Q_DECLARE_METATYPE(qv::StockPosting::Status)
Q_DECLARE_METATYPE(qv::BillEditor::EntryPoint)
Q_DECLARE_METATYPE(qv::Notice::Box)

class TestBillEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    std::unique_ptr<Session> session;
    db::Connection& con() { return session->connection(); }
    QString stockQty(const QString& ck, const QString& code)
    {
        const auto r = con().queryOne(
            QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?"), {ck, code});
        // Quantities print with four places, as "5.0000" later shows.
        return r ? r->decimal("SPQTY").toString() : QStringLiteral("-");
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
        // the warehouses the bills name: a save refuses one that does not exist
        for (const char* name : {"A仓", "B仓"}) {
            Warehouse w;
            w.name = QString::fromUtf8(name);
            w.keeper = QStringLiteral("张三");
            WarehouseStore(con()).add(w, QStringLiteral("admin"));
        }
    }
    void cleanup()
    {
        session.reset();
        home.reset();
    }

    // The header rules in the entry form's order: each row blanks one field more than the row before
    // would, so the first failing rule decides the message.
    void headerRulesInOrder_data()
    {
        QTest::addColumn<BillKind>("kind");
        // Each token names a change that headerRulesInOrder makes to the complete header.
        QTest::addColumn<QString>("blank"); // fields emptied, comma separated
        QTest::addColumn<QString>("message");
        QTest::addColumn<Field>("field");
        const BillKind in = BillKind::StockIn, out = BillKind::StockOut, tr = BillKind::Transfer,
                       pd = BillKind::StockCount;
        QTest::newRow("handler before all") << in << "man,partner,ck,type"
                                            << "请选择经手人。" << Field::Handler;
        QTest::newRow("partner before warehouse") << out << "partner,ck,type"
                                                  << "请选择对方单位。" << Field::Partner;
        QTest::newRow("warehouse before type") << in << "ck,type"
                                               << "请选择仓库" << Field::Warehouse;
        QTest::newRow("stock-in type") << in << "type"
                                       << "请选择入库类型" << Field::StockType;
        QTest::newRow("stock-out type") << out << "type"
                                        << "请选择出库类型" << Field::StockType;
        // With only the partner name cleared and the code kept, the header passes.
        QTest::newRow("partner code alone is enough") << in << "partnername"
                                                      << "" << Field::None;
        // A stock-count bill is not checked for partner or stock type, but is checked for its
        // warehouse.
        QTest::newRow("count needs no partner or type") << pd << "partner,type"
                                                        << "" << Field::None;
        QTest::newRow("count warehouse") << pd << "ck"
                                         << "请选择仓库" << Field::Warehouse;
        QTest::newRow("transfer in before out") << tr << "in,out"
                                                << "请选择调入仓库" << Field::InWarehouse;
        QTest::newRow("transfer out") << tr << "out"
                                      << "请选择调出仓库" << Field::OutWarehouse;
        QTest::newRow("transfer to itself") << tr << "same"
                                            << "调出与调入仓库不能相同" << Field::OutWarehouse;
        // Trailing spaces on one side still count as the same warehouse, so the comparison trims.
        QTest::newRow("transfer to itself, padded") << tr << "samepadded"
                                                    << "调出与调入仓库不能相同" << Field::OutWarehouse;
        QTest::newRow("transfer complete") << tr << ""
                                           << "" << Field::None;
    }
    void headerRulesInOrder()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, blank);
        QFETCH(QString, message);
        QFETCH(Field, field);
        BillHeader h = completeHeader(kind);
        const QStringList fields = blank.split(',', Qt::SkipEmptyParts);
        for (const QString& f : fields) {
            // Blanks are often spaces, not empty strings, so the rules must treat whitespace-only
            // text as missing.
            if (f == "man")
                h.billMan = "  ";
            else if (f == "partner")
                h.cusCode = h.cusName = QString();
            else if (f == "partnername")
                h.cusName = QString();
            else if (f == "ck")
                h.warehouse = QString();
            else if (f == "type")
                h.shType = " ";
            else if (f == "in")
                h.inWarehouse = QString();
            else if (f == "out")
                h.outWarehouse = QString();
            else if (f == "same")
                h.inWarehouse = h.outWarehouse;
            else if (f == "samepadded")
                h.inWarehouse = h.outWarehouse + "  ";
        }
        // checkHeader is static and needs no database; no refusal is compared as an empty message
        // with Field::None.
        const std::optional<BillEditor::Refusal> r = BillEditor::checkHeader(h);
        QCOMPARE(r ? r->message : QString(), message);
        QCOMPARE(r ? r->field : Field::None, field);
    }

    // Whoever saves a bill (the form, qvkc, an import), a transfer to the same warehouse is refused and
    // nothing is stored; the stored-bill rules do not ask for a handler.
    void storeRefusesTransferToItself()
    {
        // No handler is set here, yet the store's refusal is the same-warehouse one, showing the
        // store does not require a handler.
        Bill b;
        b.header.kind = BillKind::Transfer;
        b.header.outWarehouse = QStringLiteral("A仓");
        b.header.inWarehouse = QStringLiteral("A仓 ");
        b.lines << line("P1", 3);
        try {
            BillStore(con()).saveNew(b, "admin");
            QFAIL("saved a transfer to itself");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("调出与调入仓库不能相同"));
            QCOMPARE(e.kind(), Error::Kind::Invalid);
        }
        // Neither DBBILL nor DBBILL_2 gains a row, so the refusal comes before anything is
        // written.
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM DBBILL")->at(0).toInteger(), 0);
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM DBBILL_2")->at(0).toInteger(), 0);

        // an edit cannot turn a stored transfer into one either
        b.header.inWarehouse = QStringLiteral("B仓");
        const QString code = BillStore(con()).saveNew(b, "admin");
        b.header.billCode = code;
        b.header.inWarehouse = QStringLiteral("A仓");
        // An edit that makes in and out the same is refused too, and the load below shows the
        // stored bill keeps B仓.
        QVERIFY_THROWS_EXCEPTION(Error, BillStore(con()).saveEdit(b, "admin"));
        QCOMPARE(BillStore(con()).load(BillKind::Transfer, code)->header.inWarehouse, QStringLiteral("B仓"));
    }

    void saveChecksTheHeaderThenStores()
    {
        // The operator is given padded; the stored OPERMAN is expected trimmed to "admin".
        BillEditor editor(con(), QStringLiteral(" admin "));
        Bill b;
        b.header = completeHeader(BillKind::StockIn);
        b.header.billMan.clear();
        b.lines << line("P1", 4);
        try {
            // save checks the header first, so a missing handler is refused with the form's
            // message before anything is stored.
            editor.save(b);
            QFAIL("saved without a handler");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("请选择经手人。"));
        }
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM BUSBILL")->at(0).toInteger(), 0);

        b.header.billMan = QStringLiteral("张三");
        const QString code = editor.save(b);
        // A new stock-in bill receives a code beginning with "RK".
        QVERIFY(code.startsWith("RK"));
        const auto stored = con().queryOne("SELECT OPERMAN, BILLMAN FROM BUSBILL WHERE BILLCODE=?", {code});
        QCOMPARE(stored->text("OPERMAN"), QStringLiteral("admin"));
        QCOMPARE(stored->text("BILLMAN"), QStringLiteral("张三"));

        // with its code the same call rewrites the bill
        b.header.billCode = code;
        b.lines = {line("P1", 4), line("P2", 6)};
        // line() always sets sh 1, so the second line is renumbered to keep line numbers distinct.
        b.lines[1].sh = 2;
        // With billCode set, save rewrites the bill under the same code: two lines are stored and
        // BUSBILL still has one row.
        QCOMPARE(editor.save(b), code);
        QCOMPARE(BillStore(con()).load(BillKind::StockIn, code)->lines.size(), 2);
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM BUSBILL")->at(0).toInteger(), 1);
    }

    void afterSave()
    {
        // With the first argument false the result is Done; with it true, a second argument of 1
        // gives AuditAtOnce and 0 gives AskAudit.
        QCOMPARE(BillEditor::afterSave(false, 1), BillEditor::AfterSave::Done);
        QCOMPARE(BillEditor::afterSave(true, 1), BillEditor::AfterSave::AuditAtOnce);
        QCOMPARE(BillEditor::afterSave(true, 0), BillEditor::AfterSave::AskAudit);
    }

    // The one mapping from a posting outcome to its box, for both entry points.
    void outcomeBoxes_data()
    {
        // Among these rows, PrepareFailed is the one status whose box depends on the entry point:
        // a warning from the form, an error from the list.
        QTest::addColumn<S>("status");
        QTest::addColumn<From>("from");
        QTest::addColumn<Box>("box");
        QTest::newRow("done, form") << S::Done << From::EntryForm << Box::Information;
        QTest::newRow("done, list") << S::Done << From::BillList << Box::Information;
        QTest::newRow("no bill") << S::NoBill << From::BillList << Box::Information;
        QTest::newRow("no lines") << S::NoLines << From::BillList << Box::Information;
        QTest::newRow("already") << S::AlreadyInState << From::BillList << Box::Warning;
        QTest::newRow("prepare, form") << S::PrepareFailed << From::EntryForm << Box::Warning;
        QTest::newRow("prepare, list") << S::PrepareFailed << From::BillList << Box::Error;
        QTest::newRow("insert") << S::InsertMismatch << From::EntryForm << Box::Error;
        QTest::newRow("update") << S::UpdateMismatch << From::BillList << Box::Error;
        QTest::newRow("failed") << S::Failed << From::EntryForm << Box::Error;
    }
    void outcomeBoxes()
    {
        QFETCH(S, status);
        QFETCH(From, from);
        QFETCH(Box, box);
        // The notice carries the outcome's text unchanged; only the box is chosen.
        const Notice n = BillEditor::notice(StockPosting::Outcome{status, QStringLiteral("文字"), 1}, from);
        QCOMPARE(n.box, box);
        QCOMPARE(n.text, QStringLiteral("文字"));
    }

    void listChecksInOrder()
    {
        using N = std::optional<Notice>;
        // A false first argument gives the no-bill notice before any other check. A state warning
        // comes when the second and third arguments are equal, naming the audited state when both
        // are true and the unaudited one when both are false; a null second argument skips that
        // check. A false fourth argument then asks for a row to be clicked, and only when every
        // check passes is no notice returned.
        QCOMPARE(BillEditor::listRefusal(false, true, true, false),
                 N(Notice{Box::Information, "当前没有单据。"}));
        QCOMPARE(BillEditor::listRefusal(true, true, true, false),
                 N(Notice{Box::Warning, "单据已经处于审核状态，不需执行此操作。"}));
        QCOMPARE(BillEditor::listRefusal(true, false, false, false),
                 N(Notice{Box::Warning, "单据已经处于去审核状态，不需执行此操作。"}));
        QCOMPARE(BillEditor::listRefusal(true, false, true, false),
                 N(Notice{Box::Information, "请点击需要操作的数据行。"}));
        QCOMPARE(BillEditor::listRefusal(true, std::nullopt, true, false),
                 N(Notice{Box::Information, "请点击需要操作的数据行。"}));
        QCOMPARE(BillEditor::listRefusal(true, std::nullopt, false, true), N());
        QCOMPARE(BillEditor::listRefusal(true, false, true, true), N());
    }

    void auditFromBothEntryPoints()
    {
        BillEditor editor(con(), QStringLiteral("admin"));
        Bill b;
        b.header = completeHeader(BillKind::StockIn);
        b.lines << line("P1", 5);
        const QString code = editor.save(b);

        // the entry form refuses a bill whose lines are not stored, and posts nothing
        con().exec("DELETE FROM BUSBILL_2 WHERE BILLCODE=?", {code});
        // The form checks for stored lines itself and refuses with a warning; stockQty staying "-"
        // shows nothing was posted.
        BillEditor::PostResult r = editor.audit(BillKind::StockIn, code, From::EntryForm);
        QVERIFY(!r.ok);
        QCOMPARE(
            r.notice,
            (Notice{Box::Warning,
                    QStringLiteral("单据明细信息保存失败，不能审核，请在单据列表界面删除本单据后重新录入")}));
        QCOMPARE(stockQty("A仓", "P1"), QStringLiteral("-"));
        // the list reaches the posting, which reports the missing lines itself
        r = editor.audit(BillKind::StockIn, code, From::BillList);
        QVERIFY(!r.ok);
        QCOMPARE(r.notice.box, Box::Information);
        QCOMPARE(r.notice.text, QStringLiteral("没有单据明细信息，审核失败。"));

        const QString second = editor.save(b);
        // A fresh bill with its lines stored posts 5 into A仓 and records the editor's operator as
        // SHMAN.
        r = editor.audit(BillKind::StockIn, second, From::EntryForm);
        QVERIFY(r.ok);
        QCOMPARE(r.notice, (Notice{Box::Information, QStringLiteral("审核成功")}));
        QCOMPARE(stockQty("A仓", "P1"), QStringLiteral("5.0000"));
        QCOMPARE(con().queryOne("SELECT SHMAN FROM BUSBILL WHERE BILLCODE=?", {second})->text("SHMAN"),
                 QStringLiteral("admin"));
        r = editor.audit(BillKind::StockIn, second, From::BillList);
        QCOMPARE(r.notice, (Notice{Box::Warning, QStringLiteral("单据已经处于审核状态，不需执行此操作。")}));
        r = editor.unaudit(BillKind::StockIn, second, From::BillList);
        QVERIFY(r.ok);
        QCOMPARE(r.notice, (Notice{Box::Information, QStringLiteral("去审核成功")}));
        // Unauditing takes the quantity back to zero but keeps the STOCKINFO row, so the result is
        // "0.0000", not "-".
        QCOMPARE(stockQty("A仓", "P1"), QStringLiteral("0.0000"));
    }

    // Stock-out and transfer lines that exceed the issuing warehouse's stock, each line on its own.
    void shortages()
    {
        // B仓 holds exactly 5 of P1 and A仓 holds 100; no warehouse holds P2.
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('B仓', 'P1', 5)");
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('A仓', 'P1', 100)");
        BillEditor editor(con(), QStringLiteral("admin"));
        Bill b;
        b.header = completeHeader(BillKind::Transfer); // out of B仓
        b.lines = {line("P1", 5), line("P1", 6), line("P2", 1)};
        // The transfer issues from B仓: the 5 line does not exceed the stock of 5, the 6 line does,
        // and P2 has no stock at all; each code is listed once.
        QCOMPARE(editor.shortages(b), (QStringList{"P1", "P2"}));
        b.header = completeHeader(BillKind::StockOut); // out of A仓
        QCOMPARE(editor.shortages(b), QStringList{"P2"});
        b.header = completeHeader(BillKind::StockIn);
        // A stock-in bill issues nothing, so it has no shortages.
        QCOMPARE(editor.shortages(b), QStringList());
        QCOMPARE(BillEditor::shortageQuestion("P2"),
                 QStringLiteral("商品【P2】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"));
    }
};

QTEST_GUILESS_MAIN(TestBillEditor)
#include "tst_billeditor.moc"

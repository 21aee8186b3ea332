/*
 * Tests for stock posting: auditing a bill applies its lines to the STOCKINFO rows per warehouse
 * and product, and un-auditing reverses them. Each test opens a fresh account set and saves bills
 * through BillStore. It then audits or un-audits them through StockPosting and reads the stock
 * rows back with plain SQL. The pure cost functions receipt and reverseReceipt are checked on
 * their own first. The later tests cover inserts and updates of stock rows, refusals, a row locked
 * by another client, and random sequences of audits and un-audits that must keep stock equal to
 * the audited bills.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "data/Transaction.h"
#include "services/bills/BillStore.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace qv;
using namespace qv::db;

namespace {

// Parses a Latin-1 literal into a Decimal so table rows and bill lines can be written as short
// strings.
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Builds a bill line whose discount price equals the price; the name is a fixed prefix plus the
// code.
BillLine line(const QString& code, const char* qty, const char* price = "0", const char* amount = nullptr)
{
    BillLine l;
    l.spCode = code;
    l.spName = QStringLiteral("商品") + code;
    l.qty = d(qty);
    l.price = d(price);
    l.discPrice = d(price);
    // Without an explicit amount the amount is qty × price with half-to-even rounding, e.g. 10 ×
    // 12 gives 120; tests that pass an amount can make it disagree with qty × price.
    l.amount = amount ? d(amount) : l.qty.mul(l.price, Decimal::Rounding::HalfEven);
    return l;
}

} // namespace

class TestStockPosting : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    // Each test function gets its own session on a fresh account set, created in init and dropped
    // in cleanup.
    std::unique_ptr<Session> session;
    Connection& con() { return session->connection(); }

    // Saves a new bill with one line per entry and returns the code that BillStore assigns;
    // otherCk is used only for transfers, where ck is the sending warehouse and otherCk the
    // receiving one.
    QString save(BillKind kind, const QString& ck, QList<BillLine> lines, const QString& otherCk = {})
    {
        Bill b;
        b.header.kind = kind;
        b.header.billMan = QStringLiteral("张三");
        if (kind == BillKind::Transfer) {
            b.header.outWarehouse = ck;
            b.header.inWarehouse = otherCk;
        } else {
            b.header.warehouse = ck;
        }
        // Line numbers (sh) are given from 1 in list order, so the first line of a bill is sh 1.
        int sh = 1;
        for (BillLine& l : lines)
            l.sh = sh++;
        b.lines = lines;
        return BillStore(con()).saveNew(b, QStringLiteral("admin"));
    }
    // Audits and requires both an ok outcome and the exact success message, so a failing posting
    // stops the test with its own message.
    void audit(BillKind kind, const QString& code)
    {
        const StockPosting::Outcome o = StockPosting(con()).audit(kind, code, QStringLiteral("admin"));
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(o.message, QStringLiteral("审核成功"));
    }
    // The un-audit counterpart, with its own expected success message.
    void unaudit(BillKind kind, const QString& code)
    {
        const StockPosting::Outcome o = StockPosting(con()).unaudit(kind, code, QStringLiteral("admin"));
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(o.message, QStringLiteral("去审核成功"));
    }
    // "qty|price" of a stock row ("-" for a missing row, price "null" when empty).
    QString stock(const QString& ck, const QString& code)
    {
        const auto r = con().queryOne(
            QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?"), {ck, code});
        if (!r)
            return QStringLiteral("-");
        // Decimals print with four places here, so a quantity of 10 reads "10.0000".
        return r->decimal("SPQTY").toString() + "|" +
               (r->isNull("SPPRICE") ? QStringLiteral("null") : r->decimal("SPPRICE").toString());
    }

    // The product columns that posting copies into a stock row: "name|model|unit|barcode|brand|colour".
    QString described(const QString& ck, const QString& code)
    {
        const auto r = con().queryOne(QStringLiteral("SELECT SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR "
                                                     "FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?"),
                                      {ck, code});
        if (!r)
            return QStringLiteral("-");
        QStringList parts;
        // Each column is trimmed before joining, so padding in the stored text does not affect the
        // comparison.
        for (const char* c : {"SPNAME", "SPKG", "SPDW", "SPSN", "SPPINPAI", "SPCOLOR"})
            parts << r->text(QString::fromLatin1(c)).trimmed();
        return parts.join('|');
    }
    // Fills every descriptive column with its label plus tag, so a later read shows which bill
    // last wrote the row.
    static BillLine describedLine(const QString& code, const char* qty, const char* price, const QString& tag)
    {
        BillLine l = line(code, qty, price);
        l.spName = "名称" + tag;
        l.spKg = "规格" + tag;
        l.spDw = "单位" + tag;
        l.spSn = "条码" + tag;
        l.spPinpai = "品牌" + tag;
        l.spColor = "颜色" + tag;
        return l;
    }
    bool audited(BillKind kind, const QString& code)
    {
        // Dereferences the loaded bill directly, so it is only called for codes known to exist.
        return BillStore(con()).load(kind, code)->header.isSh;
    }

private Q_SLOTS:
    // A new temporary home and account set per test means no stock or bill survives from one test
    // to the next.
    void init()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
    }
    void cleanup()
    {
        // The session is released before the home it was opened in.
        session.reset();
        home.reset();
    }

    // Columns: reverse selects reverseReceipt over receipt; q0|p0 is the stock before; dq, u and m
    // are the line's quantity, unit cost and amount; q1|p1 is the expected stock after.
    void costRules_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QString>("q0");
        QTest::addColumn<QString>("p0");
        QTest::addColumn<QString>("dq");
        QTest::addColumn<QString>("u");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("q1");
        QTest::addColumn<QString>("p1");
        // Empty stock, 10 at 12 for 120: the new cost is the unit cost 12.
        QTest::newRow("onto nothing takes the unit cost") << false << "0"
                                                          << "0"
                                                          << "10"
                                                          << "12"
                                                          << "120"
                                                          << "10"
                                                          << "12";
        // With quantity 0 the old cost 7 and the amount 999 are both ignored; the result is the
        // unit cost 12, not 999/10.
        QTest::newRow("onto zero ignores the amount") << false << "0"
                                                      << "7"
                                                      << "10"
                                                      << "12"
                                                      << "999"
                                                      << "10"
                                                      << "12";
        // (10 × 12 + 50) / 15 = 170 / 15 = 11.3333 after rounding to four places.
        QTest::newRow("average 170/15") << false << "10"
                                        << "12"
                                        << "5"
                                        << "10"
                                        << "50"
                                        << "15"
                                        << "11.3333";
        // Undoing the row above: (15 × 11.3333 − 50) / 10 = 119.9995 / 10 = 11.99995, which rounds
        // half to even up to 12.
        QTest::newRow("reverse 11.99995 to even") << true << "15"
                                                  << "11.3333"
                                                  << "5"
                                                  << "10"
                                                  << "50"
                                                  << "10"
                                                  << "12";
        // (0.0003 − 0.0002) / 2 = 0.00005: half to even gives 0, half away from zero would give 0.0001
        QTest::newRow("reverse tie 0.00005 to even") << true << "3"
                                                     << "0.0001"
                                                     << "1"
                                                     << "0"
                                                     << "0.0002"
                                                     << "2"
                                                     << "0";
        // (−5 × 0 + 120) / 5 = 24: a negative quantity still averages, with its cost taken as 0.
        QTest::newRow("negative stock averages with p0 0") << false << "-5"
                                                           << "0"
                                                           << "10"
                                                           << "12"
                                                           << "120"
                                                           << "5"
                                                           << "24";
        // −10 + 10 lands on 0, and the old cost 7 is kept rather than divided by zero.
        QTest::newRow("to exactly zero keeps cost") << false << "-10"
                                                    << "7"
                                                    << "10"
                                                    << "3"
                                                    << "30"
                                                    << "0"
                                                    << "7";
        // 5 − 5 = 0 on reverse: the cost 12 stays as it was.
        QTest::newRow("reverse to zero keeps cost") << true << "5"
                                                    << "12"
                                                    << "5"
                                                    << "12"
                                                    << "60"
                                                    << "0"
                                                    << "12";
        // Reversing from 0 gives −5, which takes the unit cost 12 instead of the old cost 9.
        QTest::newRow("reverse from zero takes unit cost") << true << "0"
                                                           << "9"
                                                           << "5"
                                                           << "12"
                                                           << "60"
                                                           << "-5"
                                                           << "12";
        // (1 × 0.0001 + 0) / 2 = 0.00005, a tie that rounds to the even 0.0000.
        QTest::newRow("half even down") << false << "1"
                                        << "0.0001"
                                        << "1"
                                        << "0"
                                        << "0"
                                        << "2"
                                        << "0";
        // (1 × 0.0003 + 0) / 2 = 0.00015, a tie that rounds to the even 0.0002.
        QTest::newRow("half even up") << false << "1"
                                      << "0.0003"
                                      << "1"
                                      << "0"
                                      << "0"
                                      << "2"
                                      << "0.0002";
        // 3 × 0.3333 = 0.9999 is kept at full precision; adding 0.0001 gives 1.0000, and 1.0000 /
        // 3 = 0.3333, with the quantity unchanged since dq is 0.
        QTest::newRow("no rounding of p0*q0") << false << "3"
                                              << "0.3333"
                                              << "0"
                                              << "0"
                                              << "0.0001"
                                              << "3"
                                              << "0.3333";
    }
    void costRules()
    {
        QFETCH(bool, reverse);
        QFETCH(QString, q0);
        QFETCH(QString, p0);
        QFETCH(QString, dq);
        QFETCH(QString, u);
        QFETCH(QString, m);
        QFETCH(QString, q1);
        QFETCH(QString, p1);
        // Works only on the in-memory Stock values; no database row is read or written here.
        const StockPosting::Stock before{Decimal::parse(q0), Decimal::parse(p0)};
        const StockPosting::Stock after =
            reverse ? StockPosting::reverseReceipt(before, Decimal::parse(dq), Decimal::parse(u),
                                                   Decimal::parse(m))
                    : StockPosting::receipt(before, Decimal::parse(dq), Decimal::parse(u), Decimal::parse(m));
        QCOMPARE(after.qty, Decimal::parse(q1));
        QCOMPARE(after.price, Decimal::parse(p1));
    }

    // Through the database, two receipts average and the un-audit of the second restores the exact
    // earlier cost.
    void receiptsAverageAndReverse()
    {
        const QString first = save(BillKind::StockIn, "总仓", {line("P1", "10", "12", "120")});
        audit(BillKind::StockIn, first);
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("10.0000|12.0000"));
        const QString second = save(BillKind::StockIn, "总仓", {line("P1", "5", "10", "50")});
        audit(BillKind::StockIn, second);
        // 170 / 15, the same numbers as the "average 170/15" cost row.
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("15.0000|11.3333"));
        unaudit(BillKind::StockIn, second);
        // The reverse gives 11.99995, which rounds to 12, so the un-audit returns to
        // 10.0000|12.0000.
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("10.0000|12.0000"));
        // After the un-audit ISSH is false, but SHMAN still holds the user of the earlier audit.
        const auto head = con().queryOne("SELECT ISSH, SHMAN FROM BUSBILL WHERE BILLCODE=?", {second});
        QCOMPARE(head->boolean("ISSH"), false);
        QCOMPARE(head->text("SHMAN"), QStringLiteral("admin"));
    }

    void issueFromNothingThenReceipt()
    {
        // An issue with no stock row creates one with a negative quantity and an empty cost.
        const QString out = save(BillKind::StockOut, "总仓", {line("P1", "5", "20")});
        audit(BillKind::StockOut, out);
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("-5.0000|null"));
        const QString in = save(BillKind::StockIn, "总仓", {line("P1", "10", "12", "120")});
        audit(BillKind::StockIn, in);
        // The empty cost counts as 0: (−5 × 0 + 120) / 5 = 24.
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("5.0000|24.0000"));
        // an issue never touches the cost
        const QString out2 = save(BillKind::StockOut, "总仓", {line("P1", "2", "99")});
        audit(BillKind::StockOut, out2);
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("3.0000|24.0000"));
    }

    void repeatedProductInsertsThenUpdates()
    {
        // Two lines of one product in one bill: the first inserts the row and the second must
        // update it, not insert a duplicate.
        const QString in =
            save(BillKind::StockIn, "总仓", {line("P1", "2", "10", "20"), line("P1", "3", "20", "60")});
        audit(BillKind::StockIn, in);
        // 2 at 10 on an empty row, then (20 + 60) / 5 = 16.
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("5.0000|16.0000"));
        unaudit(BillKind::StockIn, in);
        // reverse in line order from 5|16: 5-2 → (80-20)/3 = 20, then 3-3 → 0 keeps 20
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("0.0000|20.0000"));
    }

    // A stock count posts its line quantity, the difference counted − system, not the counted
    // total.
    void stockCountPostsTheDifference()
    {
        audit(BillKind::StockIn, save(BillKind::StockIn, "总仓", {line("P1", "8", "10")}));
        // Quantity −3 is the counted 5 minus the system 8.
        BillLine l = line("P1", "-3");
        l.sysQty = d("8");
        l.countedQty = d("5");
        const QString count = save(BillKind::StockCount, "总仓", {l});
        // A receipt audited between saving and auditing the count raises the stock from 8 to 20.
        audit(BillKind::StockIn, save(BillKind::StockIn, "总仓", {line("P1", "12", "10")}));
        audit(BillKind::StockCount, count);
        // 20 − 3 = 17; with 5 posted instead, the stock would be 5. A count leaves the cost at 10.
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("17.0000|10.0000"));
        unaudit(BillKind::StockCount, count);
        // The un-audit adds the 3 back, giving 20.
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("20.0000|10.0000"));
    }

    // A transfer issues from the sending warehouse and receives into the other, each side with its
    // own cost rules.
    void transfersMoveBothWarehouses()
    {
        audit(BillKind::StockIn, save(BillKind::StockIn, "A仓", {line("P1", "8", "10")}));
        const QString t = save(BillKind::Transfer, "A仓", {line("P1", "5", "12", "60")}, "B仓");
        audit(BillKind::Transfer, t);
        // The sending side keeps its cost 10; the receiving side takes the unit cost 60 / 5 = 12
        // as it starts empty.
        QCOMPARE(stock("A仓", "P1"), QStringLiteral("3.0000|10.0000"));
        QCOMPARE(stock("B仓", "P1"), QStringLiteral("5.0000|12.0000"));
        // onto B holding 5 at 12: (60 + 60) / 10
        const QString t2 = save(BillKind::Transfer, "A仓", {line("P1", "5", "12", "60")}, "B仓");
        audit(BillKind::Transfer, t2);
        QCOMPARE(stock("B仓", "P1"), QStringLiteral("10.0000|12.0000"));
        // A goes below zero to −2 without being refused, and its cost stays 10.
        QCOMPARE(stock("A仓", "P1"), QStringLiteral("-2.0000|10.0000"));
        unaudit(BillKind::Transfer, t2);
        QCOMPARE(stock("A仓", "P1"), QStringLiteral("3.0000|10.0000"));
        QCOMPARE(stock("B仓", "P1"), QStringLiteral("5.0000|12.0000"));
        // the sending row is inserted again when it was removed meanwhile
        con().exec("DELETE FROM STOCKINFO WHERE CKNAME=?", {QStringLiteral("A仓")});
        unaudit(BillKind::Transfer, t);
        // The re-inserted row gets back the 5 it had issued and an empty cost; B reverses 5 − 5 =
        // 0 and keeps 12.
        QCOMPARE(stock("A仓", "P1"), QStringLiteral("5.0000|null"));
        QCOMPARE(stock("B仓", "P1"), QStringLiteral("0.0000|12.0000"));
    }

    // A stock row whose quantity is empty (from the SQL console, a restore or foreign data) counts as 0
    // and is posted onto like any other; an empty cost stays the "no cost yet" of a receipt.
    void emptyStockQuantityCountsAsZero_data()
    {
        // kind is stored as int and cast back to BillKind in the test; afterA and afterB are the
        // stock strings expected after the audit.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("afterA");
        QTest::addColumn<QString>("afterB");
        // The NULL quantity counts as 0, so a receipt of 4 at 3 takes the unit cost 3 over the
        // stored 7; "-" means no B row is made.
        QTest::newRow("stock-in") << int(BillKind::StockIn) << "4.0000|3.0000"
                                  << "-";
        QTest::newRow("stock-out") << int(BillKind::StockOut) << "-4.0000|7.0000"
                                   << "-";
        // A count posts its line quantity 4 onto 0 and keeps the cost 7.
        QTest::newRow("stock count") << int(BillKind::StockCount) << "4.0000|7.0000"
                                     << "-";
        QTest::newRow("transfer") << int(BillKind::Transfer) << "-4.0000|7.0000"
                                  << "4.0000|3.0000";
    }
    void emptyStockQuantityCountsAsZero()
    {
        QFETCH(int, kind);
        QFETCH(QString, afterA);
        QFETCH(QString, afterB);
        // Inserts the stock row with an explicit NULL quantity and a cost of 7 before any bill is
        // posted.
        con().exec("INSERT INTO STOCKINFO(CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES(?, ?, ?, NULL, ?)",
                   {QStringLiteral("A仓"), QStringLiteral("P1"), QStringLiteral("商品P1"), d("7")});
        const BillKind k = BillKind(kind);
        // B仓 matters only for the transfer row; the other kinds ignore it in save.
        const QString code = save(k, "A仓", {line("P1", "4", "3", "12")}, "B仓");
        audit(k, code);
        QCOMPARE(stock("A仓", "P1"), afterA);
        QCOMPARE(stock("B仓", "P1"), afterB);
        unaudit(k, code);
        // Only the quantity is checked after the un-audit, since the cost depends on the kind.
        QCOMPARE(stock("A仓", "P1").section('|', 0, 0), QStringLiteral("0.0000"));
    }

    // due and paid go into YSMONEY and GETEDMONEY; an empty string stands for NULL.
    void settledFlag_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("settled");
        QTest::newRow("equal") << "100"
                               << "100" << true;
        QTest::newRow("part paid") << "100"
                                   << "99.9999" << false;
        // Both NULL counts as settled, while a NULL on only one side does not.
        QTest::newRow("both empty") << ""
                                    << "" << true;
        QTest::newRow("one empty") << "100"
                                   << "" << false;
    }
    void settledFlag()
    {
        QFETCH(QString, due);
        QFETCH(QString, paid);
        QFETCH(bool, settled);
        const QString code = save(BillKind::StockOut, "总仓", {line("P1", "1", "100")});
        // The amounts are written straight into the header after saving, so the audit reads them
        // from the table.
        con().exec("UPDATE BUSBILL SET YSMONEY=?, GETEDMONEY=? WHERE BILLCODE=?",
                   {due.isEmpty() ? Value() : Value(Decimal::parse(due)),
                    paid.isEmpty() ? Value() : Value(Decimal::parse(paid)), code});
        audit(BillKind::StockOut, code);
        // ISOVER is checked right after the audit, which sets it from the two amounts.
        QCOMPARE(con().queryOne("SELECT ISOVER FROM BUSBILL WHERE BILLCODE=?", {code})->boolean("ISOVER"),
                 settled);
    }

    // Refused operations return a status and message or throw, and leave stock and bill as they
    // were.
    void refusals()
    {
        const QString code = save(BillKind::StockIn, "总仓", {line("P1", "1", "1")});
        StockPosting posting(con());
        // Un-auditing a bill never audited is refused with the already-unaudited message.
        QCOMPARE(posting.unaudit(BillKind::StockIn, code, "admin").message,
                 QStringLiteral("单据已经处于去审核状态，不需执行此操作。"));
        audit(BillKind::StockIn, code);
        // A second audit reports AlreadyInState, and the check below shows the stock was not
        // posted twice.
        const StockPosting::Outcome again = posting.audit(BillKind::StockIn, code, "admin");
        QCOMPARE(again.status, StockPosting::Status::AlreadyInState);
        QCOMPARE(again.message, QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("1.0000|1.0000"));
        // audited bills are neither edited nor deleted
        Bill b = *BillStore(con()).load(BillKind::StockIn, code);
        try {
            BillStore(con()).saveEdit(b, "admin");
            QFAIL("edit of an audited bill was accepted");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("单据已审核不能修改，请点击去审后再修改。"));
        }
        try {
            BillStore(con()).remove(BillKind::StockIn, code);
            QFAIL("delete of an audited bill was accepted");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
        }
        // a bill whose lines are gone cannot be posted
        unaudit(BillKind::StockIn, code);
        // Deleting the line rows of the saved bill means the next audit finds a header without
        // lines.
        con().exec("DELETE FROM BUSBILL_2 WHERE BILLCODE=?", {code});
        QCOMPARE(posting.audit(BillKind::StockIn, code, "admin").message,
                 QStringLiteral("没有单据明细信息，审核失败。"));
        // A code with no bill row gives the NoBill status.
        QCOMPARE(posting.audit(BillKind::StockIn, "RK.nothing", "admin").status,
                 StockPosting::Status::NoBill);
    }

    // saveNew writes the header and lines as one unit: if a line write fails, no header row stays
    // either.
    void failedLineWriteLeavesNothing()
    {
        Bill b;
        b.header.kind = BillKind::StockIn;
        b.header.warehouse = "总仓";
        BillLine l = line("P1", "1", "1");
        l.spCode = QString(2000, QLatin1Char('x')); // wider than the column
        // The valid line comes first, so one line row is written before the failing one.
        b.lines = {line("P0", "1", "1"), l};
        QVERIFY_THROWS_EXCEPTION(Error, BillStore(con()).saveNew(b, "admin"));
        // Both tables are empty afterwards, so the header and the first line were rolled back.
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM BUSBILL")->at(0).toInteger(), 0);
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM BUSBILL_2")->at(0).toInteger(), 0);
    }

    // A bill of more products than one stock read asks for at a time, half of them (spread over both
    // reads) already in stock.
    void manyProducts_data()
    {
        // Each expected string is "old,new": index 0 is for products already in stock, index 1 for
        // products new to it.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("audited");   // an old product, a new one
        QTest::addColumn<QString>("unaudited"); // the same two after the un-audit
        // Stock-in: old (50 + 16) / 12 = 5.5 and new 2 at 8; the un-audit gives old (66 − 16) / 10
        // = 5 and new 0 keeping 8.
        QTest::newRow("stock-in") << int(BillKind::StockIn) << "12.0000|5.5000,2.0000|8.0000"
                                  << "10.0000|5.0000,0.0000|8.0000";
        // Stock-out: old 10 − 2 = 8 at 5 and new −2 with no cost; the un-audit gives 10 and 0,
        // costs untouched.
        QTest::newRow("stock-out") << int(BillKind::StockOut) << "8.0000|5.0000,-2.0000|null"
                                   << "10.0000|5.0000,0.0000|null";
    }
    void manyProducts()
    {
        QFETCH(int, kind);
        QFETCH(QString, audited);
        QFETCH(QString, unaudited);
        const BillKind k = BillKind(kind);
        QStringList codes;
        // Codes M001 to M070, zero-padded to three digits.
        for (int i = 1; i <= 70; ++i)
            codes << QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
        QList<BillLine> old;
        // The even indices, M001, M003 and so on, get 10 at 5, so 35 rows exist before the bill.
        for (int i = 0; i < codes.size(); i += 2)
            old << line(codes.at(i), "10", "5", "50");
        audit(BillKind::StockIn, save(BillKind::StockIn, "总仓", old));
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM STOCKINFO")->at(0).toInteger(), 35);

        QList<BillLine> lines;
        for (const QString& c : codes)
            lines << line(c, "2", "8", "16");
        const QString bill = save(k, "总仓", lines);
        // Compares all 70 codes in one QCOMPARE; even indices expect the old pair and odd ones the
        // new pair.
        auto expectAll = [&](const QString& pair) {
            const QStringList wanted = pair.split(',');
            QStringList got, expected;
            for (int i = 0; i < codes.size(); ++i) {
                got << codes.at(i) + "=" + stock("总仓", codes.at(i));
                expected << codes.at(i) + "=" + wanted.at(i % 2);
            }
            QCOMPARE(got, expected);
        };
        audit(k, bill);
        expectAll(audited);
        // Exactly 70 rows, so each new product was inserted once and each old one updated in
        // place.
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM STOCKINFO")->at(0).toInteger(), 70);
        unaudit(k, bill);
        expectAll(unaudited);
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM STOCKINFO")->at(0).toInteger(), 70);
    }

    // The descriptive product columns of a stock row come from the bill line, when the row is made and
    // each time a posting changes it, on both sides of a transfer.
    void stockRowsTakeTheProductColumns()
    {
        // A receipt creates the row with label "一".
        audit(BillKind::StockIn, save(BillKind::StockIn, "A仓", {describedLine("P1", "5", "2", "一")}));
        QCOMPARE(described("A仓", "P1"), QStringLiteral("名称一|规格一|单位一|条码一|品牌一|颜色一"));
        audit(BillKind::StockOut, save(BillKind::StockOut, "A仓", {describedLine("P1", "1", "2", "二")}));
        QCOMPARE(described("A仓", "P1"), QStringLiteral("名称二|规格二|单位二|条码二|品牌二|颜色二"));
        // The stock-out before this and this receipt each overwrite the columns with their own
        // labels.
        audit(BillKind::StockIn, save(BillKind::StockIn, "A仓", {describedLine("P1", "1", "2", "三")}));
        QCOMPARE(described("A仓", "P1"), QStringLiteral("名称三|规格三|单位三|条码三|品牌三|颜色三"));
        // Both sides of the transfer take the transfer line's columns.
        const QString t = save(BillKind::Transfer, "A仓", {describedLine("P1", "1", "2", "四")}, "B仓");
        audit(BillKind::Transfer, t);
        QCOMPARE(described("A仓", "P1"), QStringLiteral("名称四|规格四|单位四|条码四|品牌四|颜色四"));
        QCOMPARE(described("B仓", "P1"), QStringLiteral("名称四|规格四|单位四|条码四|品牌四|颜色四"));
        BillLine counted = describedLine("P1", "2", "0", "五");
        counted.sysQty = d("1");
        counted.countedQty = d("3");
        // A count on B overwrites only B's columns; A keeps the transfer's labels.
        audit(BillKind::StockCount, save(BillKind::StockCount, "B仓", {counted}));
        QCOMPARE(described("B仓", "P1"), QStringLiteral("名称五|规格五|单位五|条码五|品牌五|颜色五"));
        QCOMPARE(described("A仓", "P1"), QStringLiteral("名称四|规格四|单位四|条码四|品牌四|颜色四"));
        // A: 5 − 1 + 1 − 1 = 4 at cost 2; B: 1 received, then +2 counted (3 − 1) = 3, and a count
        // keeps the cost 2.
        QCOMPARE(stock("A仓", "P1"), QStringLiteral("4.0000|2.0000"));
        QCOMPARE(stock("B仓", "P1"), QStringLiteral("3.0000|2.0000"));
    }

    // Another client holds an uncommitted change of the stock row that an audit is about to read, and
    // commits it while the audit waits for the row. The audit then goes on from the committed values in
    // its first attempt, so even a posting allowed only one attempt succeeds and keeps the other client's
    // change.
    void auditWaitsForAHeldRow_data()
    {
        // maxAttempts is copied into the worker's StockPosting; with 1 the audit must succeed on
        // its first attempt.
        QTest::addColumn<int>("maxAttempts");
        QTest::newRow("eight attempts allowed") << 8;
        QTest::newRow("one attempt allowed") << 1;
    }
    void auditWaitsForAHeldRow()
    {
        QFETCH(int, maxAttempts);
        audit(BillKind::StockIn, save(BillKind::StockIn, "总仓", {line("P1", "10", "12", "120")}));
        const QString bill = save(BillKind::StockIn, "总仓", {line("P1", "5", "10", "50")});

        // A second attachment with the same parameters; its id is read so the watcher can leave
        // its statements out.
        Connection other(con().params());
        other.open();
        const qint64 otherId =
            other.queryOne("SELECT CURRENT_CONNECTION AS C FROM RDB$DATABASE")->integer("C");
        // The Transaction stays open and uncommitted, holding the changed stock row until commit
        // is called below.
        auto holding = std::make_unique<Transaction>(other);
        QCOMPARE(
            holding->exec("UPDATE STOCKINFO SET SPQTY=SPQTY+5 WHERE CKNAME=? AND SPCODE=?", {"总仓", "P1"}),
            qint64(1));

        StockPosting::Outcome outcome;
        QString threadError;
        // The audit runs on a worker thread with its own connection, so it can block on the held
        // row while this thread watches.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                Connection mine(con().params());
                mine.open();
                StockPosting posting(mine);
                // outcome and threadError are written by the worker and only trusted after the
                // worker has finished.
                posting.maxAttempts = maxAttempts;
                outcome = posting.audit(BillKind::StockIn, bill, "admin");
            } catch (const Error& e) {
                threadError = e.message();
            }
        }));
        worker->start();
        // The audit's locking read waits for the row that `holding` changed.
        Connection watcher(con().params());
        watcher.open();
        // True once exactly one statement from another attachment, not the holder and not the
        // watcher itself, matches the stock read's SQL text in the monitoring table in the state
        // the query selects.
        auto waiting = [&] {
            return watcher
                       .queryOne("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE=1 "
                                 "AND MON$ATTACHMENT_ID<>CURRENT_CONNECTION AND MON$ATTACHMENT_ID<>? "
                                 "AND MON$SQL_TEXT STARTING WITH 'SELECT SPQTY, SPPRICE FROM STOCKINFO'",
                                 {otherId})
                       ->at(0)
                       .toInteger() == 1;
        };
        // Polls for up to 20 seconds; a worker that already finished ends the wait early and fails
        // the check below.
        QTRY_VERIFY_WITH_TIMEOUT(waiting() || worker->isFinished(), 20000);
        QVERIFY2(!worker->isFinished(),
                 qPrintable("the audit did not wait: " + outcome.message + threadError));
        // Committing releases the row, so the waiting read goes on with the committed 15.
        holding->commit();
        // Waits up to 60 seconds for the audit to finish before reading its results.
        QVERIFY(worker->wait(60000));
        QCOMPARE(threadError, QString());
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        // One attempt shows the audit went on after the wait instead of failing and retrying.
        QCOMPARE(outcome.attempts, 1);
        // 15 at 12 held by the other client, then 5 at 10 received: (180 + 50) / 20
        QCOMPARE(stock("总仓", "P1"), QStringLiteral("20.0000|11.5000"));
        // The header is marked audited as well as the stock being posted.
        QVERIFY(audited(BillKind::StockIn, bill));
    }

    // Random audits and un-audits of random bills: the stock always equals the sum of what the audited
    // bills move, and un-auditing everything brings every quantity back to zero.
    void randomSequencesKeepStockConsistent()
    {
        // A fixed seed makes the bill mix and the step order the same on every run.
        QRandomGenerator rng(20261212);
        // One product code contains a single quote, so such a code is posted like the plain ones.
        const QStringList products{"P1", "P2", "P3", "P'4"};
        const QStringList warehouses{"A仓", "B仓"};
        // Tracks whether the test has audited each saved bill, so expected and the next step agree
        // with the database.
        struct Saved
        {
            BillKind kind;
            QString code;
            bool audited = false;
        };
        QList<Saved> bills;
        for (int i = 0; i < 24; ++i) {
            // The kind comes from a random number in [0, 4) cast to BillKind.
            const BillKind kind = BillKind(rng.bounded(4));
            QList<BillLine> lines;
            const int n = 1 + rng.bounded(4);
            for (int j = 0; j < n; ++j) {
                BillLine l = line(products.at(rng.bounded(products.size())), "1");
                // Raw quantities from 1 to 200000; only stock count lines may be negative, picked
                // by a second coin flip.
                l.qty = Decimal::fromRaw((1 + rng.bounded(200000)) *
                                         (kind == BillKind::StockCount && rng.bounded(2) ? -1 : 1));
                l.price = Decimal::fromRaw(rng.bounded(500000));
                l.discPrice = l.price;
                l.amount = l.qty.mul(l.price, Decimal::Rounding::HalfEven);
                lines.append(l);
            }
            // w picks the bill's warehouse and 1 − w the other one, which only a transfer uses as
            // its receiving side.
            const int w = rng.bounded(2);
            bills.append({kind, save(kind, warehouses.at(w), lines, warehouses.at(1 - w))});
        }
        // Expected stock: the signed quantities of the audited bills, per warehouse and product.
        auto expected = [&]() {
            // Sums each audited bill's reloaded lines with the sign its kind moves stock by.
            QMap<QString, Decimal> sums;
            for (const Saved& s : bills) {
                if (!s.audited)
                    continue;
                const Bill b = *BillStore(con()).load(s.kind, s.code);
                for (const BillLine& l : b.lines) {
                    switch (s.kind) {
                    case BillKind::StockIn:
                    case BillKind::StockCount:
                        sums[b.header.warehouse + "/" + l.spCode] += l.qty;
                        break;
                    case BillKind::StockOut:
                        sums[b.header.warehouse + "/" + l.spCode] -= l.qty;
                        break;
                    // A transfer adds to the receiving warehouse and subtracts from the sending
                    // one.
                    case BillKind::Transfer:
                        sums[b.header.inWarehouse + "/" + l.spCode] += l.qty;
                        sums[b.header.outWarehouse + "/" + l.spCode] -= l.qty;
                        break;
                    }
                }
            }
            return sums;
        };
        // Rows with quantity 0 are skipped, since un-audits leave them behind instead of deleting
        // them.
        auto actual = [&]() {
            QMap<QString, Decimal> sums;
            for (const Row& r : con().query("SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"))
                if (!r.decimal("SPQTY").isZero())
                    sums[r.text("CKNAME") + "/" + r.text("SPCODE")] = r.decimal("SPQTY");
            return sums;
        };
        // Drops zero sums so the expected map lines up with actual, which has no zero rows.
        auto nonZero = [](QMap<QString, Decimal> m) {
            for (auto it = m.begin(); it != m.end();)
                it = it.value().isZero() ? m.erase(it) : std::next(it);
            return m;
        };
        // Sixty steps, each toggling one random bill and comparing all stock after the change.
        for (int step = 0; step < 60; ++step) {
            Saved& s = bills[rng.bounded(bills.size())];
            if (s.audited)
                unaudit(s.kind, s.code);
            else
                audit(s.kind, s.code);
            s.audited = !s.audited;
            // Only quantities are checked; costs are not part of this comparison.
            QCOMPARE(actual(), nonZero(expected()));
        }
        // Un-auditing every bill still audited must bring every quantity to zero, leaving actual
        // empty.
        for (Saved& s : bills)
            if (s.audited) {
                unaudit(s.kind, s.code);
                s.audited = false;
            }
        QVERIFY(actual().isEmpty());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestStockPosting)
#include "tst_stockposting.moc"

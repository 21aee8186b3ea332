#include "TestSupport.h"
#include "services/bills/BillJson.h"
#include "services/bills/BillStore.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"
#include "services/reports/StockViewReport.h"
#include "services/stock/StockPosting.h"

#include <QJsonArray>
#include <QTest>

using namespace qv;

// Many clients issuing below zero and receiving back drive the moving average cost of a stock record far
// from any price: each receipt onto negative stock multiplies it. Once it no longer fits the cost column,
// the average gives way to the line's unit cost, so that the record keeps taking postings.
class TestLoadCostRange : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    std::unique_ptr<db::Connection> con;

    static Decimal d(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

private Q_SLOTS:
    void initTestCase()
    {
        db::ConnectionParams p;
        p.database = qvtest::createAccountSet(home);
        con = std::make_unique<db::Connection>(p);
        con->open();
        con->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, CLASSID) VALUES ('P1', '商品', TRUE, 1)");
    }

    void averageBeyondRangeTakesLineCost_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QString>("q0");
        QTest::addColumn<QString>("p0");
        QTest::addColumn<QString>("dq");
        QTest::addColumn<QString>("u");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("q1");
        QTest::addColumn<QString>("p1");
        // In range: the average as the rule gives it, however far from any price.
        QTest::newRow("receipt onto negative stock") << false << "-19" << "100" << "20" << "5" << "100" << "1" << "-1800";
        QTest::newRow("receipt, large but in range") << false << "-1000" << "900000000" << "1001" << "5" << "5005" << "1" << "-899999994995";
        // Beyond the column: the line's unit cost.
        QTest::newRow("receipt beyond range") << false << "-1000" << "1000000000000" << "1001" << "5" << "5005" << "1" << "5";
        QTest::newRow("reverse receipt beyond range") << true << "1000" << "1000000000000" << "999" << "7" << "6993" << "1" << "7";
    }
    void averageBeyondRangeTakesLineCost()
    {
        QFETCH(bool, reverse);
        QFETCH(QString, q0);
        QFETCH(QString, p0);
        QFETCH(QString, dq);
        QFETCH(QString, u);
        QFETCH(QString, m);
        QFETCH(QString, q1);
        QFETCH(QString, p1);
        const StockPosting::Stock before{Decimal::parse(q0), Decimal::parse(p0)};
        const StockPosting::Stock after =
            reverse ? StockPosting::reverseReceipt(before, Decimal::parse(dq), Decimal::parse(u), Decimal::parse(m))
                    : StockPosting::receipt(before, Decimal::parse(dq), Decimal::parse(u), Decimal::parse(m));
        QCOMPARE(after.qty.toString(), Decimal::parse(q1).toString());
        QCOMPARE(after.price.toString(), Decimal::parse(p1).toString());
    }

    // The stock view shows such a record's value empty instead of failing as a whole.
    void stockValueBeyondRangeIsEmpty()
    {
        QCOMPARE(StockViewReport::stockValue(d("3"), d("2.5")).value().toString(), QStringLiteral("7.5000"));
        QVERIFY(!StockViewReport::stockValue(d("100000"), d("1000000000000")).has_value());
    }

    // End to end: a record whose cost went that far still takes the audit of a stock-in and its un-audit.
    void recordBeyondRangeStillPosts()
    {
        con->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES ('总仓', 'P1', '商品', ?, ?)",
                  {d("-1000"), d("1000000000000")});
        const QJsonObject json{{"warehouse", "总仓"},
                               {"lines", QJsonArray{QJsonObject{{"code", "P1"}, {"qty", 1001}, {"price", 5}}}}};
        const QString code = BillStore(*con).saveNew(BillJson::fromJson(BillKind::StockIn, json, *con), "admin");
        StockPosting posting(*con);
        const auto audited = posting.audit(BillKind::StockIn, code, "admin");
        QVERIFY2(audited.ok(), qPrintable(audited.message));
        auto row = con->queryOne("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME='总仓' AND SPCODE='P1'");
        QCOMPARE(row->decimal("SPQTY"), d("1"));
        QCOMPARE(row->decimal("SPPRICE"), d("5"));
        const auto back = posting.unaudit(BillKind::StockIn, code, "admin");
        QVERIFY2(back.ok(), qPrintable(back.message));
        row = con->queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME='总仓' AND SPCODE='P1'");
        QCOMPARE(row->decimal("SPQTY"), d("-1000"));
    }

    // The stock view's footer sums the values as the rows show them, rounded half to even, also where a
    // product of quantity and cost is beyond what the engine computes exactly, and leaves out a value
    // beyond any amount as the row does.
    void stockFooterOfValuesBeyondRange_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("totalQty");
        QTest::addColumn<QString>("totalValue");
        // Beside each: P1 3 × 2.5 = 7.5.
        QTest::newRow("a half rounded to even") << "分仓甲" << "2.5" << "1.0001" << "5.5000" << "10.0002";
        QTest::newRow("a half rounded up to even") << "分仓乙" << "1.5" << "1.0001" << "4.5000" << "9.0002";
        QTest::newRow("negative") << "分仓丙" << "-2.5" << "1.0003" << "0.5000" << "4.9992";
        QTest::newRow("beyond the engine's range") << "分仓丁" << "1000" << "1000000000" << "1003.0000"
                                                   << "1000000000007.5000";
        QTest::newRow("beyond any amount") << "分仓戊" << "100000" << "1000000000000" << "100003.0000" << "7.5000";
    }
    void stockFooterOfValuesBeyondRange()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, totalQty);
        QFETCH(QString, totalValue);
        con->exec("UPDATE OR INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, CLASSID) VALUES ('P2', '商品二', TRUE, 1) "
                  "MATCHING (SPCODE)");
        con->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (?, 'P1', '商品', ?, ?)",
                  {warehouse, d("3"), d("2.5")});
        con->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (?, 'P2', '商品二', ?, ?)",
                  {warehouse, Decimal::parse(qty), Decimal::parse(price)});
        ReportFilter filter;
        filter.set(ReportField::Warehouse, warehouse);
        const ReportRunner runner(*con, *ReportCatalogue::find(QStringLiteral("stock")), filter);
        const ReportTotals totals = runner.totals();
        QCOMPARE(totals.sum(QStringLiteral("SPQTY")).value().toString(), totalQty);
        QCOMPARE(totals.sum(QStringLiteral("SPMONEY")).value().toString(), totalValue);
        // The rows say the same.
        const ReportTotals rows = ReportRunner::sumRows(runner.columns(), runner.all());
        QCOMPARE(rows.sum(QStringLiteral("SPMONEY")).value().toString(), totalValue);
    }
};

QTEST_GUILESS_MAIN(TestLoadCostRange)
#include "tst_load_costrange.moc"

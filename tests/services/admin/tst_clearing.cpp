/*
 * Runs DataClearing and SqlConsole against a session holding one warehouse and three audited
 * bills: a stock-in of 10 P1, a stock-in of 4 P2 and a stock-out of 3 P1. The statuses that clear
 * returns are indexed by each table's position in DataClearing::tables(), not by the order of the
 * names passed in. The cases check which tables empty and how STOCKINFO follows the bills that
 * remain. They also check that one failing table does not stop the rest, and that the console
 * trims its text, refuses bad input and keeps to the mmSQL right.
 */
#include "BillFixture.h"
#include "SessionFixture.h"

#include "services/admin/DataClearing.h"
#include "services/admin/SqlConsole.h"
#include "services/basedata/WarehouseStore.h"

#include <QTest>

using namespace qv;
using S = DataClearing::Status;

Q_DECLARE_METATYPE(QList<DataClearing::Status>)

// Clearing of tables and the SQL console: both change the account set in bulk.
class TestClearing : public QObject, qvtest::SessionFixture
{
    Q_OBJECT

    QString in1, in2, out1;

    qint64 count(const char* table) { return qvtest::countOf(con(), QString::fromLatin1(table)); }
    Decimal stock(const char* code)
    {
        return con()
            .queryOne("SELECT SPQTY FROM STOCKINFO WHERE SPCODE=?", {QString::fromLatin1(code)})
            ->decimal("SPQTY");
    }

private Q_SLOTS:
    void init()
    {
        openSession();
        actAs(QStringLiteral("admin"));
        Warehouse w;
        w.name = QStringLiteral("总仓");
        w.keeper = QStringLiteral("张三");
        WarehouseStore(con()).add(w, QStringLiteral("admin"));
        // After init the stock is P1 10 - 3 = 7 and P2 4; the cases below check against these
        // numbers.
        in1 = qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"), QStringLiteral("P1"), 10);
        in2 = qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"), QStringLiteral("P2"), 4);
        out1 =
            qvtest::auditedBill(con(), BillKind::StockOut, QStringLiteral("总仓"), QStringLiteral("P1"), 3);
    }
    void cleanup() { closeSession(); }

    void tableList()
    {
        const auto& t = DataClearing::tables();
        // Positions used below: 0 ZLTYPE, 1 ZLCKINFO, 8 BUSBILL, 9 BUSBILL_2, 14 STOCKINFO.
        QCOMPARE(t.size(), 15);
        QCOMPARE(t.first().name, QStringLiteral("ZLTYPE"));
        QCOMPARE(t.at(8).description, QStringLiteral("清空业务单据主表"));
        QCOMPARE(t.last().name, QStringLiteral("STOCKINFO"));
    }

    void businessDataKeepsBaseData()
    {
        const QList<S> st =
            DataClearing(con()).clear(DataClearing::businessTables(), QStringLiteral("admin"));
        // Positions 0 to 7 are left untouched; positions 8 to 14 are cleared.
        for (int i = 0; i < 15; ++i)
            QCOMPARE(st.at(i), i < 8 ? S::None : S::Cleared);
        QCOMPARE(count("BUSBILL") + count("BUSBILL_2") + count("STOCKINFO"), qint64(0));
        // The warehouse added in init survives.
        QCOMPARE(count("ZLCKINFO"), qint64(1));
        // The clearing leaves a log row in TABLE_EX2.
        QVERIFY(con().queryOne("SELECT * FROM TABLE_EX2 WHERE FIELD04='执行了数据初始化清除操作'"));
    }

    // A header ticked alone takes its lines along, and the stock follows the bills that remain.
    void billHeaderTakesLinesAndStockFollows()
    {
        // The name is given in lower case, yet it matches BUSBILL at position 8.
        const QList<S> st = DataClearing(con()).clear({QStringLiteral("busbill")}, QStringLiteral("admin"));
        QCOMPARE(st.at(8), S::Cleared);
        QCOMPARE(st.at(9), S::Cleared);
        QCOMPARE(st.at(14), S::None);
        QCOMPARE(count("BUSBILL_2"), qint64(0));
        // The two STOCKINFO rows stay; with no bills left, both quantities come out as zero.
        QCOMPARE(count("STOCKINFO"), qint64(2));
        QCOMPARE(stock("P1"), Decimal());
        QCOMPARE(stock("P2"), Decimal());
    }

    // Clearing only transfers leaves the stock-in and stock-out movements in the stock.
    void otherKindKeepsStock()
    {
        DataClearing(con()).clear({QStringLiteral("DBBILL_2")}, QStringLiteral("admin"));
        // 10 in minus 3 out.
        QCOMPARE(stock("P1"), Decimal::fromInt(7));
        QCOMPARE(stock("P2"), Decimal::fromInt(4));
    }

    void stockAloneIsRefused()
    {
        const QList<S> st = DataClearing(con()).clear({QStringLiteral("STOCKINFO")}, QStringLiteral("admin"));
        // Clearing STOCKINFO without its bills is refused, and its two rows remain.
        QCOMPARE(st.at(14), S::Failed);
        QCOMPARE(count("STOCKINFO"), qint64(2));
    }

    // A table whose DELETE fails is marked failed; the others are still cleared.
    void failureOfOneTableStopsNothing()
    {
        // The trigger raises E_KEEP on every delete from ZLCKINFO, so that table's DELETE fails.
        con().exec("CREATE EXCEPTION E_KEEP 'keep'");
        con().exec("CREATE TRIGGER T_KEEP FOR ZLCKINFO BEFORE DELETE AS BEGIN EXCEPTION E_KEEP; END");
        const QList<S> st = DataClearing(con()).clear({QStringLiteral("ZLCKINFO"), QStringLiteral("ZLTYPE")},
                                                      QStringLiteral("admin"));
        // Position 0 is ZLTYPE, although it was named second.
        QCOMPARE(st.at(0), S::Cleared);
        QCOMPARE(st.at(1), S::Failed);
        QCOMPARE(count("ZLCKINFO"), qint64(1));
        QCOMPARE(count("ZLTYPE"), qint64(0));
    }

    void consoleQueryAndUpdate()
    {
        ModuleRights rights;
        rights.load(con(), QStringLiteral("admin"));
        SqlConsole console(con(), rights);
        const db::Rows rows =
            console.query(QStringLiteral("  SELECT SPCODE, SPQTY FROM STOCKINFO ORDER BY SPCODE \n"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).text("SPCODE"), QStringLiteral("P1"));
        // Blank lines, lines of only spaces and the trailing CR LF drop out; the leading space of
        // the SET line stays.
        QCOMPARE(SqlConsole::updateText(QStringLiteral("UPDATE STOCKINFO\n\n   \n SET SPQTY = 1\r\n")),
                 QStringLiteral("UPDATE STOCKINFO\n SET SPQTY = 1"));
        // The result is the count of changed rows: both STOCKINFO rows.
        QCOMPARE(console.update(QStringLiteral("UPDATE STOCKINFO\n\n SET SPQTY = 1")), qint64(2));
        QCOMPARE(stock("P2"), Decimal::fromInt(1));
        QVERIFY_THROWS_EXCEPTION(Error, console.update(QStringLiteral("DELETE FROM NOSUCHTABLE")));
        // Two statements in one query are refused, and the UPDATE before the SELECT does not run,
        // so P2 stays at 1.
        QVERIFY_THROWS_EXCEPTION(Error, console.query(QStringLiteral(
                                            "UPDATE STOCKINFO SET SPQTY = 2; SELECT 1 FROM RDB$DATABASE")));
        QCOMPARE(stock("P2"), Decimal::fromInt(1));
        try {
            console.query(QStringLiteral("   "));
            QFAIL("empty text ran");
        } catch (const Error& e) {
            // Blank text is refused before anything runs.
            QCOMPARE(e.message(), SqlConsole::kEmpty);
        }
    }

    void consoleNeedsTheRight()
    {
        // Gives E01 a row for the SQL console entry with CANPOP 0, which the rights read as not
        // allowed.
        con().exec(
            "INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
            "VALUES ('E01', 9001, 1, 'mmSQL', 'SQL', 1, 0)");
        ModuleRights rights;
        rights.load(con(), QStringLiteral("E01"));
        SqlConsole console(con(), rights);
        QVERIFY_THROWS_EXCEPTION(Error, console.update(QStringLiteral("DELETE FROM STOCKINFO")));
        // The refused DELETE removed nothing.
        QCOMPARE(count("STOCKINFO"), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestClearing)
#include "tst_clearing.moc"

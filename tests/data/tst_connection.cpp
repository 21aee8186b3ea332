/*
 * Runs Connection and Transaction against one database file, which initTestCase creates in the
 * temporary home together with table T. Each test opens its own Connection on the shared params.
 * QTest runs the slots in declaration order, so roundTripTypes' count of exactly two rows relies
 * on running first. The later tests delete or roll back the rows they add, so no ID collides under
 * UQ_T.
 */
#include "TestSupport.h"
#include "core/Decimal.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QTest>

using namespace qv;
using namespace qv::db;

class TestConnection : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    ConnectionParams params;

private Q_SLOTS:
    void initTestCase()
    {
        params.database = home.file("t.fdb");
        Connection::createDatabase(params);
        Connection c(params);
        c.open();
        // The UQ_T unique key is what rollbackUnlessCommitted relies on to provoke a
        // UniqueViolation.
        c.exec("CREATE TABLE T (ID INTEGER, NAME VARCHAR(100), QTY NUMERIC(18,4), OK BOOLEAN, D DATE, "
               "B BLOB SUB_TYPE 0, MEMO BLOB SUB_TYPE 1, F DOUBLE PRECISION, C CHAR(5), "
               "CONSTRAINT UQ_T UNIQUE (ID))");
    }

    void roundTripTypes()
    {
        Connection c(params);
        c.open();
        // The explicit length of 6 is needed because the literal contains a NUL; without it the
        // array would be empty.
        const QByteArray bin("\x00\x01\xff" "abc", 6);
        // Eighteen nines in raw form fill NUMERIC(18,4) to its full precision.
        const Decimal big = Decimal::fromRaw(Q_INT64_C(999999999999999999));
        c.exec("INSERT INTO T (ID, NAME, QTY, OK, D, B, MEMO, F, C) VALUES (?,?,?,?,?,?,?,?,?)",
               {1, QStringLiteral("商品资料 ★ 'quote' %"), big, true, QDate(2024, 3, 5), bin,
                QStringLiteral("长文本"), 1.5, "ab"});
        c.exec("INSERT INTO T (ID, NAME, QTY) VALUES (?,?,?)", {2, nullptr, Decimal::fromRaw(-1)});
        const Rows rows = c.query("SELECT * FROM T ORDER BY ID");
        QCOMPARE(rows.size(), 2);
        const Row& r = rows[0];
        // The lower-case "name" finds the NAME column, so row lookup ignores case.
        QCOMPARE(r.text("name"), QStringLiteral("商品资料 ★ 'quote' %"));
        QCOMPARE(r.decimal("QTY").raw(), big.raw());
        QCOMPARE(r.boolean("OK"), true);
        QCOMPARE(r.date("D"), QDate(2024, 3, 5));
        QCOMPARE(r.bytes("B"), bin);
        QCOMPARE(r.text("MEMO"), QStringLiteral("长文本"));
        QCOMPARE(r.value("F").toDouble(), 1.5);
        QCOMPARE(r.text("C"), QStringLiteral("ab")); // CHAR padding is trimmed
        QVERIFY(rows[1].isNull("NAME"));
        QCOMPARE(rows[1].decimal("QTY").raw(), qint64(-1));
        // Arithmetic in SQL keeps its scale and is read back exactly.
        const auto sum = c.queryOne("SELECT SUM(QTY) AS S, SUM(CAST(2.5 AS NUMERIC(18,4)) * QTY) AS P FROM T WHERE ID=?",
                                    {2});
        QVERIFY(sum);
        QCOMPARE(sum->decimal("S").raw(), qint64(-1));
        // QTY is -0.0001 and 2.5 × -0.0001 = -0.00025. Multiplying two scale-4 values gives scale
        // 8, which reads as "-0.00025000".
        QCOMPARE(sum->value("P").toText(), QStringLiteral("-0.00025000"));
        // An unknown column throws rather than returning an empty value.
        QVERIFY_THROWS_EXCEPTION(qv::Error, (void)sum->text("NOPE"));
    }

    void parametersNeverBecomeSql()
    {
        Connection c(params);
        c.open();
        const QString evil = QStringLiteral("x' OR '1'='1");
        c.exec("INSERT INTO T (ID, NAME) VALUES (?, ?)", {10, evil});
        QCOMPARE(c.query("SELECT ID FROM T WHERE NAME = ?", {evil}).size(), 1);
        // Plain "x" matches nothing, so the quote in the stored value never closed a string in the
        // SQL.
        QCOMPARE(c.query("SELECT ID FROM T WHERE NAME = ?", {QStringLiteral("x")}).size(), 0);
        QCOMPARE(c.query("SELECT ID FROM T WHERE NAME LIKE ?", {QStringLiteral("%'1'=%")}).size(), 1);
        c.exec("DELETE FROM T WHERE ID=?", {10});
    }

    void rollbackUnlessCommitted()
    {
        Connection c(params);
        c.open();
        {
            // Leaving this scope without a commit must roll the insert back, while the insert is
            // visible inside the transaction.
            Transaction t(c);
            t.exec("INSERT INTO T (ID) VALUES (?)", {20});
            QCOMPARE(t.query("SELECT ID FROM T WHERE ID=20").size(), 1);
        } // no commit
        QCOMPARE(c.query("SELECT ID FROM T WHERE ID=20").size(), 0);
        try {
            c.transact([](Transaction& t) {
                t.exec("INSERT INTO T (ID) VALUES (?)", {21});
                // The second insert breaks UQ_T. transact must roll back the first insert as well,
                // which the count of zero after the catch confirms.
                t.exec("INSERT INTO T (ID) VALUES (?)", {21}); // unique key
            });
            QFAIL("duplicate accepted");
        } catch (const qv::Error& e) {
            QCOMPARE(e.kind(), qv::Error::Kind::UniqueViolation);
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(c.query("SELECT ID FROM T WHERE ID=21").size(), 0);
    }

    void batchAndPaging()
    {
        Connection c(params);
        c.open();
        QList<Params> rows;
        for (int i = 100; i < 150; ++i)
            rows.append({i, QStringLiteral("n%1").arg(i)});
        Transaction t(c);
        const QList<qint64> counts = t.execBatch("INSERT INTO T (ID, NAME) VALUES (?, ?)", rows);
        QCOMPARE(counts.size(), 50);
        QVERIFY(std::all_of(counts.begin(), counts.end(), [](qint64 n) { return n == 1; }));
        const QList<qint64> upd = t.execBatch("UPDATE T SET NAME=? WHERE ID>=? AND ID<?",
                                              {{"a", 100, 110}, {"b", 500, 600}});
        // The first update hits IDs 100–109 (10 rows) and the second matches none; counts come
        // back in batch order.
        QCOMPARE(upd, (QList<qint64>{10, 0}));
        // Reads 7 rows starting at offset 20 of IDs 100–149, so the first row is 120.
        const Rows page = t.queryPage("SELECT ID FROM T WHERE ID>=? ORDER BY ID", {100}, 20, 7);
        QCOMPARE(page.size(), 7);
        QCOMPARE(page.first().integer("ID"), qint64(120));
        // Offset 45 of 50 rows leaves only 5, fewer than the limit of 10.
        QCOMPARE(t.queryPage("SELECT ID FROM T WHERE ID>=? ORDER BY ID", {100}, 45, 10).size(), 5);
        t.rollback();
    }

    void errorsCarryDriverText()
    {
        Connection c(params);
        c.open();
        try {
            c.query("SELECT NOSUCH FROM T");
            QFAIL("no error");
        } catch (const qv::Error& e) {
            QVERIFY2(e.message().contains("NOSUCH"), qPrintable(e.message()));
        }
        ConnectionParams missing;
        missing.database = home.file("missing.fdb");
        Connection m(missing);
        QVERIFY_THROWS_EXCEPTION(qv::Error, m.open());
    }

    void reconnectsAfterGoingOffline()
    {
        Connection c(params);
        c.open();
        QCOMPARE(c.attachCount(), 1);
        // After going offline, the next query attaches again by itself, which raises attachCount
        // to 2.
        QVERIFY(c.goOffline());
        QVERIFY(!c.isAttached());
        QCOMPARE(c.query("SELECT COUNT(*) AS N FROM T").size(), 1);
        QCOMPARE(c.attachCount(), 2);
        {
            Transaction t(c);
            // goOffline refuses while a transaction is open on the connection.
            QVERIFY(!c.goOffline()); // not while a transaction runs
        }
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"

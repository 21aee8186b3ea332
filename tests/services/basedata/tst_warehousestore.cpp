/*
 * Tests the warehouse store against a fresh account set, rebuilt for every test function and data
 * row by init and torn down by cleanup. The cases cover: adding, with trimming and refusal of
 * blank or taken names; updating, which matches rows by name; the in-use check across bill and
 * stock tables, and what remove returns as the default warehouse; and renaming, which rewrites
 * every referencing table and is undone as a whole when one step fails. The helpers add a
 * warehouse, count rows with SQL, and turn a thrown Error into its message, so refusals can be
 * compared as plain strings.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/basedata/WarehouseStore.h"
#include "services/session/Session.h"

#include <QTest>

using namespace qv;
using namespace qv::db;

class TestWarehouseStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    // Owns the connection that con() hands out; cleanup resets it before home, so the session is
    // gone before its directory is.
    std::unique_ptr<Session> session;
    Connection& con() { return session->connection(); }

    // The keeper is filled because add refuses a blank keeper, as the addChecks rows show.
    void addWarehouse(const QString& name)
    {
        Warehouse w;
        w.name = name;
        w.keeper = "王五";
        WarehouseStore(con()).add(w, "tester");
    }
    // Reads column 0 of the single result row as an integer; it dereferences the optional
    // unchecked, so the SQL must return a row, as a COUNT(*) always does.
    int count(const QString& sql, const Params& ps = {})
    {
        return int(con().queryOne(sql, ps)->at(0).toInteger());
    }
    // Returns the message of a thrown Error, or an empty string when f returns normally, so an
    // empty expected refusal means success; any other exception propagates and fails the test.
    QString refusalOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
    }
    void cleanup()
    {
        session.reset();
        home.reset();
    }

    // Names and keepers are compared after trimming: " 一号库 " collides with the warehouse addChecks
    // adds first, and the "new" row's padded values are expected back without their spaces.
    void addChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keeper");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blank name") << "  "
                                    << "王五" << QStringLiteral("仓库名称不能为空。");
        QTest::newRow("blank keeper") << "二号库"
                                      << " " << QStringLiteral("仓管员不能为空。");
        QTest::newRow("name taken, trimmed")
            << " 一号库 "
            << "王五" << QStringLiteral("已存在该仓库名称，请重新输入一个。");
        QTest::newRow("new") << " 二号库 "
                             << " 赵六 " << QString();
    }
    void addChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, keeper);
        QFETCH(QString, refusal);
        addWarehouse("一号库");
        Warehouse w;
        w.name = name;
        w.keeper = keeper;
        w.inUse = false;
        // The operator is passed with surrounding spaces; the success branch expects it stored
        // trimmed.
        QCOMPARE(refusalOf([&] { WarehouseStore(con()).add(w, " 操作员 "); }), refusal);
        // A refusal must store nothing, so the list keeps only the first warehouse; a success
        // makes it two.
        QCOMPARE(WarehouseStore(con()).list().size(), refusal.isEmpty() ? 2 : 1);
        if (refusal.isEmpty()) {
            const auto got = WarehouseStore(con()).find("二号库");
            QVERIFY(got);
            QCOMPARE(got->keeper, QStringLiteral("赵六"));
            QCOMPARE(got->inUse, false);
            QCOMPARE(got->operMan, QStringLiteral("操作员"));
            QVERIFY(!got->inputDate.isEmpty());
        }
    }

    void updateKeepsTheName()
    {
        addWarehouse("一号库");
        Warehouse w = *WarehouseStore(con()).find("一号库");
        w.addr = "北京";
        w.inUse = false;
        WarehouseStore(con()).update(w, "tester");
        const Warehouse got = *WarehouseStore(con()).find("一号库");
        QCOMPARE(got.addr, QStringLiteral("北京"));
        QCOMPARE(got.inUse, false);
        // With a name that has no row, update throws instead of inserting, so update can never
        // change a warehouse's name.
        w.name = "不存在";
        QVERIFY_THROWS_EXCEPTION(Error, WarehouseStore(con()).update(w, "tester"));
    }

    // Each row inserts one reference. A transfer counts on either its out or its in side, a bill
    // naming another warehouse does not count, and a null insert leaves the warehouse unused.
    void useCheck_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("used");
        QTest::newRow("stock-in/out bill")
            << "INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('RK.1', '一号库')" << true;
        QTest::newRow("stock-count bill")
            << "INSERT INTO PDBILL (BILLCODE, CKNAME) VALUES ('PD.1', '一号库')" << true;
        QTest::newRow("transfer source")
            << "INSERT INTO DBBILL (BILLCODE, OUTCK) VALUES ('DB.1', '一号库')" << true;
        QTest::newRow("transfer destination")
            << "INSERT INTO DBBILL (BILLCODE, INCK) VALUES ('DB.1', '一号库')" << true;
        QTest::newRow("stock row")
            << "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'S1', 0)" << true;
        QTest::newRow("other warehouse's bill")
            << "INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('RK.1', '二号库')" << false;
        QTest::newRow("never used") << QString() << false;
    }
    void useCheck()
    {
        QFETCH(QString, insert);
        QFETCH(bool, used);
        addWarehouse("一号库");
        if (!insert.isEmpty())
            con().exec(insert);
        WarehouseStore store(con());
        // The padded name shows that isInUse trims its argument.
        QCOMPARE(store.isInUse(" 一号库 "), used);
        QString defaultAfter = "一号库";
        // remove takes the name and the current default and returns the default afterwards; on
        // refusal it throws kInUse, and defaultAfter keeps its preset value.
        QCOMPARE(refusalOf([&] { defaultAfter = store.remove("一号库", "一号库"); }),
                 used ? WarehouseStore::kInUse : QString());
        QCOMPARE(store.find("一号库").has_value(), used);
        // Deleting the default warehouse empties the default; a refusal leaves it.
        QCOMPARE(defaultAfter, used ? QStringLiteral("一号库") : QString());
    }

    void removeKeepsAnotherDefault()
    {
        addWarehouse("一号库");
        QCOMPARE(WarehouseStore(con()).remove("一号库", "二号库"), QStringLiteral("二号库"));
    }

    // rename takes old name, new name and current default, and returns the default that holds
    // afterwards.
    void renameRewritesEveryTable()
    {
        addWarehouse("一号库");
        addWarehouse("二号库");
        con().exec("INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('RK.1', '一号库')");
        con().exec("INSERT INTO PDBILL (BILLCODE, CKNAME) VALUES ('PD.1', '一号库')");
        con().exec("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK) VALUES ('DB.1', '一号库', '二号库')");
        con().exec("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK) VALUES ('DB.2', '二号库', '一号库')");
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'S1', 2)");
        WarehouseStore store(con());

        QCOMPARE(refusalOf([&] { store.rename("一号库", "二号库", {}); }),
                 QStringLiteral("系统已存在该名称，请输入另一个。"));
        // A blank new name returns the default unchanged and rewrites nothing, as the STOCKINFO
        // count that follows shows.
        QCOMPARE(store.rename("一号库", "  ", "一号库"), QStringLiteral("一号库"));
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='一号库'"), 1);

        // The new name is stored trimmed, and the default follows it because it was the renamed
        // warehouse.
        QCOMPARE(store.rename("一号库", " 总库 ", "一号库"), QStringLiteral("总库"));
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CKNAME='总库'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM PDBILL WHERE CKNAME='总库'"), 1);
        // DB.1 and DB.2 hold the old name in different columns, so both OUTCK and INCK must be
        // rewritten on their own.
        QCOMPARE(
            count("SELECT COUNT(*) FROM DBBILL WHERE BILLCODE='DB.1' AND OUTCK='总库' AND INCK='二号库'"), 1);
        QCOMPARE(
            count("SELECT COUNT(*) FROM DBBILL WHERE BILLCODE='DB.2' AND OUTCK='二号库' AND INCK='总库'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='总库'"), 1);
        QVERIFY(store.find("总库"));
        QVERIFY(!store.find("一号库"));
        // The default follows only when it was the renamed warehouse.
        QCOMPARE(store.rename("总库", "甲库", "二号库"), QStringLiteral("二号库"));
    }

    void renameRollsBackOnFailure()
    {
        addWarehouse("一号库");
        con().exec("INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('RK.1', '一号库')");
        con().exec("INSERT INTO DBBILL (BILLCODE, OUTCK, INCK) VALUES ('DB.1', '一号库', '一号库')");
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'S1', 2)");
        // A left-over stock row of the new name breaks the STOCKINFO key after the bills were rewritten.
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('总库', 'S1', 1)");
        // The bills are rewritten before STOCKINFO, where the row already held under the new name
        // clashes with the renamed 'S1' row; the checks below expect every table back under the
        // old name.
        QVERIFY_THROWS_EXCEPTION(Error, WarehouseStore(con()).rename("一号库", "总库", "一号库"));
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CKNAME='一号库'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM DBBILL WHERE OUTCK='一号库' AND INCK='一号库'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='一号库'"), 1);
        QVERIFY(WarehouseStore(con()).find("一号库"));
    }
};

// A GUI-less main runs the test with a core application only, enough for the session and database
// code.
QTEST_GUILESS_MAIN(TestWarehouseStore)
#include "tst_warehousestore.moc"

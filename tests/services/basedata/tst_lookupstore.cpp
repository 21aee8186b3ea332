/*
 * Tests LookupStore, which keeps named entries grouped by an integer kind, against one account set
 * opened for the whole run. initTestCase creates the set and opens a local session on it. init
 * empties ZLTYPE before each test, so entries added by one test never show up in another's lists.
 * cleanupTestCase releases the session. The tests cover the title of each kind, listing by kind,
 * trimming, duplicates, and refusals on rename and add.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/basedata/LookupStore.h"
#include "services/session/Session.h"

#include <QTest>

using namespace qv;
using namespace qv::db;

class TestLookupStore : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    std::unique_ptr<Session> session;
    // Dereferences session, so it may only be called between initTestCase and cleanupTestCase.
    Connection& con() { return session->connection(); }

    static QStringList names(const QList<LookupEntry>& entries)
    {
        QStringList out;
        for (const LookupEntry& e : entries)
            out << e.name;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qvtest::createAccountSet(home, "set");
        session = std::make_unique<Session>(home.path());
        session->openLocal("set");
    }
    // Only ZLTYPE is cleared here, which is the table every list and contains check below reads.
    void init() { con().exec("DELETE FROM ZLTYPE"); }
    void cleanupTestCase() { session.reset(); }

    void titles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("1") << 1 << "商品颜色管理";
        QTest::newRow("2") << 2 << "商品品牌管理";
        QTest::newRow("3") << 3 << "规格型号管理";
        QTest::newRow("4") << 4 << "出库类型管理";
        // Kinds 4 and 11 share one title, as do 5 and 10, so a title does not identify a single
        // kind.
        QTest::newRow("11") << 11 << "出库类型管理";
        QTest::newRow("5") << 5 << "入库类型管理";
        QTest::newRow("10") << 10 << "入库类型管理";
        QTest::newRow("6") << 6 << "计量单位管理";
        QTest::newRow("7") << 7 << "结算方式管理";
        QTest::newRow("8") << 8 << "送货方式管理";
        QTest::newRow("9") << 9 << "送货车号管理";
        // A kind with no title yields an empty string, not an error.
        QTest::newRow("unknown") << 12 << "";
    }
    void titles()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QCOMPARE(LookupStore::title(kind), title);
    }

    void listsKeepTheirKinds()
    {
        LookupStore store(con());
        // The name is given with spaces around it; the list check below expects it stored trimmed.
        const LookupEntry a = store.add(10, " 采购入库 ");
        store.add(11, "销售出库");
        store.add(10, "退货入库");
        QVERIFY(a.id > 0);
        QCOMPARE(a.kind, 10);
        QCOMPARE(names(store.list(10)), QStringList({"采购入库", "退货入库"}));
        QCOMPARE(names(store.list(11)), QStringList({"销售出库"}));
        // Reads TYPE straight from the table, so the kind is proven to be stored and not only
        // echoed in the returned entry.
        QCOMPARE(int(con().queryOne("SELECT TYPE FROM ZLTYPE WHERE ID=?", {a.id})->integer("TYPE")), 10);
        QVERIFY(store.list(1).isEmpty());
    }

    void duplicatesAreAllowedAndVisible()
    {
        LookupStore store(con());
        QVERIFY(!store.contains(1, "红"));
        store.add(1, "红");
        // contains trims the probe before comparing and matches only within the given kind.
        QVERIFY(store.contains(1, " 红 "));
        QVERIFY(!store.contains(2, "红"));
        store.add(1, "红");
        // A second add of the same name is not refused, and both rows are listed.
        QCOMPARE(names(store.list(1)), QStringList({"红", "红"}));
    }

    void renameAndRemove()
    {
        LookupStore store(con());
        const LookupEntry e = store.add(1, "红");
        store.add(1, "蓝");
        con().exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPCOLOR) VALUES ('S1', '苹果', '红')");
        store.rename(e.id, " 大红 ");
        QCOMPARE(names(store.list(1)), QStringList({"大红", "蓝"}));
        store.remove(e.id);
        QCOMPARE(names(store.list(1)), QStringList({"蓝"}));
        // Products keep the text they carry.
        QCOMPARE(con().queryOne("SELECT SPCOLOR FROM ZLSPINFO WHERE SPCODE='S1'")->text("SPCOLOR"),
                 QStringLiteral("红"));
        // e.id was removed above, so renaming it throws. A blank name or a blank add also throws,
        // whatever the id.
        QVERIFY_THROWS_EXCEPTION(Error, store.rename(e.id, "紫"));
        QVERIFY_THROWS_EXCEPTION(Error, store.rename(e.id + 1, " "));
        QVERIFY_THROWS_EXCEPTION(Error, store.add(1, "  "));
    }
};

QTEST_GUILESS_MAIN(TestLookupStore)
#include "tst_lookupstore.moc"

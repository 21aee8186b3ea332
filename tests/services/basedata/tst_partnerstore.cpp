/*
 * Tests PartnerStore, which keeps partners in ZLCUSTOM, with a fresh temporary home, account set
 * and session built by init for every test. init also creates one partner class through
 * ClassTreeService. Its id, cls, is the class that partner() puts on every partner it builds.
 * cleanup releases the session before the home it was opened from. Refusals are checked by their
 * message text, and in addChecks also by the field the error names. The tests cover the checks on
 * add, starting balances and quick codes, auto codes, the in-use check on remove, code renames
 * that reach bills, missing classes, and filtered, paged listing.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/PartnerStore.h"
#include "services/session/Session.h"

#include <QTest>

using namespace qv;
using namespace qv::db;

class TestPartnerStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    std::unique_ptr<Session> session;
    // Id of the class made in init; it is zero only before init has run.
    qint64 cls = 0;
    Connection& con() { return session->connection(); }

    Partner partner(const QString& code, const QString& name)
    {
        Partner p;
        p.code = code;
        p.name = name;
        p.classId = cls;
        return p;
    }
    // Reads the first column of the first row and dereferences it unchecked, so the query must
    // return a row, as COUNT(*) does.
    int count(const QString& sql, const Params& ps = {})
    {
        return int(con().queryOne(sql, ps)->at(0).toInteger());
    }
    // Runs f and returns the message of an Error it throws, or an empty string when f finishes;
    // other exception types pass through.
    QString refusalOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    static QStringList codes(const PartnerPage& page)
    {
        QStringList out;
        for (const Partner& p : page.rows)
            out << p.code;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
        cls = ClassTreeService(con()).addClass(ClassTreeService::Tree::Partner, 0, "客户");
    }
    void cleanup()
    {
        session.reset();
        home.reset();
    }

    void addChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withClass");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("field"); // named in the refusal for the dialog to move to
        QTest::newRow("blank code") << " "
                                    << "乙公司" << true << QStringLiteral("编码不能为空。")
                                    << QStringLiteral("code");
        QTest::newRow("blank name") << "K2"
                                    << " " << true << QStringLiteral("名称不能为空。")
                                    << QStringLiteral("name");
        QTest::newRow("no class") << "K2"
                                  << "乙公司" << false << QStringLiteral("所属分类不能为空。")
                                  << QStringLiteral("class");
        // The code is given as " K1 ", so the clash with the existing K1 is found only after
        // trimming.
        QTest::newRow("code taken") << " K1 "
                                    << "乙公司" << true
                                    << QStringLiteral("系统已存在相同的编码，请重新录入。")
                                    << QStringLiteral("code");
        // A name already used by K1 is accepted. The empty field column means the check must not
        // throw.
        QTest::newRow("same name is fine") << "K2"
                                           << "甲公司" << true << QString() << QStringLiteral("");
    }
    void addChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, withClass);
        QFETCH(QString, refusal);
        QFETCH(QString, field);
        // K1 is added first in every row, giving the row something to clash with.
        PartnerStore(con()).add(partner("K1", "甲公司"), "tester");
        Partner p = partner(code, name);
        if (!withClass)
            p.classId.reset();
        try {
            // check is expected to raise exactly the refusal add raises. When it passes, the row
            // must be one that expects no field.
            PartnerStore(con()).check(p, true);
            QVERIFY(field.isEmpty());
        } catch (const Error& err) {
            QCOMPARE(err.message(), refusal);
            QCOMPARE(err.field(), field);
        }
        // add must refuse with the same message and insert nothing: the table then holds K1 alone
        // (1), or K1 plus the new partner (2).
        QCOMPARE(refusalOf([&] { PartnerStore(con()).add(p, "tester"); }), refusal);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM"), refusal.isEmpty() ? 2 : 1);
    }

    void newPartnerHasZeroBalancesAndQuickCode()
    {
        // Code, name and operator are padded with spaces. Balances of 5 and 7 are passed in, yet
        // the checks below expect a new partner to start at zero.
        Partner p = partner(" K9 ", " 华兴商贸 ");
        p.ysMoney = Decimal::parse("5");
        p.yfMoney = Decimal::parse("7");
        p.inUse = false;
        PartnerStore(con()).add(p, " 张三 ");
        const Partner got = *PartnerStore(con()).find("K9");
        QCOMPARE(got.name, QStringLiteral("华兴商贸"));
        // The quick code is derived from the trimmed name: 华兴商贸 gives HXSM.
        QCOMPARE(got.imCode, QStringLiteral("HXSM"));
        QCOMPARE(got.ysMoney, Decimal());
        QCOMPARE(got.yfMoney, Decimal());
        QCOMPARE(got.inUse, false);
        QCOMPARE(got.operMan, QStringLiteral("张三"));
        // An update leaves the balances alone.
        con().exec("UPDATE ZLCUSTOM SET YSMONEY=12 WHERE CUSCODE='K9'");
        Partner changed = got;
        changed.name = "华兴";
        // update recomputes the quick code from the new name (华兴 gives HX). YSMONEY keeps the 12
        // written directly to the table.
        PartnerStore(con()).update(changed, "tester");
        const Partner after = *PartnerStore(con()).find("K9");
        QCOMPARE(after.ysMoney, Decimal::parse("12"));
        QCOMPARE(after.imCode, QStringLiteral("HX"));
    }

    void autoCodes()
    {
        PartnerStore store(con());
        // The third argument asks for a generated code; the code passed in is empty.
        const Partner a = store.add(partner({}, "甲"), "tester", true);
        const Partner b = store.add(partner({}, "乙"), "tester", true);
        QVERIFY(a.code.startsWith('K'));
        QVERIFY(b.code.startsWith('K'));
        QVERIFY(a.code != b.code);
        // Both generated codes are really in the table, not only in the returned partners.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE IN (?, ?)", {a.code, b.code}), 2);
    }

    void useCheck_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("used");
        // A bill naming K1 makes it in use; a bill naming K2, which was never added, does not.
        QTest::newRow("on a bill") << "INSERT INTO BUSBILL (BILLCODE, CUSCODE) VALUES ('CK.1', 'K1')" << true;
        QTest::newRow("other partner's bill")
            << "INSERT INTO BUSBILL (BILLCODE, CUSCODE) VALUES ('CK.1', 'K2')" << false;
        // A null insert means no bill is written for this row.
        QTest::newRow("no bills") << QString() << false;
    }
    void useCheck()
    {
        QFETCH(QString, insert);
        QFETCH(bool, used);
        PartnerStore(con()).add(partner("K1", "甲公司"), "tester");
        if (!insert.isEmpty())
            con().exec(insert);
        // remove trims " K1 ". When a bill names K1 it refuses with kInUse and keeps the row;
        // otherwise the row is gone.
        QCOMPARE(refusalOf([&] { PartnerStore(con()).remove(" K1 "); }),
                 used ? PartnerStore::kInUse : QString());
        QCOMPARE(PartnerStore(con()).find("K1").has_value(), used);
    }

    void renameCode()
    {
        PartnerStore store(con());
        store.add(partner("K1", "甲公司"), "tester");
        store.add(partner("K2", "乙公司"), "tester");
        // The bill carries an old name copy, so the rename must move CUSCODE and leave CUSNAME as
        // it was.
        con().exec("INSERT INTO BUSBILL (BILLCODE, CUSCODE, CUSNAME) VALUES ('CK.1', 'K1', '旧名')");
        QCOMPARE(refusalOf([&] { store.renameCode("K1", "K2", "tester"); }),
                 QStringLiteral("系统已存在该编码，请输入另一个。"));
        // A blank new code returns false instead of throwing.
        QVERIFY(!store.renameCode("K1", " ", "tester"));
        QVERIFY(store.renameCode("K1", " K8 ", "tester"));
        // The bill followed the code to K8 and kept its name copy.
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE='K8' AND CUSNAME='旧名'"), 1);
        QVERIFY(store.find("K8"));
        QVERIFY(!store.find("K1"));
        // A code that does not exist: the bill rewrite is rolled back with it.
        con().exec("INSERT INTO BUSBILL (BILLCODE, CUSCODE) VALUES ('CK.2', 'K7')");
        // No partner K7 exists, so the rename throws; the count of 1 that follows shows the
        // BUSBILL change was not kept.
        QVERIFY_THROWS_EXCEPTION(Error, store.renameCode("K7", "K6", "tester"));
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE='K7'"), 1);
    }

    void missingClassIsRefused()
    {
        PartnerStore store(con());
        Partner p = partner("K1", "华东");
        // cls + 100 is used as a class id that does not exist; the refusal message expected below
        // confirms it.
        p.classId = cls + 100;
        QCOMPARE(refusalOf([&] { store.add(p, "tester"); }), QStringLiteral("所属分类不存在，请重新选择。"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM"), 0);
        store.add(partner("K1", "华东"), "tester");
        // update is refused the same way, and the stored K1 keeps its class cls.
        QCOMPARE(refusalOf([&] { store.update(p, "tester"); }),
                 QStringLiteral("所属分类不存在，请重新选择。"));
        QCOMPARE(store.find("K1")->classId, cls);
    }

    void quickCodesAndSearch()
    {
        PartnerStore store(con());
        store.add(partner("K1", "华星"), "tester");
        store.add(partner("K2", "50%公司"), "tester");
        store.add(partner("K3", "500公司"), "tester");
        // Blanks every quick code, so only the ones regenerated below are filled again.
        con().exec("UPDATE ZLCUSTOM SET IMCODE='' ");
        // Only the given codes are rewritten. The result is the number of partners updated (2),
        // and K3 stays blank.
        QCOMPARE(store.regenerateQuickCodes({"K1", "K2"}), 2);
        QCOMPARE(store.find("K1")->imCode, QStringLiteral("HX"));
        QCOMPARE(store.find("K3")->imCode, QString());
        PartnerFilter f;
        f.field = "CUSNAME";
        // 50% matches K2 but not 500公司, so the percent sign is matched as text, not as a LIKE
        // wildcard.
        f.value = "50%";
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList({"K2"}));
        // A value shaped like a quoted SQL condition matches nothing, which shows the value is
        // bound as plain text.
        f.value = "' OR ''='";
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList());
        f.field = "IMCODE";
        f.value = "hx"; // compared as stored
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList());
        f.value = "HX";
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList({"K1"}));
        const qint64 sub = ClassTreeService(con()).addClass(ClassTreeService::Tree::Partner, cls, "大客户");
        const qint64 other = ClassTreeService(con()).addClass(ClassTreeService::Tree::Partner, 0, "供应商");
        con().exec("UPDATE ZLCUSTOM SET CLASSID=? WHERE CUSCODE='K2'", {sub});
        con().exec("UPDATE ZLCUSTOM SET CLASSID=? WHERE CUSCODE='K3'", {other});
        f = {};
        f.classId = cls;
        // A class filter takes partners in its child classes (K2 under sub) but not those in
        // another root class (K3 under other).
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList({"K1", "K2"}));
        // Page 0 of size 2 holds K1 and K2 in code order; more is set because K3 remains.
        const PartnerPage first = store.list({}, 0, 2);
        QCOMPARE(codes(first), QStringList({"K1", "K2"}));
        QVERIFY(first.more);
    }
};

QTEST_GUILESS_MAIN(TestPartnerStore)
#include "tst_partnerstore.moc"

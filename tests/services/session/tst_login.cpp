#include "TestSupport.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "services/session/LoginService.h"
#include "services/session/ModuleRights.h"
#include "services/session/PasswordHash.h"

#include <QTest>

using namespace qv;
using namespace qv::db;

class TestLogin : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    Connection con;

    QString stored(const QString& code, const QString& column)
    {
        return con.queryOne(QStringLiteral("SELECT %1 FROM ZLUSERINFO WHERE USERCODE=?").arg(column), {code})
            ->text(column);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ConnectionParams p;
        p.database = qvtest::createAccountSet(home);
        con.open(p);
        // A legacy operator whose password and answer are still clear text, and a disabled one.
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, USERWENTI, USERDAAN) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {"E00001", "张三", "abc", 1, "我的生日是多少", "0101"});
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) VALUES (?, ?, ?, ?)",
                 {"E00002", "李四", "pw", 0});
    }

    void hashes()
    {
        const QString h = PasswordHash::hash("secret");
        QVERIFY(PasswordHash::isHash(h));
        QVERIFY(!h.contains("secret"));
        QVERIFY(PasswordHash::verify(h, "secret"));
        QVERIFY(!PasswordHash::verify(h, "Secret"));
        QVERIFY(h != PasswordHash::hash("secret")); // salted
        QVERIFY(PasswordHash::verify("", ""));      // legacy clear text
    }

    // The program hashes at libsodium's interactive cost (Argon2id, 64 MiB, two passes); only a process
    // started with the test switch hashes at the lowest cost. Both kinds verify.
    void hashCost_data()
    {
        QTest::addColumn<QByteArray>("switchValue"); // empty: variable not set
        QTest::addColumn<QString>("prefix");
        QTest::newRow("program") << QByteArray() << "$argon2id$v=19$m=65536,t=2,p=1$";
        QTest::newRow("switch set to 0") << QByteArray("0") << "$argon2id$v=19$m=65536,t=2,p=1$";
        QTest::newRow("switch set to yes") << QByteArray("yes") << "$argon2id$v=19$m=65536,t=2,p=1$";
        // only a test build has the switch; any other build ignores it
        QTest::newRow("test switch") << QByteArray("1")
                                     << (PasswordHash::hasTestSwitch() ? "$argon2id$v=19$m=8,t=1,p=1$"
                                                                       : "$argon2id$v=19$m=65536,t=2,p=1$");
    }
    void hashCost()
    {
        QFETCH(QByteArray, switchValue);
        QFETCH(QString, prefix);
        const char* name = PasswordHash::kMinimalCostVariable;
        const QByteArray saved = qgetenv(name);
        const bool wasSet = qEnvironmentVariableIsSet(name);
        if (switchValue.isNull())
            qunsetenv(name);
        else
            qputenv(name, switchValue);
        const QString h = PasswordHash::hash("secret");
        if (wasSet)
            qputenv(name, saved);
        else
            qunsetenv(name);
        QVERIFY2(h.startsWith(prefix), qPrintable(h));
        QCOMPARE(h.size(), prefix.size() + 22 + 1 + 43); // 16 bytes of salt, 32 of hash, base64 unpadded
        QVERIFY(PasswordHash::verify(h, "secret"));
        QVERIFY(!PasswordHash::verify(h, "secreT"));
        QVERIFY(!PasswordHash::verify(h, ""));
    }

    // The suite runs on a test build: without the switch every test program would hash at full cost.
    void suiteRunsOnATestBuild() { QVERIFY(PasswordHash::hasTestSwitch()); }

    void loginRules()
    {
        LoginService s(con);
        QCOMPARE(s.activeUserNames(), (QStringList{"admin", "张三"}));
        QVERIFY(s.login(" admin ", "").ok); // a fresh account set: admin with an empty password
        const auto z = s.login("张三", " abc ");
        QVERIFY(z.ok);
        QCOMPARE(z.userCode, QStringLiteral("E00001"));
        QVERIFY(!s.login("张三", "ABC").ok); // case matters at login
        QVERIFY(!s.login("李四", "pw").ok);  // not in use
        QVERIFY(!s.login("王五", "").ok);
        // The clear-text password was replaced by its hash on the successful login.
        QVERIFY(PasswordHash::isHash(stored("E00001", "USERPASSWORD")));
        QVERIFY(s.login("张三", "abc").ok);
    }

    void recoveryHintAndChange()
    {
        LoginService s(con);
        QCOMPARE(s.hintQuestion("张三"), QStringLiteral("我的生日是多少"));
        QCOMPARE(s.hintQuestion("nobody"), QString());
        QVERIFY(!s.verifyHint("张三", "我的生日是多少", "0102"));
        QVERIFY(s.verifyHint("张三", "我的生日是多少", " 0101 "));
        QVERIFY_THROWS_EXCEPTION(qv::Error, s.resetPassword("张三", "我的生日是多少", "x", "new"));
        s.resetPassword("张三", "我的生日是多少", "0101", "newpw");
        QVERIFY(s.login("张三", "newpw").ok);
        QVERIFY(!s.login("张三", "abc").ok);

        QVERIFY(!s.changeHint("张三", "newpw", "我的生日是多少", "wrong", "我的家乡在那里", "北京"));
        QCOMPARE(s.hintQuestion("张三"), QStringLiteral("我的生日是多少")); // nothing changed
        QVERIFY(s.changeHint("张三", "newpw", "我的生日是多少", "0101", "我的家乡在那里", "北京"));
        QCOMPARE(s.hintQuestion("张三"), QStringLiteral("我的家乡在那里"));
        QVERIFY(PasswordHash::isHash(stored("E00001", "USERDAAN")));
        QVERIFY(s.verifyHint("张三", "我的家乡在那里", "北京"));

        s.changePassword("张三", " Abc ");
        QVERIFY(s.login("张三", "Abc").ok);
        QVERIFY(LoginService::unlockMatches("ABC", "abc"));
        QVERIFY(!LoginService::unlockMatches(" abc", "abc")); // the lock does not trim
        QCOMPARE(LoginService::hintQuestions().size(), 10);
    }

    void moduleRights()
    {
        con.exec(
            "INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
            "SELECT ?, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE",
            {"E00001"});
        con.exec("UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE=? AND MODULEENNAME=?",
                 {"E00001", "mmSXCH"});
        con.exec("UPDATE ZLUSERMODULE SET CANPOP=2 WHERE USERCODE=? AND MODULEENNAME=?",
                 {"E00001", "mmCKJH"});
        con.exec("UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE=? AND MODULEENNAME=? AND UPKEY=("
                 "SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmCKJH')",
                 {"E00001", "btnDel"});
        ModuleRights r;
        r.load(con, "E00001");
        QVERIFY(!r.isAdmin());
        QVERIFY(!r.menuItemEnabled("MMSXCH"));
        QVERIFY(!r.menuItemEnabled("mmCKJH")); // partly allowed menu entries are disabled
        QVERIFY(r.menuItemEnabled("mmViewStock"));
        QVERIFY(r.menuItemEnabled("notInCatalogue"));
        QCOMPARE(r.disabledControls("mmCKJH"), (QSet<QString>{"btndel"}));
        QVERIFY(r.disabledControls("mmViewStock").isEmpty());

        ModuleRights admin;
        con.exec("UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='admin'");
        admin.load(con, "Admin");
        QVERIFY(admin.isAdmin());
        QVERIFY(admin.menuItemEnabled("mmSXCH"));
    }

    // The stored value typed as the password is refused, by the hash check and by the login.
    void storedHashIsNoPassword()
    {
        const QString h = PasswordHash::hash("secret");
        QVERIFY(!PasswordHash::verify(h, h));
        QVERIFY(!PasswordHash::verify(h, " " + h));
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) VALUES (?, ?, ?, ?)",
                 {"E00003", "王六", h, 1});
        LoginService s(con);
        QVERIFY(!s.login("王六", h).ok);
        QCOMPARE(stored("E00003", "USERPASSWORD"), h);
        QVERIFY(s.login("王六", "secret").ok);
        QCOMPARE(stored("E00003", "USERPASSWORD"), h); // a hash is kept as it is
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"

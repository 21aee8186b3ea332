#include "TestSupport.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "services/session/LoginAttempts.h"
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
    QDateTime now = QDateTime(QDate(2024, 1, 1), QTime(8, 0)); // the clock of the services under test

    static QString messageOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const qv::Error& e) {
            return e.message();
        }
        return QString();
    }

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
        QCOMPARE(s.activeOperators().last().code, QStringLiteral("E00001"));
        QVERIFY(s.login(" admin ", "").ok); // a fresh account set: admin with an empty password
        const auto z = s.loginByName("张三", " abc ");
        QVERIFY(z.ok);
        QCOMPARE(z.userCode, QStringLiteral("E00001"));
        QCOMPARE(z.userName, QStringLiteral("张三"));
        QVERIFY(!s.login("E00001", "ABC").ok);    // case matters at login
        QVERIFY(!s.login("张三", "abc").ok);      // the login takes a code, not a name
        QVERIFY(!s.loginByName("李四", "pw").ok); // not in use
        QVERIFY(!s.login("E00002", "pw").ok);
        QVERIFY(!s.loginByName("王五", "").ok);
        // The clear-text password was replaced by its hash on the successful login.
        QVERIFY(PasswordHash::isHash(stored("E00001", "USERPASSWORD")));
        QVERIFY(s.login("E00001", "abc").ok);
    }

    void recoveryHintAndChange()
    {
        LoginService s(con);
        QCOMPARE(s.hintQuestion("E00001"), QStringLiteral("我的生日是多少"));
        QCOMPARE(s.recoveryQuestion("张三"), QStringLiteral("我的生日是多少"));
        QCOMPARE(s.recoveryQuestion("nobody"), QString());
        QVERIFY(!s.verifyHint("张三", "我的生日是多少", "0102"));
        QVERIFY(s.verifyHint("张三", "我的生日是多少", " 0101 "));
        QVERIFY_THROWS_EXCEPTION(qv::Error, s.resetPassword("张三", "我的生日是多少", "x", "new"));
        s.resetPassword("张三", "我的生日是多少", "0101", "newpw");
        QVERIFY(s.login("E00001", "newpw").ok);
        QVERIFY(!s.login("E00001", "abc").ok);

        QVERIFY(!s.changeHint("E00001", "newpw", "我的生日是多少", "wrong", "我的家乡在那里", "北京"));
        QCOMPARE(s.hintQuestion("E00001"), QStringLiteral("我的生日是多少")); // nothing changed
        QVERIFY(s.changeHint("E00001", "newpw", "我的生日是多少", "0101", "我的家乡在那里", "北京"));
        QCOMPARE(s.hintQuestion("E00001"), QStringLiteral("我的家乡在那里"));
        QVERIFY(PasswordHash::isHash(stored("E00001", "USERDAAN")));
        QVERIFY(s.verifyHint("张三", "我的家乡在那里", "北京"));

        QCOMPARE(messageOf([&] { s.changePassword("E00001", "NEWPW", "x", "x"); }),
                 QStringLiteral("旧密码不正确。"));
        QCOMPARE(messageOf([&] { s.changePassword("E00001", "newpw", "x", "y"); }),
                 QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        QVERIFY(s.login("E00001", "newpw").ok); // neither changed it
        s.changePassword("E00001", "newpw", " Abc ", "Abc");
        QVERIFY(s.login("E00001", "Abc").ok);
        QCOMPARE(LoginService::hintQuestions().size(), 10);
    }

    // Two operators of an older account set share a name: each logs in and changes the password by code
    // only, and the name alone finds no one.
    void sharedNameFindsNoOne()
    {
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, USERWENTI, USERDAAN) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {"E00010", "赵七", PasswordHash::hash("one"), 1, "我的生日是多少", PasswordHash::hash("1")});
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, USERWENTI, USERDAAN) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {"E00011", "赵七", PasswordHash::hash("two"), 1, "我的生日是多少", PasswordHash::hash("2")});
        const QString theirs = stored("E00011", "USERPASSWORD");
        LoginService s(con);
        const QString refused =
            QStringLiteral("有多个操作员都叫“赵七”，无法确定是哪一位。请系统管理员先为其中的操作员改名。");
        QCOMPARE(messageOf([&] { s.loginByName("赵七", "one"); }), refused);
        QCOMPARE(messageOf([&] { s.loginByName("赵七", "two"); }), refused);
        QCOMPARE(messageOf([&] { s.resetPassword("赵七", "我的生日是多少", "2", "mine"); }), refused);
        QCOMPARE(s.recoveryQuestion("赵七"), QString());
        QVERIFY(!s.login("E00010", "two").ok);
        QVERIFY(s.login("E00010", "one").ok);
        s.changePassword("E00010", "one", "new1", "new1");
        QVERIFY(s.login("E00010", "new1").ok);
        QCOMPARE(stored("E00011", "USERPASSWORD"), theirs);
        QVERIFY(s.login("E00011", "two").ok);
    }

    // The screen lock checks the stored hash as the login does: trimmed, case matters.
    void unlockChecksTheStoredPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("same") << "Lock.1" << true;
        QTest::newRow("trimmed as at login") << " Lock.1 " << true;
        QTest::newRow("other case") << "LOCK.1" << false;
        QTest::newRow("wrong") << "Lock.2" << false;
        QTest::newRow("empty") << "" << false;
    }
    void unlockChecksTheStoredPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        con.exec("UPDATE OR INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) "
                 "VALUES (?, ?, ?, ?) MATCHING (USERCODE)",
                 {"E00030", "周九", PasswordHash::hash("Lock.1"), 1});
        LoginService s(con, [this] { return now; });
        now = now.addSecs(3600); // each row starts with no wait
        QCOMPARE(s.unlock("E00030", typed), opens);
        QVERIFY(!s.unlock("E00001", "Lock.1")); // another operator's password does not open it
    }

    // After three wrong passwords each further attempt waits, twice as long each time; the count is
    // read from the log, so a new connection (a restart) sees it, and an attempt during the wait is
    // refused without looking at the password.
    void wrongPasswordsMakeTheOperatorWait()
    {
        con.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE) VALUES (?, ?, ?, ?)",
                 {"E00020", "孙八", PasswordHash::hash("right"), 1});
        const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        now = t0;
        LoginService s(con, [this] { return now; });
        for (int i = 0; i < 3; ++i)
            QVERIFY(!s.login("E00020", "wrong").ok);
        const QString wait2 = QStringLiteral("密码错误次数过多，请等待 2 秒后再试。");
        QCOMPARE(messageOf([&] { s.login("E00020", "right"); }), wait2);
        now = t0.addMSecs(1500);
        QCOMPARE(messageOf([&] { s.login("E00020", "right"); }),
                 QStringLiteral("密码错误次数过多，请等待 1 秒后再试。"));
        QCOMPARE(messageOf([&] { s.unlock("E00020", "right"); }),
                 QStringLiteral("密码错误次数过多，请等待 1 秒后再试。"));
        now = t0.addSecs(2);
        QVERIFY(!s.login("E00020", "wrong").ok); // the fourth: four seconds

        Connection again;
        again.open(con.params());
        LoginService restarted(again, [this] { return now; });
        now = t0.addSecs(5);
        QCOMPARE(messageOf([&] { restarted.loginByName("孙八", "right"); }),
                 QStringLiteral("密码错误次数过多，请等待 1 秒后再试。"));
        QCOMPARE(LoginAttempts(again, {}).failures("E00020"), 4);
        now = t0.addSecs(6);
        QVERIFY(restarted.login("E00020", "right").ok);
        QCOMPARE(LoginAttempts(again, {}).failures("E00020"), 0);
        QVERIFY(!restarted.login("E00020", "wrong").ok); // a success starts the count again
        QVERIFY(restarted.login("E00020", "right").ok);
        // A clock that went back: the last failure's time says nothing, the attempt goes ahead.
        now = t0.addSecs(60);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!restarted.login("E00020", "wrong").ok);
        now = t0.addSecs(30);
        QVERIFY(restarted.login("E00020", "right").ok);

        // Every attempt is in the operation log.
        QStringList kinds;
        for (const Row& r : con.query(
                 "SELECT FIELD02, FIELD05 FROM TABLE_EX2 WHERE FIELD06=? ORDER BY FIELD01", {"E00020"})) {
            QCOMPARE(r.text("FIELD02"), QStringLiteral("孙八"));
            kinds << r.text("FIELD05").mid(6);
        }
        QCOMPARE(kinds, (QStringList{"failed", "failed", "failed", "refused", "refused", "refused", "failed",
                                     "refused", "ok", "failed", "ok", "failed", "failed", "failed", "ok"}));
    }

    void waitAfter_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("two") << 2 << 0;
        QTest::newRow("three") << 3 << 2;
        QTest::newRow("four") << 4 << 4;
        QTest::newRow("ten") << 10 << 256;
        QTest::newRow("eleven: the cap") << 11 << 300;
        QTest::newRow("many") << 1000 << 300;
    }
    void waitAfter()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(LoginAttempts::waitAfter(failures), seconds);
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
        QCOMPARE(r.disabledControls("mmCKJH"), (QSet<QString>{"btndel"}));
        QVERIFY(r.disabledControls("mmViewStock").isEmpty());

        // No row is no right: a menu item, a button, and every button of a module without a row.
        con.exec("DELETE FROM ZLUSERMODULE WHERE USERCODE=? AND MODULEENNAME IN ('mmJXCSUM', 'mmSXCH')",
                 {"E00001"});
        con.exec("DELETE FROM ZLUSERMODULE WHERE USERCODE=? AND MODULEENNAME=? AND UPKEY=("
                 "SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmViewStock')",
                 {"E00001", "btnExcel"});
        r.load(con, "E00001");
        QVERIFY(!r.menuItemEnabled("mmJXCSUM"));
        QVERIFY(!r.menuItemEnabled("notInCatalogue"));
        QVERIFY(r.menuItemEnabled("mmViewStock"));
        QCOMPARE(r.disabledControls("mmViewStock"), (QSet<QString>{"btnexcel"}));
        QCOMPARE(r.disabledControls("mmSXCH").size(), 8); // every button of a bill list
        QVERIFY(r.disabledControls("mmSXCH").contains("btnsh"));
        QCOMPARE(r.disabledControls("mmCKJH"), (QSet<QString>{"btndel"}));

        ModuleRights admin;
        con.exec("UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='admin'");
        admin.load(con, "Admin");
        QVERIFY(admin.isAdmin());
        QVERIFY(admin.menuItemEnabled("mmSXCH"));
        QVERIFY(admin.menuItemEnabled("notInCatalogue"));
        QVERIFY(admin.disabledControls("mmSXCH").isEmpty());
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
        QVERIFY(!s.login("E00003", h).ok);
        QCOMPARE(stored("E00003", "USERPASSWORD"), h);
        QVERIFY(s.login("E00003", "secret").ok);
        QCOMPARE(stored("E00003", "USERPASSWORD"), h); // a hash is kept as it is
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"

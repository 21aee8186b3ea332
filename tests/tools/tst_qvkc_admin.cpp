#include "QvkcRunner.h"
#include "TestSupport.h"

#include "services/admin/BackupArchive.h"
#include "services/session/LoginAttempts.h"
#include "services/session/Session.h"

#include <QTest>

// The maintenance commands of qvkc against a real account set: operators and rights, backup and restore,
// clearing and SQL from standard input.
class TestQvkcAdmin : public QObject
{
    Q_OBJECT

    qvtest::TempHome m_home;

    using Outcome = qvtest::QvkcOutcome;
    Outcome run(const QStringList& arguments, const QByteArray& input = {}) const
    {
        return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), m_home.path()} + arguments,
                                        input);
    }
    qint64 count(const QString& table)
    {
        qv::Session session(m_home.path());
        session.openLocal(QStringLiteral("我的账套"));
        return session.connection()
            .queryOne(QStringLiteral("SELECT COUNT(*) FROM ") + table)
            ->at(0)
            .toInteger();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(run({"init"}).status, 0);
        QCOMPARE(run({"warehouse", "add", "总仓", "--keeper", "张三"}).status, 0);
    }

    void operatorsAndRights()
    {
        const Outcome add =
            run({"user", "add", "E01", "李四", "--question", "出生地", "--answer", "杭州"}, "pw.1\n");
        QVERIFY2(add.status == 0, qPrintable(add.err));
        QVERIFY(run({"login", "李四"}, "pw.1\n").status == 0);
        QCOMPARE(run({"user", "rights", "E01", "mmCKJH=1", "mmCKJH/btnDel=0", "mmSQL=2"}).status, 0);
        const QString listed = run({"user", "rights", "E01"}).out;
        QVERIFY(listed.contains(QStringLiteral(",mmCKJH,入库单据管理,1")));
        QVERIFY(listed.contains(QStringLiteral(",mmCKJH/btnDel,删除,0")));
        QVERIFY(listed.contains(QStringLiteral(",mmSQL,SQL脚本维护工具,2")));
        QCOMPARE(run({"user", "rights", "E01", "mmNoSuch=1"}).status, 2);
        QCOMPARE(run({"user", "rights", "admin", "mmSQL=0"}).status, 1);
        QCOMPARE(run({"user", "passwd", "E01"}, "new.2\n").status, 0);
        QVERIFY(run({"login", "李四"}, "new.2\n").status == 0);
        QVERIFY(run({"login", "李四"}, "pw.1\n").status != 0);
        QVERIFY(run({"user", "list"}).out.contains(QStringLiteral("E01,李四,使用")));

        // Names are one operator's without regard to case, through qvkc too.
        const Outcome taken =
            run({"user", "add", "E03", "ADMIN", "--question", "q", "--answer", "a"}, "pw\n");
        QCOMPARE(taken.status, 1);
        QVERIFY2(taken.err.contains(QStringLiteral("已被操作员 admin 使用")), qPrintable(taken.err));
    }

    // A name given with ".fbz" is the name written (any other name gets ".fbz" as in the program).
    void backupKeepsAnFbzName()
    {
        const QString named = m_home.path() + QStringLiteral("named.fbz");
        const Outcome b = run({"backup", "--out", named});
        QVERIFY2(b.status == 0, qPrintable(b.err));
        QVERIFY(QFileInfo::exists(named));
        QVERIFY(!QFileInfo::exists(named + QStringLiteral(".fbz")));
        QVERIFY(b.out.contains(named));
    }

    void backupRestoreClearAndSql()
    {
        const QString fbz = m_home.path() + QStringLiteral("saved.fbz");
        const Outcome b = run({"backup", "--out", m_home.path() + QStringLiteral("saved")});
        QVERIFY2(b.status == 0, qPrintable(b.err));
        QVERIFY(QFileInfo::exists(fbz));
        QCOMPARE(run({"backup", "--out", m_home.path() + QStringLiteral("saved")}).status,
                 1); // never overwrites

        const Outcome sql =
            run({"sql"}, "INSERT INTO ZLTYPE (TYPE, TYPENAME) VALUES (1,\n 'red');\n"
                         "SELECT TYPENAME FROM ZLTYPE WHERE TYPE = 1;\nSELECT NOTHING FROM NOWHERE;\n");
        QCOMPARE(sql.status, 1); // the last one failed
        QVERIFY(sql.out.contains(QStringLiteral("更新成功。1")));
        QVERIFY(sql.out.contains(QStringLiteral("TYPENAME\r\nred\r\n"))); // CSV lines end in CR LF
        QVERIFY(sql.err.contains(QStringLiteral("执行失败：")));
        // Input whose last line has no line end: that line is read all the same, for statements and passwords.
        const Outcome unended = run({"sql"}, "SELECT TYPENAME FROM ZLTYPE WHERE TYPE = 1;");
        QCOMPARE(unended.status, 0);
        QVERIFY(unended.out.contains(QStringLiteral("TYPENAME\r\nred\r\n")));
        QCOMPARE(run({"login", "李四"}, "new.2").status, 0);

        QCOMPARE(run({"user", "add", "E02", "王五", "--question", "q", "--answer", "a"}, "pw\n").status, 0);
        QCOMPARE(count(QStringLiteral("ZLUSERINFO")), qint64(3));
        const Outcome clear = run({"clear", "ZLTYPE"});
        QCOMPARE(clear.status, 0);
        QVERIFY(clear.out.contains(QStringLiteral("ZLTYPE,清空基础类型表,已清除")));
        QCOMPARE(count(QStringLiteral("ZLTYPE")), qint64(0));
        QCOMPARE(count(QStringLiteral("ZLCKINFO")), qint64(1));

        const Outcome restore = run({"restore", fbz});
        QVERIFY2(restore.status == 0, qPrintable(restore.err));
        QCOMPARE(count(QStringLiteral("ZLUSERINFO")), qint64(2)); // E02 came after the backup

        QFile bad(m_home.path() + QStringLiteral("bad.fbz"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(qv::BackupArchive::compress(QByteArray(5000, 'x')));
        bad.close();
        const Outcome refused = run({"restore", bad.fileName()});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains(QStringLiteral("恢复失败。")));
        QCOMPARE(count(QStringLiteral("ZLUSERINFO")), qint64(2));
    }

    // qvkc's login goes through the same count of wrong passwords as the login dialog (李四, E01, comes
    // from operatorsAndRights): after ten failures (the wait is over four minutes) the right password is
    // refused, and the refusal says how long.
    void loginWaitsAfterWrongPasswords()
    {
        {
            qv::Session session(m_home.path());
            session.openLocal(QStringLiteral("我的账套"));
            qv::LoginAttempts attempts(session.connection(), {});
            for (int i = 0; i < 10; ++i)
                attempts.recordFailure(QStringLiteral("E01"), QStringLiteral("李四"),
                                       QStringLiteral("登录失败：密码错误"));
        }
        const Outcome waiting = run({"login", "李四"}, "new.2\n");
        QCOMPARE(waiting.status, 1);
        QVERIFY2(waiting.err.contains(QStringLiteral("密码错误次数过多，请等待 ")), qPrintable(waiting.err));
        qv::Session session(m_home.path());
        session.openLocal(QStringLiteral("我的账套"));
        const auto refused = session.connection().queryOne(
            "SELECT COUNT(*) AS N FROM TABLE_EX2 WHERE FIELD06='E01' AND FIELD05=?",
            {qv::LoginAttempts::kRefused});
        QCOMPARE(refused->integer("N"), qint64(1));
    }
};

QTEST_GUILESS_MAIN(TestQvkcAdmin)
#include "tst_qvkc_admin.moc"

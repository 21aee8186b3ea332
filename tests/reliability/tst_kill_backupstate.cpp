#include "TestSupport.h"
#include "core/Error.h"
#include "services/admin/BackupService.h"
#include "services/session/Session.h"

#include <QTest>

using namespace qv;

// A local backup holds the account set file still with ALTER DATABASE BEGIN BACKUP and lets it go with
// END BACKUP. A backup killed in between (power cut, kill -9) leaves the file in backup mode: changes pile
// up in the ".delta" file beside it, and the next BEGIN BACKUP is refused. The next backup finds that
// state and ends it first.
class TestKillBackupState : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;

    static qint64 backupState(db::Connection& con)
    {
        return con.queryOne("SELECT MON$BACKUP_STATE AS S FROM MON$DATABASE")->integer("S");
    }

private Q_SLOTS:
    void initTestCase()
    {
        qvtest::createAccountSet(home, "shop");
        QDir().mkpath(home.file("Backup"));
    }

    void backupAfterAnInterruptedOne()
    {
        try {
            run();
        } catch (const Error& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

private:
    void run()
    {
        {
            // What a killed backup leaves: the file in backup mode.
            db::ConnectionParams p;
            p.database = home.file("data/shop.FDB");
            db::Connection con(p);
            con.open();
            con.exec("ALTER DATABASE BEGIN BACKUP");
            con.exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('备份中写入')");
            QCOMPARE(backupState(con), qint64(1));
            con.close();
        }
        Session session(home.path());
        session.openLocal("shop");
        session.curUserCode = "admin";
        QCOMPARE(backupState(session.connection()), qint64(1)); // the state outlives the process
        const QString written = BackupService(session).backupLocal(home.file("Backup/after"));
        QCOMPARE(backupState(session.connection()), qint64(0));
        QVERIFY(!QFileInfo::exists(home.file("data/shop.FDB.delta")));
        // The backup holds what was written while the file was in backup mode.
        const QString copy = home.file("copy.FDB");
        BackupService::installVerified(written, copy);
        db::ConnectionParams p;
        p.database = copy;
        db::Connection restored(p);
        restored.open();
        QVERIFY(restored.queryOne("SELECT 1 FROM ZLCKINFO WHERE CKNAME = '备份中写入'"));
        QCOMPARE(backupState(restored), qint64(0));
        // And a second backup goes as usual.
        BackupService(session).backupLocal(home.file("Backup/again"));
    }
};

QTEST_GUILESS_MAIN(TestKillBackupState)
#include "tst_kill_backupstate.moc"

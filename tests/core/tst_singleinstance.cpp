#include "TestSupport.h"
#include "core/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace qv;

class TestSingleInstance : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;

private Q_SLOTS:
    void initTestCase() { qputenv("QUORVANE_LOCK_DIR", home.path().toUtf8()); }

    void secondInstanceIsRefused()
    {
        SingleInstance first;
        QVERIFY(first.tryAcquire());
        SingleInstance second;
        QCOMPARE(second.acquire(), SingleInstance::Outcome::Running);
        first.release();
        QVERIFY(second.tryAcquire());
        second.release();
    }

    // A lock folder that is missing, or a file where the folder should be, is no running instance: it
    // is reported as a folder problem that names the folder.
    void unusableLockFolder_data()
    {
        QTest::addColumn<bool>("fileInTheWay");
        QTest::newRow("missing folder") << false;
        QTest::newRow("a file instead of the folder") << true;
    }
    void unusableLockFolder()
    {
        QFETCH(bool, fileInTheWay);
        const QString folder = home.file(fileInTheWay ? "plain-file" : "no/such/folder");
        if (fileInTheWay) {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        qputenv("QUORVANE_LOCK_DIR", folder.toUtf8());
        SingleInstance instance;
        qputenv("QUORVANE_LOCK_DIR", home.path().toUtf8());
        QCOMPARE(instance.acquire(), SingleInstance::Outcome::FolderUnusable);
        QVERIFY2(instance.problem().contains(QDir::toNativeSeparators(folder)),
                 qPrintable(instance.problem()));
        QVERIFY(!instance.tryAcquire());
        // the usual folder still works
        SingleInstance usual;
        QCOMPARE(usual.acquire(), SingleInstance::Outcome::Acquired);
        usual.release();
    }

    void lockOfADeadProcessIsTakenOver()
    {
        // A process that has ended leaves its lock file behind, as a crash would.
        QProcess p;
        p.start("cat");
        QVERIFY(p.waitForStarted());
        const qint64 deadPid = p.processId(); // read while it runs: an ended process has none
        QVERIFY(deadPid > 0);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        SingleInstance probe;
        QFile f(probe.lockPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(deadPid) + "\nquorvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        f.close();
        QVERIFY(probe.tryAcquire());
        probe.release();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

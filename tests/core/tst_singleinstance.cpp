#include "TestSupport.h"
#include "core/SingleInstance.h"

#include <QProcess>
#include <QtTest>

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
        QVERIFY(!second.tryAcquire());
        first.release();
        QVERIFY(second.tryAcquire());
        second.release();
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

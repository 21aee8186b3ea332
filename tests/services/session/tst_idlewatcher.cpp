/*
 * Checks IdleWatcher on a real connection. After kIdleSeconds ticks without input it detaches the
 * connection; a key press resets the count, and the next query reattaches. The test calls tick()
 * directly, once per idle second, after install().
 */
#include "TestSupport.h"
#include "data/Connection.h"
#include "services/session/IdleWatcher.h"

#include <QCoreApplication>
#include <QTest>

using namespace qv;

class TestIdleWatcher : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;

private Q_SLOTS:
    void offlineAfterNinetyIdleSecondsAndBackOnUse()
    {
        db::ConnectionParams p;
        p.database = qvtest::createAccountSet(home);
        db::Connection con(p);
        con.open();
        IdleWatcher idle(con);
        idle.install();
        // One tick short of kIdleSeconds keeps the connection attached.
        for (int i = 0; i < IdleWatcher::kIdleSeconds - 1; ++i)
            idle.tick();
        QVERIFY(con.isAttached());
        // Input resets the count.
        QEvent key(QEvent::KeyPress);
        // The key goes to the test object, not the watcher, and still resets the count.
        QCoreApplication::sendEvent(this, &key);
        QCOMPARE(idle.idleTicks(), 0);
        for (int i = 0; i < IdleWatcher::kIdleSeconds; ++i)
            idle.tick();
        QVERIFY(!con.isAttached());
        // The next use reconnects without an error.
        QCOMPARE(con.query("SELECT USERCODE FROM ZLUSERINFO").size(), 1);
        QVERIFY(con.isAttached());
        // Two attaches: the open, then the reconnect made by the query.
        QCOMPARE(con.attachCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestIdleWatcher)
#include "tst_idlewatcher.moc"

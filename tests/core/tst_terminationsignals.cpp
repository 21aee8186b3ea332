#include "core/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <csignal>

using qv::TerminationSignals;

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each stop signal reaches the handler on this thread while a nested event loop runs, as it does while
    // a modal dialog or a message box is open; the handler can then leave that loop.
    void signalReachesANestedLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalReachesANestedLoop()
    {
        QFETCH(int, signal);
        QEventLoop modal;
        int calls = 0;
        TerminationSignals stop([&] {
            ++calls;
            modal.exit(7);
        });
        // Handlers installed by someone else in between (the database engine does) are replaced again.
        std::signal(signal, SIG_IGN);
        stop.rearm();
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QTimer::singleShot(10000, &modal, [&] { modal.exit(-1); }); // never reached: the loop would hang
        QCOMPARE(modal.exec(), 7);
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"

#include "TestSupport.h"

#include <QProcess>
#include <QTest>

// Killed clients on an embedded account set: qv_crash repeats one operation, is killed (SIGKILL) while it
// works, and the check then finds every operation in its state before or after and the account set whole.
class TestKillEmbedded : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;

    QString crash(const QStringList& args, int* exitCode)
    {
        QProcess p;
        p.start(QStringLiteral(QV_CRASH_BINARY), args + QStringList{"--home", home.path()});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }
    static int begins(const QString& journal)
    {
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        while (!f.atEnd())
            n += f.readLine().startsWith("begin ") ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        int code = 0;
        const QString out = crash({"init"}, &code);
        QVERIFY2(code == 0, qPrintable(out));
    }

    void killedOperationIsBeforeOrAfter_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("after"); // the kill comes once this many operations have begun
        const char* ops[] = {"save", "audit", "unaudit", "import", "clear", "restore", "backup", "save", "audit", "clear"};
        int i = 0;
        for (const char* op : ops) {
            QTest::addRow("%d-%s", i, op) << QString::fromLatin1(op) << 2 + i % 3;
            ++i;
        }
    }
    void killedOperationIsBeforeOrAfter()
    {
        QFETCH(QString, op);
        QFETCH(int, after);
        const QString journal = home.file(op + ".journal");
        const int already = begins(journal);
        QProcess worker;
        worker.start(QStringLiteral(QV_CRASH_BINARY), {"work", "--op", op, "--journal", journal, "--home", home.path()});
        QVERIFY(worker.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(begins(journal) >= already + after || worker.state() == QProcess::NotRunning, 60000);
        // It was working, not failing; a worker that stopped by itself says why.
        QVERIFY2(worker.state() == QProcess::Running,
                 qPrintable(QString::fromUtf8(worker.readAllStandardOutput() + worker.readAllStandardError())));
        worker.kill(); // SIGKILL
        QVERIFY(worker.waitForFinished(10000));

        int code = 0;
        const QString out = crash({"check", "--op", op, "--journal", journal}, &code);
        QVERIFY2(out.startsWith("OK "), qPrintable(out));
        QCOMPARE(code, 0);
    }

    // The check is not blind: a bill whose lines went missing (as a save committed in two steps would
    // leave it) is reported.
    void checkFindsABillWithoutLines()
    {
        const QString journal = home.file("broken.journal");
        int code = 0;
        crash({"work", "--op", "save", "--journal", journal, "--limit", "1"}, &code);
        QCOMPARE(code, 0);
        crash({"break-lines", "--journal", journal}, &code);
        QCOMPARE(code, 0);
        const QString out = crash({"check", "--op", "save", "--journal", journal}, &code);
        QVERIFY2(out.startsWith("FAIL ") && out.contains(QStringLiteral("单据没有明细")), qPrintable(out));
        QCOMPARE(code, 1);
    }
};

QTEST_GUILESS_MAIN(TestKillEmbedded)
#include "tst_kill_embedded.moc"

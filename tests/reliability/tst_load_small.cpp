#include "TestSupport.h"

#include <QProcess>
#include <QTest>

// A small load run of the real programs: a private server with the account-set service, two clients of
// 20 bills each and a reports client with one server backup, side by side; then the check of the account
// set against what every client was told. Seeds are fixed; the interleaving is the machine's.
class TestLoadSmall : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    QProcess server;
    QStringList connection;

    QStringList clientArgs() const { return {"--home", home.path()}; }

    static QString run(const QStringList& args, int* exitCode, int timeoutMs = 300000)
    {
        QProcess p;
        p.start(QStringLiteral(QV_STRESS_BINARY), args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            *exitCode = -1;
        } else {
            *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        }
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString info = home.file("server.info");
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral(QV_STRESS_BINARY), {"serve", "--home", home.path(), "--info", info});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(info).size() > 0 || server.state() == QProcess::NotRunning, 60000);
        QFile f(info);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the server did not start");
        const QStringList words = QString::fromUtf8(f.readAll()).split(' ');
        QVERIFY(words.size() >= 2);
        connection = {"--home", home.path(), "--server", "127.0.0.1/" + words[0], "--service-port", words[1]};
    }
    void cleanupTestCase()
    {
        server.terminate();
        server.waitForFinished(20000);
    }

    void clientsLoseNothing()
    {
        QList<QProcess*> clients;
        QStringList logs;
        const QString stop = home.file("clients.done");
        for (int i = 1; i <= 2; ++i) {
            auto* p = new QProcess(this);
            logs << home.file(QStringLiteral("client%1.log").arg(i));
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QStringLiteral(QV_STRESS_BINARY), QStringList{"client"} + connection +
                                                             QStringList{"--id", QString::number(i), "--bills", "20",
                                                                         "--seed", QString::number(100 + i), "--log", logs.last()});
            clients << p;
        }
        auto* reports = new QProcess(this);
        logs << home.file("reports.log");
        reports->setProcessChannelMode(QProcess::ForwardedChannels);
        reports->start(QStringLiteral(QV_STRESS_BINARY),
                       QStringList{"reports"} + connection + QStringList{"--log", logs.last(), "--until", stop, "--backups", "1"});
        for (QProcess* p : clients) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        QFile(stop).open(QIODevice::WriteOnly);
        QVERIFY(reports->waitForFinished(300000));
        QCOMPARE(reports->exitCode(), 0);

        int code = 0;
        const QString summary = run(QStringList{"check"} + connection + QStringList{"--logs", logs.join(' ')}, &code);
        qInfo().noquote() << summary;
        QVERIFY2(summary.contains("RESULT clean"), qPrintable(summary));
        QCOMPARE(code, 0);
        // Both clients saved all their bills, and the backup was taken and checked.
        QVERIFY(summary.contains(QRegularExpression("\\nsave +40 +40 ")));
        QVERIFY(summary.contains(QRegularExpression("\\nbackup +1 +1 ")));
        QVERIFY(summary.contains(QRegularExpression("\\nbackup-check +1 +1 ")));
    }

    // The check finds what it is there to find: a stock record changed behind the posting engine's back.
    void checkFindsAStockMismatch()
    {
        int code = 0;
        run(QStringList{"client"} + connection + QStringList{"--id", "9", "--bills", "4", "--seed", "9", "--log", home.file("c9.log")}, &code);
        QCOMPARE(code, 0);
        QVERIFY(run(QStringList{"check"} + connection + QStringList{"--logs", home.file("c9.log")}, &code).contains("RESULT clean"));
        // A stock row that no audited bill explains.
        QVERIFY(run(QStringList{"tamper"} + connection, &code).contains("tampered"));
        const QString summary = run(QStringList{"check"} + connection + QStringList{"--logs", home.file("c9.log")}, &code);
        QCOMPARE(code, 1);
        QVERIFY2(summary.contains("stock mismatches 1"), qPrintable(summary));
    }
};

QTEST_GUILESS_MAIN(TestLoadSmall)
#include "tst_load_small.moc"

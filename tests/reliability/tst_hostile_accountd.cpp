// The account-set service (quorvane-accountd) as a real process on loopback, given malformed, oversized and
// path-traversing requests, more connections than it serves at once, idle connections and clients outside
// its allow list: every request is answered with one line or the connection is refused, the process keeps
// running, and nothing outside its data folder is touched or named.
#include "AccountService.h"
#include "services/accountsets/AccountServiceHandler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString kBusy = QStringLiteral("账套服务繁忙，请稍后再试。");
// Credentials for the backup requests (SYSDBA, "guess"): the service has no database server here, so
// they are never checked; the requests are refused before.
const QByteArray kAuth = "AUTH U1lTREJB Z3Vlc3M=\n";

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a database");
}

// Every file below `dir` with its size and time, to see that nothing changed.
QStringList snapshot(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size()) + QLatin1Char(' ') +
                   it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
    }
    out.sort();
    return out;
}

} // namespace

class TestHostileAccountd : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    QString data;
    QString outsideSnapshotBefore;
    QProcess service;
    quint16 port = 0;

    void start(QProcess& process, quint16& p, const QStringList& args)
    {
        QString problem;
        p = qvtest::startAccountService(process, QStringLiteral(QV_ACCOUNTD_BINARY), data, &problem, args);
        QVERIFY2(p != 0, qPrintable(problem));
    }

    // Sends `request` and reads until the service closes the connection; the bytes it answered.
    static QByteArray exchange(quint16 p, const QByteArray& request, bool* closed = nullptr)
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), p);
        if (!s.waitForConnected(5000))
            return "<no connection>";
        s.write(request);
        s.flush();
        QByteArray answer;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10000))
            answer += s.readAll();
        answer += s.readAll();
        if (closed)
            *closed = s.state() != QAbstractSocket::ConnectedState;
        return answer;
    }

    QStringList outside()
    {
        // The temporary root without the data folder.
        QStringList all = snapshot(root.path());
        all.erase(
            std::remove_if(all.begin(), all.end(), [&](const QString& e) { return e.startsWith(data); }),
            all.end());
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        data = root.path() + QStringLiteral("/data/");
        QVERIFY(QDir().mkpath(data + QStringLiteral("sub")));
        touch(data + QStringLiteral("shop.FDB"));
        touch(data + QStringLiteral("sub/inner.FDB"));
        touch(root.path() + QStringLiteral("/secret.FDB"));
        QVERIFY(QFile::link(root.path() + QStringLiteral("/secret.FDB"), data + QStringLiteral("link.FDB")));
        start(service, port, {});
    }

    void cleanupTestCase()
    {
        service.terminate();
        service.waitForFinished(5000);
    }

    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("answer"); // the start of the one answer line
        const QString missing = QStringLiteral("账套不存在：");
        QTest::newRow("dir") << QByteArray("dir\r\n") << QString();
        QTest::newRow("unknown") << QByteArray("list\n") << QStringLiteral("未知的命令。");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01\x1b[2J\n", 9)
                                << QStringLiteral("未知的命令。");
        QTest::newRow("sql") << kAuth + QByteArray("bak'; DROP TABLE MUTILDBTABLE; --\n") << missing;
        QTest::newRow("parent") << kAuth + QByteArray("bak../secret\n") << missing;
        QTest::newRow("absolute") << kAuth + QByteArray("bak/etc/passwd\n") << missing;
        QTest::newRow("backslashes") << kAuth + QByteArray("bak..\\..\\secret\n") << missing;
        QTest::newRow("subfolder") << kAuth + QByteArray("baksub/inner\n") << missing;
        QTest::newRow("link outside") << kAuth + QByteArray("baklink\n") << missing;
        QTest::newRow("download parent") << kAuth + QByteArray("DBK../secret\n") << missing;
        QTest::newRow("download link") << kAuth + QByteArray("DBKlink\n") << missing;
        QTest::newRow("nul in name") << kAuth + QByteArray("bakshop\x00/../../secret\n", 22) << missing;
        QTest::newRow("long name") << kAuth + kAuth + QByteArray("bak" + QByteArray(4000, 'a') + "\n")
                                   << missing;
        // A real account set, but the service has no database server to back it up with.
        QTest::newRow("backup without server")
            << kAuth + QByteArray("bakshop\n") << QStringLiteral("服务器备份失败：");
        // An older counter, without credentials: told to upgrade, whatever it names.
        QTest::newRow("bare bak") << QByteArray("bakshop\n") << qv::AccountServiceHandler::kAuthRequired;
        QTest::newRow("bare DBK") << QByteArray("DBK../secret\n") << qv::AccountServiceHandler::kAuthRequired;
    }
    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, answer);
        const QStringList before = outside();
        bool closed = false;
        const QByteArray got = exchange(port, request, &closed);
        QVERIFY(closed);
        QVERIFY2(got.endsWith("\r\n") && got.count('\n') == 1, got.constData());
        const QString line = QString::fromUtf8(got).trimmed();
        if (answer.isEmpty())
            QCOMPARE(QDir(line).canonicalPath(), QDir(data).canonicalPath());
        else
            QVERIFY2(line.startsWith(answer), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("secret")) || line.startsWith(QStringLiteral("账套不存在")),
                 qPrintable(line));
        QCOMPARE(outside(), before);
        QCOMPARE(service.state(), QProcess::Running);
    }

    void oversizedRequestDropped()
    {
        // More than a request line may hold, without a line end: the connection is dropped unanswered.
        bool closed = false;
        const QByteArray got = exchange(port, QByteArray(20000, 'x'), &closed);
        QVERIFY(closed);
        QVERIFY2(got.isEmpty(), got.left(200).constData());
        QCOMPARE(service.state(), QProcess::Running);
        QVERIFY(exchange(port, "dir\n").startsWith(data.toUtf8().left(5)));
    }

    void connectionsAreCapped()
    {
        QProcess capped;
        quint16 p = 0;
        start(capped, p, {QStringLiteral("--max-connections"), QStringLiteral("3")});
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 3; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QStringLiteral("127.0.0.1"), p);
            QVERIFY(idle.back()->waitForConnected(5000));
        }
        // The service has taken the three (it answers a fourth only after them).
        QTest::qWait(200);
        for (int i = 0; i < 5; ++i) {
            bool closed = false;
            const QByteArray got = exchange(p, "dir\n", &closed);
            QVERIFY(closed);
            QCOMPARE(QString::fromUtf8(got).trimmed(), kBusy);
        }
        // A place freed is a place served again.
        idle.front()->disconnectFromHost();
        idle.erase(idle.begin());
        QTRY_VERIFY_WITH_TIMEOUT(exchange(p, "dir\n") != (kBusy + QStringLiteral("\r\n")).toUtf8(), 10000);
        QCOMPARE(capped.state(), QProcess::Running);
        capped.terminate();
        QVERIFY(capped.waitForFinished(5000));
    }

    void idleClientsGiveWay()
    {
        QProcess quick;
        quint16 p = 0;
        start(quick, p,
              {QStringLiteral("--max-connections"), QStringLiteral("1"), QStringLiteral("--idle-seconds"),
               QStringLiteral("1")});
        QTcpSocket silent;
        silent.connectToHost(QStringLiteral("127.0.0.1"), p);
        QVERIFY(silent.waitForConnected(5000));
        // A client that never asks is dropped, and its place goes to the next.
        QVERIFY(silent.waitForDisconnected(15000) || silent.state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(QDir(QString::fromUtf8(exchange(p, "dir\n")).trimmed()).canonicalPath(),
                 QDir(data).canonicalPath());
        quick.terminate();
        QVERIFY(quick.waitForFinished(5000));
    }

    // A client that sends a byte now and then never completes a line: it is dropped when its line is
    // due, however busy it looks, and its place goes to the next.
    void dribblersAreDroppedWhenTheirLineIsDue()
    {
        QProcess quick;
        quint16 p = 0;
        start(quick, p,
              {QStringLiteral("--max-connections"), QStringLiteral("1"), QStringLiteral("--idle-seconds"),
               QStringLiteral("1")});
        QTcpSocket dribbler;
        dribbler.connectToHost(QStringLiteral("127.0.0.1"), p);
        QVERIFY(dribbler.waitForConnected(5000));
        for (int i = 0; i < 40 && dribbler.state() == QAbstractSocket::ConnectedState; ++i) {
            dribbler.write("d");
            dribbler.waitForDisconnected(250);
        }
        QCOMPARE(dribbler.state(), QAbstractSocket::UnconnectedState); // dropped within the ten seconds
        QCOMPARE(QDir(QString::fromUtf8(exchange(p, "dir\n")).trimmed()).canonicalPath(),
                 QDir(data).canonicalPath());
        quick.terminate();
        QVERIFY(quick.waitForFinished(5000));
    }

    // One address cannot take every place: its connections beyond the limit are told the service is busy,
    // while another address is still served.
    void oneAddressCannotTakeEveryPlace()
    {
        QProcess limited;
        quint16 p = 0;
        start(limited, p, {QStringLiteral("--max-per-address"), QStringLiteral("2")});
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 2; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QStringLiteral("127.0.0.1"), p);
            QVERIFY(held.back()->waitForConnected(5000));
        }
        QTest::qWait(200);
        QCOMPARE(QString::fromUtf8(exchange(p, "dir\n")).trimmed(), kBusy);
        QTcpSocket other;
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        other.connectToHost(QStringLiteral("127.0.0.1"), p);
        QVERIFY(other.waitForConnected(5000));
        other.write("dir\n");
        QByteArray got;
        while (other.state() == QAbstractSocket::ConnectedState && other.waitForReadyRead(10000))
            got += other.readAll();
        got += other.readAll();
        QCOMPARE(QDir(QString::fromUtf8(got).trimmed()).canonicalPath(), QDir(data).canonicalPath());
        limited.terminate();
        QVERIFY(limited.waitForFinished(5000));
    }

    void burstOfConnections()
    {
        // Many clients at once: each is answered with the folder or told the service is busy.
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 150; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
        }
        for (auto& c : clients) {
            QVERIFY(c->waitForConnected(5000));
            c->write("dir\n");
        }
        int served = 0, busy = 0;
        for (auto& c : clients) {
            QByteArray got;
            while (c->state() == QAbstractSocket::ConnectedState && c->waitForReadyRead(10000))
                got += c->readAll();
            got += c->readAll();
            const QString line = QString::fromUtf8(got).trimmed();
            if (line == kBusy)
                ++busy;
            else if (QDir(line).canonicalPath() == QDir(data).canonicalPath())
                ++served;
            else
                QFAIL(qPrintable(QStringLiteral("unexpected answer: ") + line));
        }
        QCOMPARE(served + busy, 150);
        QVERIFY(served > 0);
        QCOMPARE(service.state(), QProcess::Running);
    }

    void clientsOutsideTheAllowList()
    {
        QProcess guarded;
        quint16 p = 0;
        start(guarded, p, {QStringLiteral("--allow"), QStringLiteral("10.11.12.13")});
        for (const QByteArray& request :
             {QByteArray("dir\n"), QByteArray("bakshop\n"), QByteArray("DBKshop\n")}) {
            bool closed = false;
            const QByteArray got = exchange(p, request, &closed);
            QVERIFY(closed);
            QVERIFY2(got.isEmpty(), got.constData());
        }
        QCOMPARE(guarded.state(), QProcess::Running);
        guarded.terminate();
        QVERIFY(guarded.waitForFinished(5000));

        // In the list: answered.
        QProcess open;
        start(open, p, {QStringLiteral("--allow"), QStringLiteral("127.0.0.0/8")});
        QCOMPARE(QDir(QString::fromUtf8(exchange(p, "dir\n")).trimmed()).canonicalPath(),
                 QDir(data).canonicalPath());
        open.terminate();
        QVERIFY(open.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestHostileAccountd)
#include "tst_hostile_accountd.moc"

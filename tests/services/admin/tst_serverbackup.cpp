#include "AccountService.h"
#include "services/accountsets/AccountSetFactory.h"
#include "BillFixture.h"
#include "FirebirdServer.h"
#include "TestSupport.h"

#include "core/Error.h"
#include "data/DatabaseBuilder.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/accountsets/ServerAccountSets.h"
#include "services/admin/BackupArchive.h"
#include "services/admin/BackupService.h"
#include "services/admin/DatabaseImage.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"

#include <QBuffer>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

using namespace qv;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Backups made by the account-set service on a real Firebird server on loopback: "bak" writes one on the
// server, "DBK" sends one that the client stores as it comes; both restore byte for byte. The service is
// asked over TLS with the database user and password the account set is open with, and serves no one
// else: not an older client without credentials, not a wrong password, not another customer's user,
// never the registry, the template or a file the registry does not list.
class TestServerBackup : public QObject
{
    Q_OBJECT

    qvtest::FirebirdServer server;
    qvtest::TempHome home;
    QProcess accountd;
    quint16 port = 0;
    std::unique_ptr<Session> session;
    QStringList tls;     // the service's --tls-cert and --tls-key
    QString certificate; // the digest of its certificate

    ServiceAccess sysdba() const { return {QStringLiteral("SYSDBA"), server.password(), certificate}; }

    // Sends `request` as it is, in the clear, and reads until the service closes the connection.
    QByteArray exchange(const QByteArray& request)
    {
        QTcpSocket s;
        s.connectToHost(server.host(), port);
        if (!s.waitForConnected(5000))
            return "<no connection>";
        s.write(request);
        QByteArray answer;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(30000))
            answer += s.readAll();
        return answer + s.readAll();
    }

    QStringList backupFiles()
    {
        return QDir(server.dataDir() + QStringLiteral("/Backup")).entryList(QDir::Files | QDir::Hidden);
    }

    QString fbzAsFdb(const QString& fbz, const QString& name)
    {
        const QString target = home.path() + name;
        BackupService::installVerified(fbz, target);
        return target;
    }

    // Starts the account-set service in `process` with the server's login and `extra` options; the port
    // it serves on, or 0 (the case failed).
    quint16 startService(QProcess& process, const QStringList& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_ACCOUNTD_FB_PASSWORD"), server.password());
        process.setProcessEnvironment(env);
        QString problem;
        const quint16 p = qvtest::startAccountService(
            process, QV_ACCOUNTD_BINARY, server.dataDir(), &problem,
            QStringList{QStringLiteral("--fb-port"), QString::number(server.port())} + tls + extra);
        [&] { QVERIFY2(p != 0, qPrintable(problem)); }();
        return p;
    }

    QStringList downloadCopies()
    {
        return QDir(server.dataDir() + QStringLiteral("/Backup"))
            .entryList({QStringLiteral("download-*")}, QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        server.start();
        // The registry lists "shop" and "other"; the folder also holds the template and a set it does not
        // list.
        ServerAccountSets sets(server.params(QString()), server.dataDir() + QStringLiteral("/"),
                               QStringLiteral("888"));
        sets.ensureRegistry();
        sets.create(QStringLiteral("shop"), QString());
        sets.create(QStringLiteral("other"), QString());
        sets.registry().close();
        qv::AccountSetFactory::create(server.params("veVaro.FDB"));
        qv::AccountSetFactory::create(server.params("unlisted.FDB"));
        // Another customer: a database user with rights in "other" only.
        {
            db::Connection other(server.params("other.FDB"));
            other.open();
            other.exec("CREATE USER QV_OTHER PASSWORD 'other-pw' USING PLUGIN Srp");
            other.exec("GRANT ALL ON ZLUSERINFO TO USER QV_OTHER");
            other.close();
        }
        QString problem;
        tls = qvtest::makeServiceCertificate(home.path(), &problem);
        QVERIFY2(!tls.isEmpty(), qPrintable(problem));
        certificate = AccountServiceClient::certificateFileDigest(tls.at(1));
        port = startService(accountd);
        if (QTest::currentTestFailed())
            return;

        session = std::make_unique<Session>(home.path());
        session->openRemote(server.params("shop.FDB"), QStringLiteral("shop"));
        session->initVar();
        session->dbType = Session::Lan;
        session->settings().serverIP = server.host();
        session->curUserCode = QStringLiteral("admin");
        qvtest::auditedBill(session->connection(), BillKind::StockIn, QStringLiteral("总仓"),
                            QStringLiteral("P1"), 6);
    }

    // What the service answers, and that it makes no file for anything it refuses.
    void whoMayHaveWhat_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("answer"); // the start of the one answer line
        const QByteArray sys =
            AccountServiceClient::authLine(QStringLiteral("SYSDBA"), server.password()) + "\r\n";
        const QByteArray wrong =
            AccountServiceClient::authLine(QStringLiteral("SYSDBA"), QStringLiteral("guess")) + "\r\n";
        const QByteArray other =
            AccountServiceClient::authLine(QStringLiteral("QV_OTHER"), QStringLiteral("other-pw")) + "\r\n";
        const QString denied = AccountServiceHandler::kAccessDenied;
        const QString missing = QStringLiteral("账套不存在：");
        QTest::newRow("old bak") << QByteArray("bakshop\r\n") << AccountServiceHandler::kAuthRequired;
        QTest::newRow("old DBK") << QByteArray("DBKshop\r\n") << AccountServiceHandler::kAuthRequired;
        QTest::newRow("old DBK of the registry")
            << QByteArray("DBKMutildb\r\n") << AccountServiceHandler::kAuthRequired;
        QTest::newRow("wrong password, bak") << wrong + "bakshop\r\n" << denied;
        QTest::newRow("wrong password, DBK") << wrong + "DBKshop\r\n" << denied;
        QTest::newRow("malformed credentials")
            << QByteArray("AUTH SYSDBA pw\r\nDBKshop\r\n") << QStringLiteral("身份验证行的格式不对。");
        QTest::newRow("another customer's user") << other + "DBKshop\r\n" << denied;
        QTest::newRow("registry") << sys + "DBKMutildb\r\n" << missing;
        QTest::newRow("registry, other case") << sys + "bakMUTILDB\r\n" << missing;
        QTest::newRow("template") << sys + "DBKveVaro\r\n" << missing;
        QTest::newRow("a file the registry does not list") << sys + "bakunlisted\r\n" << missing;
        QTest::newRow("credentials for one command only") << sys + "dir\r\nbakshop\r\n" << server.dataDir();
        QTest::newRow("STARTTLS with bytes behind it") << QByteArray("STARTTLS\r\n") + sys + "bakshop\r\n"
                                                       << QString();
    }

    void whoMayHaveWhat()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, answer);
        const QStringList before = backupFiles();
        const QString got = QString::fromUtf8(exchange(request));
        if (answer.isEmpty())
            QCOMPARE(got, QString()); // dropped without an answer
        else
            QVERIFY2(got.startsWith(answer) && got.count(QLatin1Char('\n')) == 1, qPrintable(got));
        QCOMPARE(backupFiles(), before);
    }

    // The other customer's user is served its own account set: what refused it above was the right to the
    // set, not the user.
    void aCustomerGetsItsOwnAccountSet()
    {
        const QString got = QString::fromUtf8(
            exchange(AccountServiceClient::authLine(QStringLiteral("QV_OTHER"), QStringLiteral("other-pw")) +
                     "\r\nbakother\r\n"));
        QVERIFY2(got.startsWith(AccountServiceHandler::kBackupDone), qPrintable(got));
        QVERIFY(QFile::remove(got.trimmed().mid(AccountServiceHandler::kBackupDone.size())));
    }

    // The client speaks TLS and checks the service's certificate: the first exchange notes it in
    // SysSet.ini, a different one is refused before the credentials are sent.
    void theCertificateIsCheckedAndNoted()
    {
        session->settings().serviceCert.clear();
        const QString line = BackupService(*session).serverBackup(port);
        QVERIFY2(line.startsWith(AccountServiceHandler::kBackupDone), qPrintable(line));
        QCOMPARE(session->settings().serviceCert, certificate);
        QCOMPARE(Settings::read(home.path()).serviceCert, certificate);
        // Backups are named by the second: this one goes, so that the next case's name is free.
        QVERIFY(QFile::remove(line.mid(AccountServiceHandler::kBackupDone.size())));

        const QStringList before = backupFiles();
        session->settings().serviceCert = QString(64, QLatin1Char('a'));
        try {
            BackupService(*session).serverBackup(port);
            QFAIL("a backup through a service with another certificate");
        } catch (const Error& e) {
            QCOMPARE(e.message(), AccountServiceClient::kCertificateChanged);
        }
        QCOMPARE(backupFiles(), before);
        session->settings().serviceCert = certificate;
    }

    // A client that asks for a download and then floods chunk requests without reading: the service
    // keeps one chunk in flight and reads no more, so its memory stays where it was.
    void floodedDownloadIsHeldBack()
    {
        const auto residentKb = [&] {
            QFile status(QStringLiteral("/proc/%1/status").arg(accountd.processId()));
            if (!status.open(QIODevice::ReadOnly))
                return qint64(-1);
            for (const QByteArray& l : status.readAll().split('\n'))
                if (l.startsWith("VmRSS:"))
                    return l.mid(6).trimmed().split(' ').first().toLongLong();
            return qint64(-1);
        };
        QTcpSocket s;
        s.connectToHost(server.host(), port);
        QVERIFY(s.waitForConnected(5000));
        s.setReadBufferSize(1); // read as little as possible
        s.write(AccountServiceClient::authLine(QStringLiteral("SYSDBA"), server.password()) +
                "\r\nDBKshop\r\n");
        QByteArray answer;
        while (!answer.contains('\n') && s.waitForReadyRead(30000))
            answer += s.read(1);
        QVERIFY2(answer.trimmed().toLongLong() > 0, answer.constData());
        const qint64 before = residentKb();
        QVERIFY(before > 0);
        const QByteArray requests = QByteArray("0\r\n").repeated(8 * 1024); // 8,192 chunks of 64 KiB asked
        s.write(requests);
        for (int i = 0; i < 40 && s.bytesToWrite() > 0; ++i)
            s.waitForBytesWritten(50);
        QTest::qWait(500);
        const qint64 after = residentKb();
        QVERIFY2(after - before < 64 * 1024,
                 qPrintable(QStringLiteral("%1 KB -> %2 KB").arg(before).arg(after)));
        s.abort();
        QTRY_COMPARE_WITH_TIMEOUT(downloadCopies(), QStringList(), 10000);
    }

    void cleanupTestCase()
    {
        session.reset();
        accountd.terminate();
        if (!accountd.waitForFinished(5000)) {
            accountd.kill();
            accountd.waitForFinished(5000);
        }
    }

    void onlyAdminAsks()
    {
        session->curUserCode = QStringLiteral("E01");
        const QStringList before = backupFiles();
        try {
            BackupService(*session).serverBackup(port);
            QFAIL("a backup for an operator other than admin");
        } catch (const Error& e) {
            QCOMPARE(e.message(), BackupService::kAdminOnly);
        }
        session->curUserCode = QStringLiteral("admin");
        QCOMPARE(backupFiles(), before); // nothing reached the server
    }

    void serverBackupRestores()
    {
        const QString line = BackupService(*session).serverBackup(port);
        QVERIFY2(line.startsWith(QStringLiteral("账套已成功备份至服务器：")), qPrintable(line));
        const QString path = line.mid(line.indexOf(QStringLiteral("：")) + 1);
        QVERIFY(path.startsWith(QDir(server.dataDir()).absolutePath()));
        const QString restored = fbzAsFdb(path, QStringLiteral("fromserver.FDB"));
        QCOMPARE(readFile(restored), BackupArchive::decompress(readFile(path)));
        db::ConnectionParams p;
        p.database = restored;
        db::Connection copy(p);
        copy.open();
        QCOMPARE(qvtest::countOf(copy, QStringLiteral("BUSBILL")), qint64(1));
        // The server's account set left the backup state and takes writes again.
        qvtest::auditedBill(session->connection(), BillKind::StockIn, QStringLiteral("总仓"),
                            QStringLiteral("P1"), 1);
    }

    // A backup mode left on the server: by another program it is left alone and the backup refused; left
    // by a service stopped in the middle of a backup (its running mark still there) it is ended by the
    // next backup, which then succeeds.
    void backupModeLeftByAStoppedServiceIsEnded()
    {
        auto backupState = [&] {
            db::Connection c(server.params("shop.FDB"));
            c.open();
            return c.queryOne("SELECT MON$BACKUP_STATE AS S FROM MON$DATABASE")->integer("S");
        };
        {
            db::Connection other(server.params("shop.FDB"));
            other.open();
            other.exec("ALTER DATABASE BEGIN BACKUP");
        }
        QVERIFY(backupState() != 0);
        const QString mark = AccountServiceHandler(server.dataDir()).runningMark(QStringLiteral("shop"));
        QVERIFY(!QFileInfo::exists(mark));

        // Backups are named by the second: the earlier cases' files go, so no name is taken.
        const QDir backups(server.dataDir() + QStringLiteral("/Backup"));
        for (const QString& f : backups.entryList({QStringLiteral("*.fbz")}, QDir::Files))
            QVERIFY(QFile::remove(backups.filePath(f)));
        const QString refused = BackupService(*session).serverBackup(port);
        QVERIFY2(refused.startsWith(QStringLiteral("服务器备份失败：")) &&
                     !refused.contains(DatabaseImage::kTargetExists),
                 qPrintable(refused));
        for (const QString& f : backups.entryList({QStringLiteral("*.fbz")}, QDir::Files))
            QVERIFY(QFile::remove(backups.filePath(f)));
        QVERIFY(backupState() != 0);
        QVERIFY(!QFileInfo::exists(mark));

        QFile left(mark); // what a service killed between BEGIN and END BACKUP leaves
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        const QString line = BackupService(*session).serverBackup(port);
        QVERIFY2(line.startsWith(AccountServiceHandler::kBackupDone), qPrintable(line));
        QCOMPARE(backupState(), qint64(0));
        QVERIFY(!QFileInfo::exists(mark));
        const QString path = line.mid(AccountServiceHandler::kBackupDone.size());
        const QString restored = fbzAsFdb(path, QStringLiteral("aftermark.FDB"));
        QCOMPARE(readFile(restored), BackupArchive::decompress(readFile(path)));
        qvtest::auditedBill(session->connection(), BillKind::StockIn, QStringLiteral("总仓"),
                            QStringLiteral("P1"), 1);
    }

    // The cloud download stores the bytes as they come: the file is in the ".fbz" layout and restores.
    void downloadIsStoredAsItComes()
    {
        session->dbType = Session::Cloud;
        session->cloudKey = QString::fromLatin1(
            QStringLiteral("a b c %1 pw SYSDBA %2").arg(server.host(), certificate).toUtf8().toBase64());
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("down")));
        session->settings().autoDir = home.path() + QStringLiteral("down");
        qint64 last = -1, total = -1;
        const QString file = BackupService(*session).cloudDownload(
            QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)),
            [&](qint64 r, qint64 t) {
                last = r;
                total = t;
            },
            port);
        QCOMPARE(file, home.path() + QStringLiteral("down/DBK_shop_Dbak20240305080706.fbz"));
        // The downloaded backup is for its owner alone (leaving out Qt's "user" bits, a copy of the owner's).
        const QFile::Permissions ownerGroupOther(0x7077);
        QCOMPARE(QFile::permissions(file) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray bytes = readFile(file);
        QCOMPARE(total, qint64(bytes.size()));
        QCOMPARE(last, total);
        QVERIFY(total > AccountServiceClient::kChunkSize); // several chunks
        const QString restored = fbzAsFdb(file, QStringLiteral("downloaded.FDB"));
        QCOMPARE(readFile(restored), BackupArchive::decompress(bytes));
        // The service removed its temporary copy after "END".
        QTRY_COMPARE(QDir(server.dataDir() + QStringLiteral("/Backup"))
                         .entryList({QStringLiteral("download-*")}, QDir::Files)
                         .size(),
                     0);
    }

    // The service killed in the middle of a download: the client says the connection failed and keeps no
    // part of the file; the service, started again, removes the copy it had made and serves the next
    // download, and the account set takes writes.
    void downloadCutOffByAKilledService()
    {
        QVERIFY(session->dbType == Session::Cloud); // set by the case above
        const QDateTime when(QDate(2024, 3, 6), QTime(9, 0, 0));
        try {
            BackupService(*session).cloudDownload(
                when,
                [&](qint64 r, qint64) {
                    if (r > 0 && accountd.state() != QProcess::NotRunning) {
                        accountd.kill();
                        accountd.waitForFinished(5000);
                    }
                },
                port);
            QFAIL("the download ended although the service was killed");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("连接到远程服务器失败。")),
                     qPrintable(e.message()));
        }
        QCOMPARE(
            QDir(home.path() + QStringLiteral("down")).entryList({QStringLiteral("*20240306*")}, QDir::Files),
            QStringList());
        QCOMPARE(downloadCopies().size(), 1); // the killed service's copy

        port = startService(accountd);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(downloadCopies(), QStringList());
        const QString file = BackupService(*session).cloudDownload(when, {}, port);
        const QString restored = fbzAsFdb(file, QStringLiteral("afterkill.FDB"));
        QCOMPARE(readFile(restored), BackupArchive::decompress(readFile(file)));
        qvtest::auditedBill(session->connection(), BillKind::StockIn, QStringLiteral("总仓"),
                            QStringLiteral("P1"), 1);
    }

    // A client that asks for a download and then never for its chunks is dropped after the idle time, and
    // the copy made for it goes; the service serves the next client.
    void stalledDownloadIsDropped()
    {
        QProcess quick;
        const quint16 quickPort =
            startService(quick, {QStringLiteral("--idle-seconds"), QStringLiteral("1"),
                                 QStringLiteral("--max-connections"), QStringLiteral("1")});
        if (QTest::currentTestFailed())
            return;
        QTcpSocket stalled;
        stalled.connectToHost(server.host(), quickPort);
        QVERIFY(stalled.waitForConnected(5000));
        stalled.write(AccountServiceClient::authLine(QStringLiteral("SYSDBA"), server.password()) +
                      "\r\nDBKshop\r\n");
        QByteArray answer;
        while (!answer.contains('\n') && stalled.waitForReadyRead(30000))
            answer += stalled.readAll();
        bool sized = false;
        QVERIFY(answer.trimmed().toLongLong(&sized) > 0 && sized);
        QCOMPARE(downloadCopies().size(), 1);
        // Nothing more is asked: the service hangs up and removes its copy.
        QVERIFY(stalled.state() == QAbstractSocket::UnconnectedState || stalled.waitForDisconnected(15000));
        QTRY_COMPARE_WITH_TIMEOUT(downloadCopies(), QStringList(), 5000);
        // Its one place is free again.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        try {
            AccountServiceClient::download(server.host(), quickPort, QStringLiteral("shop"), sysdba(), sink);
        } catch (const Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(sink.size() > 0);
        // A stop signal ends the service at once and cleanly, also after it has attached to the server.
        quick.terminate();
        QVERIFY(quick.waitForFinished(5000));
        QCOMPARE(quick.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quick.exitCode(), 0);
        QCOMPARE(downloadCopies(), QStringList());
    }

    void unknownAccountSetIsAnswered()
    {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        try {
            AccountServiceClient::download(server.host(), port, QStringLiteral("nothere"), sysdba(), sink);
            QFAIL("downloaded an account set that does not exist");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("账套不存在：nothere"));
        }
        QCOMPARE(sink.size(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"

#include "AccountService.h"
#include "services/accountsets/AccountSetFactory.h"
#include "FirebirdServer.h"
#include "PortLease.h"
#include "TestSupport.h"
#include "core/Error.h"
#include "data/DatabaseBuilder.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/CloudCustomers.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/accountsets/ServerAccountSets.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"

#include <QProcess>
#include <QTest>

using namespace qv;

// LAN mode end to end on loopback: a private Firebird server holding the registry and an account set,
// the account-set service telling where they lie, a login through both, and a forced disconnect.
class TestLanMode : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    qvtest::FirebirdServer server;
    QProcess accountd;
    quint16 servicePort = 0;
    Settings settings;

private Q_SLOTS:
    void initTestCase()
    {
        server.start();
        db::DatabaseBuilder::createRegistry(server.params("Mutildb.FDB"));
        qv::AccountSetFactory::create(server.params("shop.FDB"));
        db::Connection reg(server.params("Mutildb.FDB"));
        reg.open();
        reg.exec("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                 {"shop", QDate(2024, 5, 6), "", "门店"});

        QString problem;
        servicePort = qvtest::startAccountService(accountd, QV_ACCOUNTD_BINARY, server.dataDir(), &problem);
        QVERIFY2(servicePort != 0, qPrintable(problem));

        settings = Settings::load(home.path());
        settings.serverIP = server.host();
        settings.serverPort = QString::number(server.port());
        settings.loginName = QStringLiteral("SYSDBA");
        settings.pwd = server.password();
    }

    void cleanupTestCase()
    {
        accountd.terminate();
        accountd.waitForFinished(5000);
    }

    void serviceTellsTheDataFolder()
    {
        const QString dir = AccountServiceClient::dir(server.host(), servicePort);
        QVERIFY(dir.endsWith('/'));
        QCOMPARE(QDir(dir).absolutePath(), QDir(server.dataDir()).absolutePath());
        const ServiceAccess sysdba{QStringLiteral("SYSDBA"), server.password(), {}};
        QVERIFY(AccountServiceClient::backup(server.host(), servicePort, "../../etc/passwd", sysdba)
                    .startsWith(QStringLiteral("账套不存在")));
    }

    void loginThroughServiceAndServerThenReconnect()
    {
        RemoteAccountSets remote(RemoteAccountSets::Mode::Lan, settings, servicePort);
        remote.connect();
        const auto sets = remote.list();
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets[0].name, QStringLiteral("shop"));

        Session session(home.path());
        session.openRemote(remote.accountSetParams("shop"), "shop");
        const auto login = LoginService(session.connection()).login("admin", "");
        QVERIFY(login.ok);
        QCOMPARE(login.userCode, QStringLiteral("admin"));

        // Another client kills this attachment; the next use reconnects by itself.
        const qint64 before = session.connection().queryOne("SELECT CURRENT_CONNECTION AS C FROM RDB$DATABASE")->integer("C");
        db::Connection admin(server.params("shop.FDB"));
        admin.open();
        admin.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {before});
        const auto after = session.connection().queryOne("SELECT CURRENT_CONNECTION AS C FROM RDB$DATABASE");
        QVERIFY(after);
        QVERIFY(after->integer("C") != before);
        QCOMPARE(session.connection().attachCount(), 2);
        QVERIFY(LoginService(session.connection()).login("admin", "").ok);
    }

    void failuresCarryTheirMessage()
    {
        Settings wrong = settings;
        wrong.pwd = QStringLiteral("wrong");
        RemoteAccountSets remote(RemoteAccountSets::Mode::Lan, wrong, servicePort);
        try {
            remote.connect();
            QFAIL("connected with a wrong password");
        } catch (const Error& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("连接到远程服务器失败。")));
        }
        // A port that this test holds and nothing listens on.
        const qvtest::PortLease unused;
        RemoteAccountSets noService(RemoteAccountSets::Mode::Lan, settings, unused.port());
        QVERIFY_THROWS_EXCEPTION(Error, noService.connect());
    }

    // Cloud mode: the server's Firebird port is fixed (9291) and the registry holds many customers. Each
    // customer's key carries a database user of its own, which opens that customer's account sets and
    // nothing of the others'.
    void cloudCustomersOnlyReachTheirOwnAccountSets()
    {
        qvtest::FirebirdServer cloud;
        cloud.setFixedPort(9291);
        cloud.start();
        db::ConnectionParams admin = cloud.params(QString());
        ServerAccountSets sets(admin, cloud.dataDir(), QStringLiteral("888"));
        QVERIFY(sets.ensureRegistry(true));
        CloudCustomers customers(sets);
        const CloudCustomers::NewCustomer a = customers.add(QStringLiteral("甲商店"), cloud.host());
        const CloudCustomers::NewCustomer b = customers.add(QStringLiteral("乙商店"), cloud.host());
        QVERIFY(a.user != b.user);
        customers.createAccountSet(a.id, QStringLiteral("c1"), QStringLiteral("mine"));
        customers.createAccountSet(b.id, QStringLiteral("c2"), QStringLiteral("not mine"));

        // The key keeps the host and the password in fields four and five and adds the user; the registry
        // keeps only its digest.
        const RemoteAccountSets::CloudKey key = RemoteAccountSets::decodeCloudKey(a.key);
        QCOMPARE(key.host(), cloud.host());
        QCOMPARE(key.user(), a.user);
        QVERIFY(key.password() != cloud.password());
        QVERIFY(!sets.registry().queryOne("SELECT IID FROM ZLCUSTOM WHERE UKEY = ?", {a.key}));
        QVERIFY(!sets.registry().queryOne("SELECT IID FROM ZLCUSTOM WHERE UKEY CONTAINING ?", {key.password()}));

        QProcess service;
        QString problem;
        const quint16 port = qvtest::startAccountService(service, QV_ACCOUNTD_BINARY, cloud.dataDir(), &problem);
        QVERIFY2(port != 0, qPrintable(problem));

        Settings s = settings;
        s.ukey = a.key;
        RemoteAccountSets remote(RemoteAccountSets::Mode::Cloud, s, port);
        remote.connect();
        const auto listed = remote.list();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].name, QStringLiteral("c1"));
        QCOMPARE(remote.accountSetParams("c1").user, a.user);
        {
            Session session(home.path());
            session.openRemote(remote.accountSetParams("c1"), "c1");
            QVERIFY(LoginService(session.connection()).login("admin", "").ok);
            // Writes, generated keys included.
            session.connection().exec("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?)", {"纸箱", 6});
            QCOMPARE(session.connection().queryOne("SELECT COUNT(*) FROM ZLTYPE WHERE TYPENAME = ?", {"纸箱"})
                         ->at(0).toInteger(),
                     1);
        }
        // Customer A's user reads nothing of B's account set, nor the registry's own tables.
        // (Firebird lets any user attach; the rights decide what it can read.)
        db::Connection other(remote.accountSetParams("c2"));
        other.open();
        QVERIFY_THROWS_EXCEPTION(Error, other.query("SELECT COUNT(*) FROM ZLUSERINFO"));
        db::Connection registry(remote.registryParams());
        registry.open();
        QVERIFY_THROWS_EXCEPTION(Error, registry.query("SELECT COUNT(*) FROM ZLCUSTOM"));
        QVERIFY_THROWS_EXCEPTION(Error, registry.query("SELECT COUNT(*) FROM MUTILDBTABLE"));
        // B's key, used with A's user name and B's password, fails the login: the pair belongs together.
        db::ConnectionParams mixed = remote.accountSetParams("c2");
        mixed.password = RemoteAccountSets::decodeCloudKey(b.key).password();
        QVERIFY_THROWS_EXCEPTION(Error, db::Connection(mixed).open());

        service.terminate();
        service.waitForFinished(5000);
    }

    void qvkcLogsInOverTheLan()
    {
        Settings::writeValue(home.path(), "Servercfg", "PWD", QString::fromLatin1(server.password().toUtf8().toBase64()));
        Settings::writeValue(home.path(), "Servercfg", "LoginName", "SYSDBA");
        QProcess kc;
        kc.start(QVKC_BINARY, {"--home", home.path(), "login", "admin", "--server",
                               QStringLiteral("%1/%2").arg(server.host()).arg(server.port()), "--service-port",
                               QString::number(servicePort)});
        QVERIFY(kc.waitForStarted());
        kc.write("\n");
        kc.closeWriteChannel();
        QVERIFY(kc.waitForFinished(30000));
        QCOMPARE(kc.exitCode(), 0);
        QVERIFY(QString::fromUtf8(kc.readAllStandardOutput()).contains("shop"));
        // The password never reaches the command line: a wrong one on standard input is refused.
        kc.start(QVKC_BINARY, {"--home", home.path(), "login", "admin", "--server",
                               QStringLiteral("%1/%2").arg(server.host()).arg(server.port()), "--service-port",
                               QString::number(servicePort)});
        kc.write("bad\n");
        kc.closeWriteChannel();
        QVERIFY(kc.waitForFinished(30000));
        QCOMPARE(kc.exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLanMode)
#include "tst_lanmode.moc"

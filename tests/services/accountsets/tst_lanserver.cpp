/*
 * Runs the server setup script in a private temporary prefix on leased loopback ports, then checks
 * what it leaves behind and how clients use it. initTestCase runs the script once, reads the
 * generated password and certificate digest from its output, and points a counter folder at the
 * server; the later tests rely on that state. The helpers run, setup, counter and onServer wrap
 * each child process into an Outcome, so a test checks only exit status and output text.
 * cleanupTestCase stops the servers through the script's stop mode. A terminate handler reuses the
 * stored script path and prefix to stop them if an exception escapes a test.
 */
#include "PortLease.h"
#include "TestSupport.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/admin/BackupArchive.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

// The servers that the set-up started are no children of this test: should the test end through
// std::terminate (an exception that escaped a test function), they are stopped before it goes.
QString g_stopCommand[2];

// Installed with std::set_terminate, so it must not return: it runs the script's stop mode
// synchronously and then aborts, as the default handler would.
[[noreturn]] void stopServersAndAbort()
{
    // The command stays empty until initTestCase fills it, so a terminate before then only aborts.
    if (!g_stopCommand[0].isEmpty())
        QProcess::execute(QStringLiteral("bash"), {g_stopCommand[0], "--prefix", g_stopCommand[1], "--stop"});
    std::abort();
}

} // namespace

// The LAN server as a shop sets it up: scripts/server-setup.sh in a private prefix (its own Firebird
// configuration and security database, loopback, leased ports), then a counter's whole way through it:
// the account sets listed by the service, a login, a bill saved and audited, a backup made on the server.
class TestLanServer : public QObject
{
    Q_OBJECT

    struct Outcome
    {
        // Stays -1 when the process did not start, timed out or did not exit normally; otherwise
        // it is the exit code.
        int status = -1;
        QString out;
        QString err;
    };

    // Holds the whole server installation; it is removed with the test object, after
    // cleanupTestCase has stopped the servers.
    QTemporaryDir m_prefix;
    qvtest::TempHome m_counter; // a counter's program folder
    // Created in initTestCase; both ports go to the setup script and to every client call, so they
    // stay held for the test's whole life.
    std::unique_ptr<qvtest::PortLease> m_fbPort;
    std::unique_ptr<qvtest::PortLease> m_servicePort;
    QString m_password;
    QString m_certificate; // SHA-256 of the service's certificate, as the setup showed it
    // Set as soon as the setup has been run, even if it failed, so cleanup still tries to stop
    // whatever part of the server it started.
    bool m_started = false;

    QString script() const
    {
        // Resolved from the QV_TEST_SOURCE_DIR environment variable; initTestCase fails early if
        // the file is not there.
        return qEnvironmentVariable("QV_TEST_SOURCE_DIR") + "/../scripts/server-setup.sh";
    }
    QString binFolder() const { return QFileInfo(QStringLiteral(QVKC_BINARY)).absolutePath(); }
    QString prefixFile(const QString& relative) const { return m_prefix.filePath(relative); }
    QString dataDir() const { return prefixFile("data"); }
    QString server() const { return QStringLiteral("127.0.0.1/%1").arg(m_fbPort->port()); }

    // Standard input is always closed after the optional write, so a child that reads it sees end
    // of file instead of waiting for more.
    static Outcome run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess process;
        process.start(program, arguments);
        Outcome o;
        if (!process.waitForStarted())
            return o;
        if (!input.isNull())
            process.write(input);
        process.closeWriteChannel();
        // 300000 ms is five minutes, room for the setup to create databases; a hung child is
        // killed and reaped so it does not outlive the test, and the Outcome keeps status -1.
        if (!process.waitForFinished(300000)) {
            process.kill();
            process.waitForFinished();
            return o;
        }
        // A crash leaves status at -1, although the output is still collected.
        if (process.exitStatus() == QProcess::NormalExit)
            o.status = process.exitCode();
        o.out = QString::fromUtf8(process.readAllStandardOutput());
        o.err = QString::fromUtf8(process.readAllStandardError());
        return o;
    }

    // Every call passes the same leased ports, so a second run targets the servers already
    // started; input is what the script reads on standard input.
    Outcome setup(const QString& prefix, const QByteArray& input = {}) const
    {
        return run(QStringLiteral("bash"),
                   {script(), "--prefix", prefix, "--bin", binFolder(), "--port",
                    QString::number(m_fbPort->port()), "--service-port",
                    QString::number(m_servicePort->port())},
                   input);
    }

    // qvkc on the counter, in LAN mode against the server.
    Outcome counter(QStringList arguments, const QByteArray& input = {}) const
    {
        // The counter's own home folder supplies the settings written in initTestCase; the added
        // arguments only say where the server and the service are.
        arguments << "--server" << server() << "--service-port" << QString::number(m_servicePort->port());
        return run(QStringLiteral(QVKC_BINARY), QStringList{"--home", m_counter.path()} + arguments, input);
    }

    // qvkc on the server machine, with the setup's password file.
    Outcome onServer(QStringList arguments, const QByteArray& input = {}) const
    {
        // Uses a separate admin home inside the prefix and takes the database password from the
        // setup's file.
        arguments << "--server" << server() << "--service-port" << QString::number(m_servicePort->port())
                  << "--db-password-file" << prefixFile("etc/dbpassword");
        return run(QStringLiteral(QVKC_BINARY), QStringList{"--home", prefixFile("admin")} + arguments,
                   input);
    }

    static QString readFile(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file yields an empty string, so pid() returns empty for a server
        // that has no pid file.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The script records each server's process id under run/; the names used are firebird and
    // accountd.
    QString pid(const QString& name) const { return readFile(prefixFile("run/" + name + ".pid")).trimmed(); }

    // When the server made the registry and the first account set.
    QStringList creationTimes() const
    {
        QStringList out;
        // Reads the creation time stored inside each database (MON$DATABASE), which only a
        // recreated database would change.
        for (const QString& file : {QStringLiteral("Mutildb.FDB"), QStringLiteral("我的账套.FDB")}) {
            db::ConnectionParams p;
            p.host = QStringLiteral("127.0.0.1");
            p.port = QString::number(m_fbPort->port());
            p.password = m_password;
            p.database = QDir(dataDir()).filePath(file);
            db::Connection con(p);
            con.open();
            // Millisecond precision, so two creations within the same second still compare
            // unequal.
            out << con.queryOne("SELECT MON$CREATION_DATE FROM MON$DATABASE")
                       ->at(0)
                       .toDateTime()
                       .toString(Qt::ISODateWithMs);
        }
        return out;
    }

    Settings counterSettings() const
    {
        // Settings with which RemoteAccountSets reaches the private server directly as SYSDBA with
        // the generated password.
        Settings s = Settings::load(m_counter.path());
        s.serverIP = QStringLiteral("127.0.0.1");
        s.serverPort = QString::number(m_fbPort->port());
        s.loginName = QStringLiteral("SYSDBA");
        s.pwd = m_password;
        return s;
    }

    // The local addresses (hex, as /proc/net shows them) that listen on TCP `port`.
    static QStringList listeningAddresses(quint16 port)
    {
        QStringList out;
        // Both the IPv4 and the IPv6 tables are read, since an IPv6 socket can also accept IPv4; a
        // table that cannot be opened is skipped.
        for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
            QFile f(table);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : f.readAll().split('\n')) {
                // After simplified(), field 1 is the local address:port in hex and field 3 the
                // state; the header row fails the state test and is skipped.
                const QList<QByteArray> fields = line.simplified().split(' ');
                if (fields.size() < 4 || fields.at(3) != "0A") // 0A: listening
                    continue;
                const QList<QByteArray> local = fields.at(1).split(':');
                // The port is hex too: port 40000 appears as 9C40.
                if (local.size() == 2 && local.at(1).toUInt(nullptr, 16) == port)
                    out << QString::fromLatin1(local.at(0));
            }
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Order matters: the ports are leased before the script runs, and the terminate handler is
        // installed before the first server can start.
        QVERIFY(m_prefix.isValid());
        QVERIFY2(QFileInfo::exists(script()), qPrintable(script()));
        m_fbPort = std::make_unique<qvtest::PortLease>();
        m_servicePort = std::make_unique<qvtest::PortLease>();
        // No password on standard input: the setup makes one and shows it once.
        g_stopCommand[0] = script();
        g_stopCommand[1] = m_prefix.path();
        std::set_terminate(stopServersAndAbort);
        // m_started is set before the status check, because QVERIFY returns from the function on
        // failure and cleanup must still stop a partly started server.
        const Outcome o = setup(m_prefix.path(), QByteArray(""));
        m_started = true;
        QVERIFY2(o.status == 0, qPrintable(o.out + o.err));
        const QRegularExpressionMatch shown =
            QRegularExpression(QStringLiteral("SA用户密码：\\s+(\\S+)\\n")).match(o.out);
        QVERIFY2(shown.hasMatch(), qPrintable(o.out));
        m_password = shown.captured(1);
        QVERIFY(m_password.size() >= 24);
        QCOMPARE(o.out.count(m_password), 1);
        QVERIFY(!o.err.contains(m_password));
        QVERIFY(o.out.contains(QStringLiteral("服务器端口号：")));
        QVERIFY(o.out.contains(QString::number(m_fbPort->port())));
        // The digest is 64 lowercase hex characters, kept to compare with the certificate file and
        // with what the counter records on its first TLS contact.
        const QRegularExpressionMatch digest =
            QRegularExpression(QStringLiteral("Service certificate:\\s+SHA-256 ([0-9a-f]{64})")).match(o.out);
        QVERIFY2(digest.hasMatch(), qPrintable(o.out));
        m_certificate = digest.captured(1);

        // The counter is pointed at the server as "服务器配置程序" would do it.
        Settings::writeValue(m_counter.path(), "Servercfg", "ServerIP", "127.0.0.1");
        // The password is stored Base64-encoded under PWD; ServerIP and ServerPort tell qvkc on
        // the counter where the server is.
        Settings::writeValue(m_counter.path(), "Servercfg", "ServerPort", QString::number(m_fbPort->port()));
        Settings::writeValue(m_counter.path(), "Servercfg", "PWD",
                             QString::fromLatin1(m_password.toUtf8().toBase64()));
    }

    void cleanupTestCase()
    {
        // Skipped when initTestCase never reached the script; a failed stop is reported with the
        // script's error output.
        if (m_started) {
            const Outcome o = run(QStringLiteral("bash"), {script(), "--prefix", m_prefix.path(), "--stop"});
            QVERIFY2(o.status == 0, qPrintable(o.err));
        }
    }

    void theSetupKeepsItsSecret()
    {
        const QString file = prefixFile("etc/dbpassword");
        // The file holds the password plus one newline and grants no access to group or others.
        QCOMPARE(readFile(file), m_password + '\n');
        QCOMPARE(QFileInfo(file).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        // Never on a command line, in a log or in the unit.
        for (const QString& name : {QStringLiteral("firebird"), QStringLiteral("accountd")}) {
            // Each pid file must name a live process, whose NUL-separated /proc cmdline must not
            // contain the password bytes.
            const QString id = pid(name);
            QVERIFY2(!id.isEmpty() && QFileInfo::exists("/proc/" + id), qPrintable(name));
            QFile cmdline("/proc/" + id + "/cmdline");
            QVERIFY(cmdline.open(QIODevice::ReadOnly));
            QVERIFY(!cmdline.readAll().contains(m_password.toUtf8()));
        }
        for (const QString& f :
             {QStringLiteral("log/firebird.out"), QStringLiteral("log/accountd.log"),
              QStringLiteral("systemd/quorvane-accountd.service"), QStringLiteral("firebird/firebird.conf")})
            QVERIFY2(!readFile(prefixFile(f)).contains(m_password), qPrintable(f));
        // The service's key is the owner's alone; its certificate's digest is the one shown.
        QCOMPARE(QFileInfo(prefixFile("etc/accountd.key")).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(AccountServiceClient::certificateFileDigest(prefixFile("etc/accountd.crt")), m_certificate);
        const QString unit = readFile(prefixFile("systemd/quorvane-accountd.service"));
        QVERIFY(unit.contains(QStringLiteral("Restart=on-failure")));
        QVERIFY(unit.contains(QStringLiteral("--allow 127.0.0.1 ")));
        QVERIFY(unit.contains(QStringLiteral("LoadCredential=dbpassword:") + prefixFile("etc/dbpassword")));
        // The unit as systemd itself reads it (its paths, user and specifiers).
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        QVERIFY2(!analyze.isEmpty(), "systemd-analyze is missing (package systemd)");
        // Warnings count as failures: standard error must be empty as well as the status zero.
        const Outcome verified = run(analyze, {"verify", prefixFile("systemd/quorvane-accountd.service")});
        QVERIFY2(verified.status == 0 && verified.err.trimmed().isEmpty(),
                 qPrintable(verified.out + verified.err));
    }

    void theDataFolderBelongsToTheServer()
    {
        // Both databases and the setup's hidden file must exist and belong to the effective user.
        for (const QString& f : {QStringLiteral("Mutildb.FDB"), QStringLiteral("我的账套.FDB"),
                                 QStringLiteral(".quorvane-server")}) {
            struct stat st
            {
            };
            QVERIFY2(::stat(QFile::encodeName(QDir(dataDir()).filePath(f)).constData(), &st) == 0,
                     qPrintable(f));
            // In a private prefix the server runs as the one who ran the setup.
            QCOMPARE(st.st_uid, ::geteuid());
        }
        const QString fbConf = readFile(prefixFile("firebird/firebird.conf"));
        QVERIFY(fbConf.contains(QStringLiteral("RemoteServicePort = %1").arg(m_fbPort->port())));
        // The private server listens on the loopback address only (a port given on its command line would
        // have it listen on every interface).
        const QStringList listening = listeningAddresses(m_fbPort->port());
        QVERIFY(!listening.isEmpty());
        // Only the IPv4 loopback entry and its IPv4-mapped IPv6 form pass; any other address, the
        // wildcard included, fails.
        for (const QString& address : listening)
            QVERIFY2(address == QLatin1String("0100007F") ||
                         address == QLatin1String("0000000000000000FFFF00000100007F"),
                     qPrintable(listening.join(' ')));
        QVERIFY(
            fbConf.contains(QStringLiteral("SecurityDatabase = ") + prefixFile("firebird/security3.fdb")));
    }

    void aSecondRunChangesNothing()
    {
        // Snapshots the password file, both pids and the creation times, reruns the setup while
        // offering a different password, and expects all of them unchanged.
        const QString before = readFile(prefixFile("etc/dbpassword"));
        const QString firebird = pid("firebird"), accountd = pid("accountd");
        const QStringList created = creationTimes();
        // An empty entry would mean a failed read, which would make the later equality
        // meaningless.
        QVERIFY(!created.contains(QString()));
        const Outcome o = setup(m_prefix.path(), QByteArray("another-password-1\n"));
        QVERIFY2(o.status == 0, qPrintable(o.out + o.err));
        QVERIFY(!o.out.contains(m_password));
        QVERIFY(!o.out.contains(QStringLiteral("another-password-1")));
        QCOMPARE(readFile(prefixFile("etc/dbpassword")), before);
        QCOMPARE(pid("firebird"), firebird);
        QCOMPARE(pid("accountd"), accountd);
        // The messages for a new registry and a new account set must not appear, so neither was
        // created again.
        QVERIFY(!o.out.contains(QStringLiteral("已建立账套管理文件")));
        QVERIFY(!o.out.contains(QStringLiteral("建立账套成功")));
        // The same databases, not new ones (a read through the server touches the files, so their times say
        // nothing).
        QCOMPARE(creationTimes(), created);
        QCOMPARE(QDir(dataDir()).entryList({"*.FDB"}), (QStringList{"Mutildb.FDB", "我的账套.FDB"}));
    }

    void theSetupLeavesAnotherProgramsFolderAlone()
    {
        // A data folder holding a file the setup did not make must stop the script with status 1
        // before it writes anything or starts a server.
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkpath("data"));
        QFile foreign(other.filePath("data/orders.db"));
        QVERIFY(foreign.open(QIODevice::WriteOnly) && foreign.write("not ours") == 8);
        foreign.close();
        const Outcome o = setup(other.path(), QByteArray(""));
        QCOMPARE(o.status, 1);
        QVERIFY2(o.err.contains(QStringLiteral("another program")), qPrintable(o.err));
        // QDir::Hidden, so a hidden file left by the setup would show up as well.
        QCOMPARE(QDir(other.filePath("data")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"orders.db"});
        QVERIFY(!QFileInfo::exists(other.filePath("run/firebird.pid")));
    }

    void aCounterWorksThroughTheServer()
    {
        // The account sets as the selection dialog lists them.
        RemoteAccountSets remote(RemoteAccountSets::Mode::Lan, counterSettings(), m_servicePort->port());
        // The service first reports the data folder and the one account set; then logins in a
        // session show that only the right password passes.
        remote.connect();
        QCOMPARE(QDir(remote.serverDir()).absolutePath(), QDir(dataDir()).absolutePath());
        const QList<AccountSetInfo> sets = remote.list();
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets[0].name, QStringLiteral("我的账套"));
        {
            Session session(m_counter.path());
            session.openRemote(remote.accountSetParams(sets[0].name), sets[0].name);
            QVERIFY(LoginService(session.connection()).login("admin", "").ok);
            QVERIFY(!LoginService(session.connection()).login("admin", "wrong").ok);
        }

        // Base data, a stock-in bill saved and audited, as the counter's qvkc does it.
        const Outcome cls = counter({"class", "add", "ZlSpClass", "五金"});
        QVERIFY2(cls.status == 0, qPrintable(cls.err));
        Outcome o = counter({"product", "add", "螺丝", "--code", "P1", "--class", cls.out.trimmed()});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        o = counter({"warehouse", "add", "总仓", "--keeper", "张三"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QTemporaryFile bill;
        QVERIFY(bill.open());
        // Prices are JSON strings; a quantity of 12 becomes the bill's BILLQTY and the stock of 12
        // checked in the restored copy.
        bill.write(R"({"warehouse":"总仓","handler":"张三","partner_name":"甲供应商","type":"采购入库",
                       "lines":[{"code":"P1","qty":12,"price":"2.5"}]})");
        bill.close();
        const Outcome added = counter({"bill", "add", "RK", bill.fileName()});
        QVERIFY2(added.status == 0, qPrintable(added.err));
        // bill add prints the new bill's code, which starts with RK. for this kind of bill; audit
        // takes that code.
        const QString code = added.out.trimmed();
        QVERIFY2(code.startsWith(QStringLiteral("RK.")), qPrintable(code));
        o = counter({"bill", "audit", code});
        QVERIFY2(o.status == 0, qPrintable(o.err));

        // A backup through the service, made on the server while the account set is in use.
        Session inUse(m_counter.path());
        // The open session keeps an attachment on the database, and the query proves it is live
        // before the backup is requested.
        inUse.openRemote(remote.accountSetParams("我的账套"), "我的账套");
        QVERIFY(inUse.connection().queryOne("SELECT COUNT(*) FROM BUSBILL"));
        const QStringList before = QDir(dataDir() + "/Backup").entryList({"*.fbz"});

        // The counter's admin asks for it (the operator's password on standard input).
        const Outcome asked = counter({"accountset", "backup", "我的账套"}, "\n");
        QVERIFY2(asked.status == 0, qPrintable(asked.err));
        const QString answer = asked.out.trimmed();
        // The answer is kBackupDone followed by the archive's path on the server, which must lie
        // in the data folder's Backup subfolder.
        const QString lead = AccountServiceHandler::kBackupDone;
        QVERIFY2(answer.startsWith(lead), qPrintable(answer));
        const QString file = answer.mid(lead.size());
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(dataDir() + "/Backup").absolutePath());
        // It went over TLS: the counter noted the service's certificate.
        QCOMPARE(Settings::read(m_counter.path()).serviceCert, m_certificate);
        QFile archive(file);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // decompress yields the raw database bytes, which are written to a local file below.
        const QByteArray restored = BackupArchive::decompress(archive.readAll());
        // Nothing but the finished backup is left behind.
        QCOMPARE(QDir(dataDir() + "/Backup").entryList(QDir::Files | QDir::Hidden).size(), before.size() + 1);

        // The restored file is an ordinary database holding the audited bill and its stock.
        qvtest::TempHome restoreHome;
        const QString copy = restoreHome.file("restored.FDB");
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(restored) == restored.size());
        out.close();
        // Only the database path is set, with no host or port as in creationTimes.
        db::ConnectionParams p;
        p.database = copy;
        db::Connection con(p);
        con.open();
        const auto header = con.queryOne("SELECT ISSH, BILLQTY FROM BUSBILL WHERE BILLCODE = ?", {code});
        QVERIFY(header);
        QVERIFY(header->at(0).toBool());
        // Decimals are compared by raw value, so the stored quantity must equal
        // Decimal::fromInt(12) exactly.
        QCOMPARE(header->at(1).toDecimal().raw(), Decimal::fromInt(12).raw());
        const auto stock =
            con.queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?", {"总仓", "P1"});
        QVERIFY(stock);
        QCOMPARE(stock->at(0).toDecimal().raw(), Decimal::fromInt(12).raw());
    }

    void accountSetsAreAdministeredOnTheServer()
    {
        // The new file must belong to the effective user, like the databases the setup made.
        Outcome o = onServer({"accountset", "create", "门店B", "--note", "二号店"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QCOMPARE(o.out.trimmed(), QStringLiteral("建立账套成功。"));
        struct stat st
        {
        };
        QVERIFY(::stat(QFile::encodeName(QDir(dataDir()).filePath("门店B.FDB")).constData(), &st) == 0);
        QCOMPARE(st.st_uid, ::geteuid());

        // 门店b differs from 门店B only in case, yet it is refused as an existing file.
        o = onServer({"accountset", "create", "门店b"});
        QCOMPARE(o.status, 1);
        QCOMPARE(o.err.trimmed(), QStringLiteral("qvkc：该账套文件已存在，请重新输入。"));
        // A name with a path part is refused before any file is made.
        o = onServer({"accountset", "create", "../escape"});
        QCOMPARE(o.status, 1);
        QCOMPARE(o.err.trimmed(), QStringLiteral("qvkc：账套名称不能含有路径或控制字符，请使用数字或字母。"));

        // The counter sees it in the list.
        o = counter({"accountset", "list"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        // list prints each set as name, creation date and note separated by commas.
        QVERIFY2(o.out.contains(QStringLiteral("门店B,") + QDate::currentDate().toString(Qt::ISODate) +
                                QStringLiteral(",二号店")),
                 qPrintable(o.out));

        // Standard input carries the old password, the new one and its repeat; 888 is the old
        // password accepted, and a mismatch or a wrong old password leaves it unchanged.
        o = onServer({"accountset", "passwd", "门店B"}, "888\nnew1\nnew2\n");
        QCOMPARE(o.err.trimmed(), QStringLiteral("qvkc：两次输入的新密码不一样，请重新输入。"));
        o = onServer({"accountset", "passwd", "门店B"}, "999\nnew1\nnew1\n");
        QCOMPARE(o.err.trimmed(), QStringLiteral("qvkc：输入的账套旧密码不正确，请重试。"));
        o = onServer({"accountset", "passwd", "门店B"}, "888\nnew1\nnew1\n");
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QCOMPARE(o.out.trimmed(), QStringLiteral("该账套的新密码修改成功，请记住新密码。"));

        // Deleting asks for the set's password, and 888 is stale after the change, so this attempt
        // fails.
        o = onServer({"accountset", "delete", "门店B"}, "888\n");
        QCOMPARE(o.err.trimmed(), QStringLiteral("qvkc：您提供的账套密码不正确，不能删除。"));
        {
            // A counter that has the account set open keeps it from being deleted.
            RemoteAccountSets remote(RemoteAccountSets::Mode::Lan, counterSettings(), m_servicePort->port());
            // An attachment from the counter is held open during the delete, so the delete fails
            // and the file stays.
            remote.connect();
            db::Connection open(remote.accountSetParams("门店B"));
            open.open();
            o = onServer({"accountset", "delete", "门店B"}, "new1\n");
            QCOMPARE(o.status, 1);
            QCOMPARE(o.err.trimmed(), QStringLiteral("qvkc：删除账套失败。"));
            QVERIFY(QFileInfo::exists(QDir(dataDir()).filePath("门店B.FDB")));
        }
        o = onServer({"accountset", "delete", "门店B"}, "new1\n");
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QVERIFY(!QFileInfo::exists(QDir(dataDir()).filePath("门店B.FDB")));
        o = onServer({"accountset", "list"});
        // The output has two lines: the header and the one remaining set.
        QCOMPARE(o.out.count('\n'), 2); // header and 我的账套
        // A second delete finds no file and reports that.
        o = onServer({"accountset", "delete", "门店B"}, "new1\n");
        QCOMPARE(o.err.trimmed(), QStringLiteral("qvkc：当前选中的账套文件不存在，删除失败。"));
    }

    void theServiceRefusesClientsOutsideItsList()
    {
        // 127.0.0.2 is a loopback address too, but not in the prefix's allow list (127.0.0.1).
        QTcpSocket socket;
        QVERIFY(socket.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_servicePort->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("dir\r\n");
        socket.waitForBytesWritten(5000);
        // Refusal shows either as no data within five seconds or as an empty read.
        QVERIFY(!socket.waitForReadyRead(5000) || socket.readAll().isEmpty());
        // The service logs the refused address.
        QVERIFY(readFile(prefixFile("log/accountd.log")).contains(QStringLiteral("refused 127.0.0.2")));
        // An allowed client is answered.
        QCOMPARE(QDir(AccountServiceClient::dir("127.0.0.1", m_servicePort->port())).absolutePath(),
                 QDir(dataDir()).absolutePath());
    }
};

QTEST_GUILESS_MAIN(TestLanServer)
#include "tst_lanserver.moc"

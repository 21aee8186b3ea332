/*
 * Exercises the account-set layer end to end against real files in a temporary home: the local
 * registry that creates, lists, renames passwords for and deletes account sets, the decoding of
 * cloud keys and the connection settings derived from them, and the service handler that answers
 * folder, backup and download commands for one data folder. Each slot builds its own state under
 * the shared temporary home, so their order matters only where a folder is reused. Failures are
 * checked by the exact message and kind of the thrown Error, which pins the user-facing wording as
 * part of the behaviour.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/session/PasswordHash.h"

#include <QProcess>
#include <QTest>

using namespace qv;

class TestAccountSets : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;

    // Runs f and returns the message of the Error it throws, storing its kind when asked. The "(no
    // error)" text makes a QCOMPARE show a readable mismatch when nothing was thrown.
    static QString failure(const std::function<void()>& f, Error::Kind* kind = nullptr)
    {
        try {
            f();
        } catch (const Error& e) {
            if (kind)
                *kind = e.kind();
            return e.message();
        }
        return QStringLiteral("(no error)");
    }

private Q_SLOTS:
    void createListDeleteAndPasswords()
    {
        LocalAccountSets sets(home.path(), "888");
        QVERIFY(sets.ensureInstalled());
        // The first call installs and reports true; the second finds the install already there and
        // reports false.
        QVERIFY(!sets.ensureInstalled());
        QVERIFY(sets.list().isEmpty());
        // Taken before create so the stored creation day can be checked against it.
        const QDate day = QDate::currentDate();
        // Name and note are stored trimmed, as the next comparisons show.
        sets.create(" abc ", " 说明 ");
        const auto list = sets.list();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].name, QStringLiteral("abc"));
        QCOMPARE(list[0].note, QStringLiteral("说明"));
        QVERIFY2(qvtest::isDaySince(list[0].created, day), qPrintable(list[0].created.toString()));
        QVERIFY(QFile::exists(home.file("data/abc.FDB")));
        const QString pw = sets.registry().queryOne("SELECT DBPWD FROM MUTILDBTABLE")->text("DBPWD");
        QVERIFY(PasswordHash::isHash(pw) && PasswordHash::verify(pw, "888"));

        Error::Kind kind{};
        // "abc" already exists, so "ABC" collides with it: names are compared without regard to
        // case.
        QCOMPARE(failure([&] { sets.create("ABC", ""); }, &kind),
                 QStringLiteral("该账套文件已存在，请重新输入。"));
        QCOMPARE(kind, Error::Kind::Invalid);
        QCOMPARE(failure([&] { sets.create("vevaro.fdb", ""); }),
                 QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。"));
        QCOMPARE(failure([&] { sets.create("veVaro", ""); }),
                 QStringLiteral("该账套文件已存在，请重新输入。"));
        QCOMPARE(failure([&] { sets.create("  ", ""); }),
                 QStringLiteral("请输入账套名称，请使用数字或字母。"));
        // A name with a path part is refused before any file is made, so nothing appears outside
        // the data folder.
        QVERIFY(failure([&] { sets.create("../evil", ""); }).contains("路径"));
        QVERIFY(!QFile::exists(home.file("evil.FDB")));

        // Password change: the new entries are compared before the old one is checked.
        QCOMPARE(failure([&] { sets.changePassword("abc", "wrong", "1", "2"); }),
                 QStringLiteral("两次输入的新密码不一样，请重新输入。"));
        QCOMPARE(failure([&] { sets.changePassword("abc", "wrong", "1", "1"); }),
                 QStringLiteral("输入的账套旧密码不正确，请重试。"));
        // Succeeds although old and new entries carry spaces: " 888 " matches "888" and "x1 "
        // matches "x1", so all three are trimmed. The stored password becomes "x1", which the
        // removals below rely on.
        sets.changePassword("abc", " 888 ", "x1", "x1 ");
        QCOMPARE(failure([&] { sets.changePassword("nofile", "", "", ""); }),
                 QStringLiteral("当前选中的账套文件不存在。"));

        // A wrong password for an existing set is an Invalid error, like the duplicate name above.
        QCOMPARE(failure([&] { sets.remove("abc", ""); }, &kind),
                 QStringLiteral("您提供的账套密码不正确，不能删除。"));
        QCOMPARE(kind, Error::Kind::Invalid);
        QCOMPARE(failure([&] { sets.remove("nofile", "x1"); }),
                 QStringLiteral("当前选中的账套文件不存在，删除失败。"));
        {
            // While another program holds the account set open it is not deleted and keeps its row.
            QProcess holder;
            // A separate isql process attaches to the file and keeps it open until told to quit.
            holder.start("isql-fb", {"-user", "SYSDBA", home.file("data/abc.FDB")});
            QVERIFY(holder.waitForStarted());
            // isql attaches at start; wait until it has the file open (without touching the file
            // ourselves, which would race with it).
            const QString target = QFileInfo(home.file("data/abc.FDB")).canonicalFilePath();
            bool held = false;
            // Polls up to 200 times 50 ms, about ten seconds, reading the holder's open
            // descriptors under /proc. The canonical path is compared because descriptor links
            // resolve to real paths.
            for (int i = 0; i < 200 && !held; ++i) {
                const QDir fds(QStringLiteral("/proc/%1/fd").arg(holder.processId()));
                for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
                    held = held || fd.symLinkTarget() == target;
                if (!held)
                    QTest::qWait(50);
            }
            QVERIFY(held);
            // Deleting a file still in use fails as a whole: the file stays and the registry row
            // is kept.
            QCOMPARE(failure([&] { sets.remove("abc", "x1"); }), QStringLiteral("删除账套失败。"));
            QVERIFY(QFile::exists(home.file("data/abc.FDB")));
            QCOMPARE(sets.list().size(), 1);
            // QUIT on stdin plus closing the channel lets isql detach and exit before the real
            // removal.
            holder.write("QUIT;\n");
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
        }
        sets.remove("abc", "x1");
        QVERIFY(!QFile::exists(home.file("data/abc.FDB")));
        QVERIFY(sets.list().isEmpty());
        // With no account set left a default one is created; the second call finds it and creates
        // nothing, so the list still holds one.
        QCOMPARE(sets.ensureDefaultAccountSet(), QStringLiteral("我的账套"));
        QCOMPARE(sets.ensureDefaultAccountSet(), QStringLiteral("我的账套"));
        QCOMPARE(sets.list().size(), 1);
    }

    void cloudKeys()
    {
        // The key is the Base64 of space-separated words; the host and password come from its
        // fourth and fifth words.
        const QString key = QString::fromLatin1(QByteArray("a b c cloud.example 9xPw").toBase64());
        const auto k = RemoteAccountSets::decodeCloudKey(key);
        QCOMPARE(k.host(), QStringLiteral("cloud.example"));
        QCOMPARE(k.password(), QStringLiteral("9xPw"));
        // Whitespace and CR/LF breaks are stripped, so " YWJj\r\nZGVm\r\n " becomes "YWJjZGVm".
        QCOMPARE(RemoteAccountSets::normalizeCloudKey(" YWJj\r\nZGVm\r\n "), QStringLiteral("YWJjZGVm"));
    }

    // Cloud counters insist on an encrypted Firebird connection; LAN counters leave it to the server.
    void cloudConnectionsRequireWireEncryption()
    {
        Settings cloud;
        cloud.ukey = QString::fromLatin1(QByteArray("QVKEY 7 2 cloud.example pw QV_C7").toBase64());
        // Cloud mode requires wire encryption both for an account set and for the registry; LAN
        // mode with default settings does not.
        QVERIFY(RemoteAccountSets(RemoteAccountSets::Mode::Cloud, cloud)
                    .accountSetParams("shop")
                    .requireWireCrypt);
        QVERIFY(RemoteAccountSets(RemoteAccountSets::Mode::Cloud, cloud).registryParams().requireWireCrypt);
        QVERIFY(!RemoteAccountSets(RemoteAccountSets::Mode::Lan, Settings())
                     .accountSetParams("shop")
                     .requireWireCrypt);
    }

    void serviceAnswersOnlyForItsAccountSets()
    {
        QDir().mkpath(home.file("srv"));
        QFile f(home.file("srv/shop.FDB"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        AccountServiceHandler h(home.file("srv"));
        // The folder answer carries a trailing separator.
        QCOMPARE(h.answer("dir"), home.file("srv/"));
        QVERIFY(h.holds("shop"));
        // A name with a parent step is refused even though it leads back to the same file.
        QVERIFY(!h.holds("../srv/shop"));
        QVERIFY(!h.holds("nothere"));
        const AccountServiceHandler::Credentials someone{QStringLiteral("SYSDBA"), QStringLiteral("guess")};
        // With an allowed peer and credentials, a path-like name gets the not-found answer.
        QVERIFY(h.answer("bak../../etc/passwd", true, someone).startsWith(QStringLiteral("账套不存在")));
        // Without an "AUTH" line (an older counter) nothing is backed up, whatever the name.
        QCOMPARE(h.answer("bakshop", true), AccountServiceHandler::kAuthRequired);
        QCOMPARE(h.answer("DBKshop", true), AccountServiceHandler::kAuthRequired);
        // Unknown commands get a fixed answer rather than an error.
        QCOMPARE(h.answer("rm -rf"), QStringLiteral("未知的命令。"));
    }

    void authenticationLines_data()
    {
        QTest::addColumn<QString>("line");
        // An empty expected user marks a row where parsing must return nothing.
        QTest::addColumn<QString>("user"); // empty: the line is refused
        QTest::addColumn<QString>("password");
        const auto b64 = [](const char* text) { return QString::fromLatin1(QByteArray(text).toBase64()); };
        // The client trims the user to "QV_C7" but keeps the password's spaces, quote and
        // backslash exactly.
        QTest::newRow("made by the client")
            << QString::fromUtf8(AccountServiceClient::authLine(" QV_C7 ", "p w'\\"))
            << QStringLiteral("QV_C7") << QStringLiteral("p w'\\");
        QTest::newRow("empty password") << QStringLiteral("AUTH ") + b64("SYSDBA") + QStringLiteral(" ")
                                        << QStringLiteral("SYSDBA") << QStringLiteral("");
        // A line with the trailing space trimmed away still parses, with an empty password.
        QTest::newRow("empty password, line trimmed")
            << QStringLiteral("AUTH ") + b64("SYSDBA") << QStringLiteral("SYSDBA") << QStringLiteral("");
        QTest::newRow("no words") << QStringLiteral("AUTH") << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("not base64") << QStringLiteral("AUTH SYS*DBA ") + b64("x") << QStringLiteral("")
                                    << QStringLiteral("");
        // Two spaces leave an empty first word, which is refused.
        QTest::newRow("empty user") << QStringLiteral("AUTH  ") + b64("x") << QStringLiteral("")
                                    << QStringLiteral("");
        // The keyword must be upper case.
        QTest::newRow("lower case word")
            << QStringLiteral("auth ") + b64("SYSDBA") + QStringLiteral(" ") + b64("x") << QStringLiteral("")
            << QStringLiteral("");
        QTest::newRow("nul in the user")
            << QStringLiteral("AUTH ") + QString::fromLatin1(QByteArray("SYS\0DBA", 7).toBase64()) +
                   QStringLiteral(" ") + b64("x")
            << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("line end in the user")
            << QStringLiteral("AUTH ") + b64("SYS\nDBA") + QStringLiteral(" ") + b64("x") << QString()
            << QString();
        // A 64-character user is already beyond the accepted length.
        QTest::newRow("too long a user")
            << QStringLiteral("AUTH ") + b64(QByteArray(64, 'u').constData()) + QStringLiteral(" ") + b64("x")
            << QStringLiteral("") << QStringLiteral("");
    }

    void authenticationLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const auto parsed = AccountServiceHandler::parseAuthLine(line);
        // Parsing succeeds exactly when the row names a user.
        QCOMPARE(parsed.has_value(), !user.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->user, user);
            QCOMPARE(parsed->password, password);
        }
    }

    // A file of the data folder that is a link to a file elsewhere is not one of the service's account
    // sets; the backup commands ("bak" and "DBK") answer only for files that really lie in the folder.
    void serviceRefusesLinksLeadingOut()
    {
        QVERIFY(QDir().mkpath(home.file("linked/data")));
        QVERIFY(QDir().mkpath(home.file("linked/elsewhere")));
        for (const char* name : {"linked/data/shop.FDB", "linked/elsewhere/secret.FDB"}) {
            QFile f(home.file(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // evil.FDB lies in the data folder but links to a file outside it.
        QVERIFY(QFile::link(home.file("linked/elsewhere/secret.FDB"), home.file("linked/data/evil.FDB")));
        // The data folder is also reached through a link to the folder itself; both roots must
        // behave the same.
        QVERIFY(QFile::link(home.file("linked/data"), home.file("linked/folder-link")));

        for (const char* folder : {"linked/data", "linked/folder-link"}) {
            const AccountServiceHandler h(home.file(QString::fromLatin1(folder)));
            // A link to the whole folder is accepted, since shop is a real file inside it; only a
            // file link leading out is refused.
            QVERIFY(h.holds("shop"));
            QVERIFY(!h.holds("evil"));
            QVERIFY(!h.holds("secret"));
            // A peer outside the allow list learns nothing about the account sets.
            QCOMPARE(h.answer("bakshop"), AccountServiceHandler::kNotAllowed);
            QCOMPARE(h.answer("DBKevil"), AccountServiceHandler::kNotAllowed);
            // No database server configured here: the backup itself fails, with the reason.
            const AccountServiceHandler::Credentials someone{QStringLiteral("SYSDBA"),
                                                             QStringLiteral("guess")};
            QVERIFY(h.answer("bakshop", true, someone).startsWith(QStringLiteral("服务器备份失败：")));
            // Spaces around the name are trimmed, so this reaches the backup attempt like
            // "bakshop".
            QVERIFY(h.answer("bak shop ", true, someone).startsWith(QStringLiteral("服务器备份失败：")));
            QCOMPARE(h.answer("bakevil", true, someone), QStringLiteral("账套不存在：evil"));
            QCOMPARE(h.answer("DBKevil", true, someone), QStringLiteral("账套不存在：evil"));
            QCOMPARE(h.answer("DBKnothere", true, someone), QStringLiteral("账套不存在：nothere"));
            QCOMPARE(h.answer("DBK../elsewhere/secret", true, someone),
                     QStringLiteral("账套不存在：../elsewhere/secret"));
            // Downloads apply the same rule and throw for the linked file.
            QVERIFY_THROWS_EXCEPTION(Error, h.prepareDownload("evil", someone));
            // Commands are case sensitive: lower-case "dbk" is unknown, not a refused backup.
            QCOMPARE(h.answer("dbkshop"), QStringLiteral("未知的命令。"));
        }
    }
};

QTEST_GUILESS_MAIN(TestAccountSets)
#include "tst_accountsets.moc"

/*
 * Runs the data layer against a private database server started on loopback. initTestCase starts
 * that server, creates remote.fdb and its one table R, and most cases build their connections from
 * the shared params it fills in. The cases write rows with distinct ids into R (1–6, 11–17, 31–32,
 * 40, 50), so they share the table without colliding. The reconnection cases use a second
 * connection as administrator to delete the first one's row from MON$ATTACHMENTS. They then read
 * attachCount and CURRENT_CONNECTION to check that exactly one new attachment was made.
 */
#include "FirebirdServer.h"
#include "core/Decimal.h"
#include "data/Connection.h"
#include "data/Transaction.h"

#include <QFileInfo>
#include <QTest>

using namespace qv;
using namespace qv::db;

// The data layer against a real server on loopback: databases made over the network, exact values
// on the wire, refused logins, and reconnection after the server dropped an attachment.
class TestRemote : public QObject
{
    Q_OBJECT

    qvtest::FirebirdServer server;
    // Settings for remote.fdb on the test server, filled in by initTestCase. Cases copy it to
    // change one field, such as the password or requireWireCrypt.
    ConnectionParams params;

    // Asks the server which attachment c is using. It gives -1 when queryOne returns no row, so a
    // caller checking for a positive id catches that case.
    static qint64 attachmentId(Connection& c)
    {
        const auto row = c.queryOne("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
        return row ? row->integer("ID") : -1;
    }

    // True while id still appears in the server's monitoring table as observer sees it. The id is
    // bound as a parameter, not spliced into the SQL.
    static bool attachmentListed(Connection& observer, qint64 id)
    {
        return !observer.query("SELECT 1 AS X FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id})
                    .isEmpty();
    }

    // Ends another attachment from the server side, as an administrator would.
    static void killAttachment(Connection& admin, qint64 id)
    {
        admin.exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id});
        // QVERIFY2 inside a helper returns only from the helper, which is why callers check
        // QTest::currentTestFailed() right after calling it.
        QVERIFY2(!attachmentListed(admin, id), "the attachment survived its deletion");
    }

private Q_SLOTS:
    void initTestCase()
    {
        try {
            // A server that cannot start is reported as a test failure. QFAIL returns from
            // initTestCase, so the database is never created without a server.
            server.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        params = server.params(QStringLiteral("remote.fdb"));
        try {
            Connection::createDatabase(params);
            Connection c(params);
            c.open();
            // QTY is NUMERIC(18,4), so the numeric cases compare against raw integers in units of
            // 0.0001.
            c.exec("CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(80), QTY NUMERIC(18,4))");
        } catch (const qv::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void databaseLivesOnTheServer()
    {
        QVERIFY(params.isRemote());
        // The file must appear in the server's own data folder, which shows the database was made
        // by the server over the network.
        QVERIFY(QFileInfo(server.dataDir() + "/remote.fdb").isFile());
        Connection c(params);
        c.open();
        const auto me =
            c.queryOne("SELECT A.MON$REMOTE_PROTOCOL AS PROTO, A.MON$REMOTE_ADDRESS AS ADDR, "
                       "D.RDB$CHARACTER_SET_NAME AS CS FROM MON$ATTACHMENTS A CROSS JOIN RDB$DATABASE D "
                       "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        QVERIFY(me);
        QVERIFY2(me->text("PROTO").startsWith("TCP"), qPrintable(me->text("PROTO")));
        QVERIFY2(me->text("ADDR").startsWith(server.host()), qPrintable(me->text("ADDR")));
        QCOMPARE(me->text("CS").trimmed(), QStringLiteral("UNICODE_FSS"));
        // A second database on the same server, and no silent overwrite of an existing one.
        const ConnectionParams other = server.params(QStringLiteral("second.fdb"));
        Connection::createDatabase(other);
        QVERIFY(QFileInfo(server.dataDir() + "/second.fdb").isFile());
        // A second createDatabase for a file that already exists must throw and must not replace
        // it.
        QVERIFY_THROWS_EXCEPTION(qv::Error, Connection::createDatabase(other));
        // The private server keeps to its own folder.
        ConnectionParams outside = params;
        // A path in the system temp folder, made unique by the process id, lies outside the
        // server's data folder. Creating a database there must throw and must leave no file
        // behind.
        outside.database =
            QDir::tempPath() + "/qv-outside-" + QString::number(QCoreApplication::applicationPid()) + ".fdb";
        QVERIFY_THROWS_EXCEPTION(qv::Error, Connection::createDatabase(outside));
        QVERIFY(!QFileInfo::exists(outside.database));
    }

    void chineseTextRoundTrip_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("goods name") << 1 << QStringLiteral("优质东北大米（五常）");
        QTest::newRow("size and units") << 2 << QStringLiteral("规格：500毫升×12瓶／箱");
        QTest::newRow("mixed and quotes") << 3 << QStringLiteral("仓库'A'区-货架 7 号 \"甲\"");
        QTest::newRow("full-width punctuation") << 4 << QStringLiteral("【赠品】，。、；：？！");
        QTest::newRow("traditional and rare") << 5 << QStringLiteral("鑫淼犇骉龘麤靐");
        // The empty row checks that an empty string round-trips and is counted as zero characters.
        QTest::newRow("empty") << 6 << QString("");
    }

    void chineseTextRoundTrip()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        Connection c(params);
        c.open();
        // The text is bound as a parameter, so the quotes in the "mixed and quotes" row reach the
        // server unchanged, with no escaping.
        c.exec("INSERT INTO R (ID, NAME) VALUES (?, ?)", {id, text});
        // CHAR_LENGTH is compared with QString::size(), which counts UTF-16 units. The two agree
        // because every sample stays within the Basic Multilingual Plane.
        const auto row = c.queryOne("SELECT NAME, CHAR_LENGTH(NAME) AS N FROM R WHERE ID = ?", {id});
        QVERIFY(row);
        QCOMPARE(row->text("NAME"), text);
        // The server counts characters, not bytes: it received the text as text.
        QCOMPARE(row->integer("N"), qint64(text.size()));
        // And it compares it equal to the same text sent as a parameter.
        QCOMPARE(c.query("SELECT ID FROM R WHERE NAME = ?", {text}).size(), 1);
    }

    void numericRoundTrip_data()
    {
        QTest::addColumn<int>("id");
        // raw is the Decimal's integer in units of 0.0001. For example, 123456789 is 12345.6789,
        // which is also the server's own four-place text.
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("zero") << 11 << qint64(0) << QStringLiteral("0.0000");
        QTest::newRow("smallest step") << 12 << qint64(1) << QStringLiteral("0.0001");
        QTest::newRow("negative step") << 13 << qint64(-1) << QStringLiteral("-0.0001");
        QTest::newRow("price") << 14 << Q_INT64_C(123456789) << QStringLiteral("12345.6789");
        // 900719925474099317 is about 9.0e17, far above 2^53, the limit up to which a double holds
        // every integer exactly. Any detour through double would change its last digits.
        QTest::newRow("beyond double")
            << 15 << Q_INT64_C(900719925474099317) << QStringLiteral("90071992547409.9317");
        QTest::newRow("largest") << 16 << std::numeric_limits<qint64>::max()
                                 << QStringLiteral("922337203685477.5807");
        // Negating max gives -9223372036854775807, the mirror of the largest row, so the two ends
        // have the same magnitude.
        QTest::newRow("most negative")
            << 17 << -std::numeric_limits<qint64>::max() << QStringLiteral("-922337203685477.5807");
    }

    void numericRoundTrip()
    {
        QFETCH(int, id);
        QFETCH(qint64, raw);
        QFETCH(QString, serverText);
        Connection c(params);
        c.open();
        // fromRaw takes the scaled integer directly, so no parsing or rounding sits between the
        // test value and what is sent.
        const Decimal value = Decimal::fromRaw(raw);
        c.exec("INSERT INTO R (ID, QTY) VALUES (?, ?)", {id, value});
        const auto row = c.queryOne("SELECT QTY, CAST(QTY AS VARCHAR(30)) AS T FROM R WHERE ID = ?", {id});
        QVERIFY(row);
        QCOMPARE(row->decimal("QTY").raw(), raw);
        // The Value must hold the exact scaled integer with exponent -4, the same pair the column
        // stores, not a converted form.
        QCOMPARE(row->value("QTY").storage(), Value::Storage(Scaled{raw, -4}));
        QCOMPARE(row->text("T"), serverText); // what the server holds, in its own words
        // Matching on the same Decimal bound as a parameter shows that the sent and stored values
        // compare equal on the server. The ID condition keeps any other row with the same quantity
        // out of the count.
        QCOMPARE(c.query("SELECT ID FROM R WHERE QTY = ? AND ID = ?", {value, id}).size(), 1);
    }

    // A client that requires wire encryption talks to an encrypting server and refuses one that does
    // not encrypt (as a server configured so, or someone in between, would offer).
    void wireEncryptionCanBeRequired()
    {
        ConnectionParams encrypted = params;
        encrypted.requireWireCrypt = true;
        Connection ok(encrypted);
        ok.open();
        // With the main server's settings, a client that requires encryption attaches and can
        // query.
        QVERIFY(ok.queryOne("SELECT 1 AS X FROM RDB$DATABASE"));
        ok.close();

        // A second, separate server with encryption disabled in its configuration. It exists only
        // for this case.
        qvtest::FirebirdServer plain;
        plain.setExtraConfig({QStringLiteral("WireCrypt = Disabled")});
        try {
            plain.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        ConnectionParams clear = plain.params(QStringLiteral("clear.fdb"));
        Connection::createDatabase(clear); // a client that does not insist still gets in
        // The requirement is switched on only after the database exists, so the refusal below
        // comes from the encryption check and not from a missing database.
        clear.requireWireCrypt = true;
        Connection refused(clear);
        QVERIFY_THROWS_EXCEPTION(qv::Error, refused.open());
        QVERIFY(!refused.isAttached());
    }

    void wrongPasswordFailsWithDriverText()
    {
        ConnectionParams wrong = params;
        // Appending a character guarantees a password that differs from the real one.
        wrong.password = server.password() + "x";
        Connection c(wrong);
        try {
            c.open();
            QFAIL("a wrong password was accepted");
        } catch (const qv::Error& e) {
            // The check keys on the server's own error text, passed through unchanged.
            QVERIFY2(e.message().contains("user name and password are not defined"), qPrintable(e.message()));
            QCOMPARE(e.kind(), qv::Error::Kind::Database); // refused, not lost: nothing to retry
        }
        QVERIFY(!c.isAttached());
        ConnectionParams create = server.params(QStringLiteral("refused.fdb"));
        create.password = wrong.password;
        // Creating a database with the wrong password must also throw, and must leave no file in
        // the data folder.
        QVERIFY_THROWS_EXCEPTION(qv::Error, Connection::createDatabase(create));
        QVERIFY(!QFileInfo::exists(server.dataDir() + "/refused.fdb"));
    }

    void queryReconnectsAfterAttachmentKilled()
    {
        Connection a(params);
        Connection admin(params);
        a.open();
        admin.open();
        const qint64 first = attachmentId(a);
        QVERIFY(first > 0);
        QCOMPARE(a.attachCount(), 1);
        killAttachment(admin, first);
        // killAttachment reports its own failure. Returning here stops the case from going on
        // against an attachment that still exists.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(a.isAttached()); // it does not know yet
        // The query meets the dead attachment, attaches again and runs on the new one. attachCount
        // going from 1 to 2 and a new CURRENT_CONNECTION show exactly one reattachment.
        const Rows rows = a.query("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0].integer("ID") != first);
        QCOMPARE(a.attachCount(), 2);
        // The administrator's connection can see the new attachment, so it is real on the server.
        QVERIFY(attachmentListed(admin, rows[0].integer("ID")));
    }

    void transactRunsWorkAgainAfterLoss()
    {
        Connection a(params);
        Connection admin(params);
        a.open();
        admin.open();
        const qint64 first = attachmentId(a);
        int runs = 0;
        // transact hands the body a Transaction and runs the whole body again when the connection
        // is lost; runs counts the attempts. Run 1 inserts id 31, then the kill makes its update
        // fail. Run 2 inserts id 32 on a new attachment and commits.
        a.transact([&](Transaction& t) {
            ++runs;
            t.exec("INSERT INTO R (ID, NAME) VALUES (?, ?)", {30 + runs, QStringLiteral("第%1次").arg(runs)});
            if (runs == 1)
                killAttachment(admin, first); // the first attempt loses its connection mid-way
            t.exec("UPDATE R SET QTY = ? WHERE ID = ?", {Decimal::fromRaw(5), 30 + runs});
        });
        QCOMPARE(runs, 2);
        QCOMPARE(a.attachCount(), 2);
        const Rows rows = admin.query("SELECT ID, NAME, QTY FROM R WHERE ID IN (31, 32)");
        QCOMPARE(rows.size(), 1); // the first attempt left nothing behind
        QCOMPARE(rows[0].integer("ID"), qint64(32));
        QCOMPARE(rows[0].text("NAME"), QStringLiteral("第2次"));
        // Raw 5 is 0.0005 at scale 4, the value the second run's update wrote.
        QCOMPARE(rows[0].decimal("QTY").raw(), qint64(5));
    }

    void openTransactionReportsLostConnection()
    {
        Connection a(params);
        Connection admin(params);
        a.open();
        admin.open();
        const qint64 first = attachmentId(a);
        {
            Transaction t(a);
            t.exec("INSERT INTO R (ID, NAME) VALUES (?, ?)", {40, QStringLiteral("未提交")});
            QVERIFY(!a.goOffline()); // a transaction is running
            killAttachment(admin, first);
            if (QTest::currentTestFailed())
                return;
            try {
                // The first statement after the kill must throw ConnectionLost instead of
                // attaching again. Reattaching would silently drop the transaction's earlier
                // insert.
                t.query("SELECT COUNT(*) AS N FROM R");
                QFAIL("a query on a killed attachment succeeded");
            } catch (const qv::Error& e) {
                QCOMPARE(e.kind(), qv::Error::Kind::ConnectionLost);
                QVERIFY(!e.message().isEmpty());
            }
            // After the loss the transaction is inactive and the connection detached, yet commit
            // still throws rather than appearing to succeed.
            QVERIFY(!t.isActive());
            QVERIFY(!a.isAttached());
            QVERIFY_THROWS_EXCEPTION(qv::Error, t.commit());
        }
        // The next use attaches again; the lost transaction's row never reached the database.
        QCOMPARE(a.query("SELECT ID FROM R WHERE ID = ?", {40}).size(), 0);
        // A count of 2 shows that the query just above made the single new attachment.
        QCOMPARE(a.attachCount(), 2);
        QVERIFY(attachmentId(a) != first);
        QVERIFY(a.goOffline()); // the lost transaction no longer counts as running
    }

    void goOfflineThenUse()
    {
        Connection a(params);
        Connection admin(params);
        a.open();
        admin.open();
        const qint64 first = attachmentId(a);
        // goOffline detaches on purpose and returns true when no transaction is running. The
        // connection stays open, ready to attach again.
        QVERIFY(a.goOffline());
        QVERIFY(!a.isAttached());
        QVERIFY(a.isOpen());
        QVERIFY(!attachmentListed(admin, first)); // really detached on the server
        // The next statement attaches again by itself. The count going to 2 and a new attachment
        // id show it did.
        a.exec("INSERT INTO R (ID, NAME) VALUES (?, ?)", {50, QStringLiteral("离线后")});
        QCOMPARE(a.attachCount(), 2);
        const qint64 second = attachmentId(a);
        QVERIFY(second != first);
        QVERIFY(attachmentListed(admin, second));
        // Another connection reads the row back, so the write made after the reattachment was
        // committed.
        QCOMPARE(admin.queryOne("SELECT NAME FROM R WHERE ID = ?", {50})->text("NAME"),
                 QStringLiteral("离线后"));
    }
};

// QTEST_GUILESS_MAIN runs the private slots in declaration order, so the server and table R exist
// before any case runs.
QTEST_GUILESS_MAIN(TestRemote)
#include "tst_remote.moc"

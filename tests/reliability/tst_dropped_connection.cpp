#include "AccountService.h"
#include "services/accountsets/AccountSetFactory.h"
#include "FirebirdServer.h"
#include "TestSupport.h"

#include "core/Decimal.h"
#include "core/Error.h"
#include "data/ConnectionLoss.h"
#include "data/DatabaseBuilder.h"
#include "data/TestSeams.h"
#include "data/Transaction.h"
#include "services/admin/BackupService.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillListQuery.h"
#include "services/bills/BillStore.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"
#include "services/session/ModuleRights.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"

#include <QProcess>
#include <QTest>
#include <functional>

using namespace qv;
using db::ConnectionLoss;

namespace {

// Where the connection is cut: the server process killed (and started again after the operation), or
// this client's attachment ended by another client through MON$ATTACHMENTS (the server stays up).
enum class Cut { Server, Attachment, Shutdown };

// The moment of the cut inside the operation: before its n-th statement, or just before its commit.
constexpr int kAtCommit = 0;

// One kind of user operation on the client's session. `prepare` makes what the operation works on and
// returns its key; `run` performs it (throwing qv::Error as a window would see it) and returns a summary
// of what it read; `state` tells, through another connection, whether its effect is in the database:
// "before", "after", or anything else for a state between the two.
struct Operation
{
    std::function<QString()> prepare;
    std::function<QString(const QString&)> run;
    std::function<QString(const QString&)> state; // empty for operations that only read
};

} // namespace

Q_DECLARE_METATYPE(Cut)

// Dropped connections in LAN mode against a real Firebird server on loopback: the connection is cut in
// the middle of each kind of operation; the operation then reports a lost connection in the user's words
// and leaves nothing half done, or, when the server is still there, is done exactly once on a new
// attachment; and the same session works again once the server is back, without being opened anew.
class TestDroppedConnection : public QObject
{
    Q_OBJECT

    qvtest::FirebirdServer server;
    qvtest::TempHome home;
    std::unique_ptr<Session> session;
    std::unique_ptr<db::Connection> observer; // another client, for checks and for killing attachments
    QProcess accountd;
    quint16 servicePort = 0;
    int serial = 0;

    db::Connection& con() { return session->connection(); }

    qint64 attachmentOf(db::Connection& c)
    {
        return c.queryOne("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE")->integer("ID");
    }

    QString stockOf(const QString& product)
    {
        const auto r = observer->queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?",
                                          {QStringLiteral("总仓"), product});
        return r ? r->decimal("SPQTY").toString() : QStringLiteral("0");
    }

    Bill twoLineBill(const QString& note)
    {
        Bill b;
        b.header.kind = BillKind::StockIn;
        b.header.billMan = QStringLiteral("张三");
        b.header.warehouse = QStringLiteral("总仓");
        b.header.note = note;
        for (int i = 1; i <= 2; ++i) {
            BillLine l;
            l.sh = i;
            l.spCode = QStringLiteral("P%1").arg(i);
            l.spName = QStringLiteral("商品%1").arg(i);
            l.qty = Decimal::fromInt(i * 3);
            l.price = l.discPrice = Decimal::fromInt(10);
            l.amount = l.qty.mul(l.price, Decimal::Rounding::HalfEven);
            b.lines << l;
        }
        return b;
    }

    // The stored bill with that note: "none", or its audit state and line count.
    QString billState(const QString& note)
    {
        const db::Rows heads = observer->query("SELECT BILLCODE, ISSH FROM BUSBILL WHERE BILLNOTE=?", {note});
        if (heads.isEmpty())
            return QStringLiteral("none");
        QStringList out;
        for (const db::Row& h : heads) {
            const qint64 lines =
                observer
                    ->queryOne("SELECT COUNT(*) AS N FROM BUSBILL_2 WHERE BILLCODE=?", {h.text("BILLCODE")})
                    ->integer("N");
            out << QStringLiteral("%1/%2").arg(h.boolean("ISSH") ? "audited" : "saved").arg(lines);
        }
        return out.join(',');
    }

    QString savedBill(const QString& note, bool audited)
    {
        const QString code = BillStore(*observer).saveNew(twoLineBill(note), QStringLiteral("admin"));
        if (audited) {
            const auto o = StockPosting(*observer).audit(BillKind::StockIn, code, QStringLiteral("admin"));
            if (!o.ok())
                throw Error(o.message);
        }
        return code;
    }

    static void throwUnlessDone(const StockPosting::Outcome& o)
    {
        if (!o.ok())
            throw Error(o.message);
    }

    Operation operation(const QString& name)
    {
        const QString note = QStringLiteral("断线-%1").arg(++serial);
        if (name == "list")
            return {[] { return QString(); },
                    [this](const QString&) {
                        BillListQuery q(con(), BillKind::StockIn);
                        const auto page = q.page(BillSearch::monthOf(QDate::currentDate()), 0, 500);
                        return QString::number(page.rows.size());
                    },
                    {}};
        if (name == "report")
            return {[] { return QString(); },
                    [this](const QString&) {
                        const ReportDefinition* stock =
                            ReportCatalogue::find(QStringLiteral("TfrmViewStock"));
                        if (!stock)
                            throw Error(QStringLiteral("no stock view report"));
                        ReportRunner runner(con(), *stock, ReportFilter());
                        const db::Rows rows = runner.all();
                        const auto total = runner.totals().sum(QStringLiteral("SPQTY"));
                        return QStringLiteral("%1 rows, %2")
                            .arg(rows.size())
                            .arg(total ? total->toString() : "-");
                    },
                    {}};
        if (name == "save")
            return {[] { return QString(); },
                    [this, note](const QString&) {
                        BillStore(con()).saveNew(twoLineBill(note), QStringLiteral("admin"));
                        return QString();
                    },
                    [this, note](const QString&) {
                        const QString s = billState(note);
                        return s == "none"      ? QStringLiteral("before")
                               : s == "saved/2" ? QStringLiteral("after")
                                                : s;
                    }};
        if (name == "delete")
            return {[this, note] { return savedBill(note, false); },
                    [this](const QString& code) {
                        BillStore(con()).remove(BillKind::StockIn, code);
                        return QString();
                    },
                    [this, note](const QString&) {
                        const QString s = billState(note);
                        return s == "saved/2" ? QStringLiteral("before")
                               : s == "none"  ? QStringLiteral("after")
                                              : s;
                    }};
        if (name == "audit" || name == "unaudit") {
            const bool auditing = name == "audit";
            auto stock = std::make_shared<QString>();
            return {
                [this, note, auditing, stock] {
                    const QString code = savedBill(note, !auditing);
                    *stock = stockOf("P2");
                    return code;
                },
                [this, auditing](const QString& code) {
                    StockPosting posting(con());
                    throwUnlessDone(auditing ? posting.audit(BillKind::StockIn, code, "admin")
                                             : posting.unaudit(BillKind::StockIn, code, "admin"));
                    return QString();
                },
                [this, note, auditing, stock](const QString&) {
                    // P2 moves by 6 with this bill; the stock row and the audit mark move together.
                    const QString s = billState(note) + " " + stockOf("P2");
                    const Decimal moved = Decimal::parse(*stock) + Decimal::fromInt(auditing ? 6 : -6);
                    const QString unmoved = (auditing ? "saved/2 " : "audited/2 ") + *stock;
                    const QString done = (auditing ? "audited/2 " : "saved/2 ") + moved.toString();
                    return s == unmoved ? QStringLiteral("before") : s == done ? QStringLiteral("after") : s;
                }};
        }
        if (name == "basedata")
            return {[] { return QString(); },
                    [this, note](const QString&) {
                        Warehouse w;
                        w.name = note;
                        w.keeper = QStringLiteral("李四");
                        WarehouseStore(con()).add(w, QStringLiteral("admin"));
                        return QString();
                    },
                    [this, note](const QString&) {
                        const qint64 n =
                            observer->queryOne("SELECT COUNT(*) AS N FROM ZLCKINFO WHERE CKNAME=?", {note})
                                ->integer("N");
                        return n == 0   ? QStringLiteral("before")
                               : n == 1 ? QStringLiteral("after")
                                        : QString::number(n);
                    }};
        qFatal("unknown operation %s", qPrintable(name));
    }

    // Runs `work` with the connection cut at the `at`-th statement (kAtCommit: before the commit).
    void runCut(Cut cut, int at, const std::function<void()>& work, bool* cutDone)
    {
        const qint64 victim = attachmentOf(con());
        int seen = 0;
        *cutDone = false;
        db::seams::setStatementHook([&](const QString& sql) {
            if (*cutDone)
                return;
            const bool commit = sql == QLatin1String("COMMIT");
            if (at == kAtCommit ? !commit : commit || ++seen < at)
                return;
            *cutDone = true;
            if (cut == Cut::Server)
                server.crash();
            else if (cut == Cut::Shutdown)
                server.shutDown(QStringLiteral("shop.FDB"));
            else
                observer->exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {victim});
        });
        try {
            work();
        } catch (...) {
            db::seams::setStatementHook({});
            throw;
        }
        db::seams::setStatementHook({});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(db::seams::available(), "this test needs a build with QV_TEST_SEAMS=ON");
        try {
            server.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        qv::AccountSetFactory::create(server.params("shop.FDB"));
        {
            // The account-set service backs up only account sets that the registry lists.
            db::DatabaseBuilder::createRegistry(server.params("Mutildb.FDB"));
            db::Connection reg(server.params("Mutildb.FDB"));
            reg.open();
            reg.exec("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                     {"shop", QDate(2024, 5, 6), "", "门店"});
        }
        session = std::make_unique<Session>(home.path());
        session->openRemote(server.params("shop.FDB"), QStringLiteral("shop"));
        session->initVar();
        session->dbType = Session::Lan;
        session->curUserCode = session->curUserName = QStringLiteral("admin");
        session->settings().serverIP = server.host();
        observer = std::make_unique<db::Connection>(server.params("shop.FDB"));
        observer->open();
        Warehouse w;
        w.name = QStringLiteral("总仓");
        w.keeper = QStringLiteral("李四");
        WarehouseStore(*observer).add(w, QStringLiteral("admin"));
        savedBill(QStringLiteral("底数"), true); // some stock and one bill in every list from the start

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_ACCOUNTD_FB_PASSWORD"), server.password());
        accountd.setProcessEnvironment(env);
        QString problem;
        servicePort =
            qvtest::startAccountService(accountd, QV_ACCOUNTD_BINARY, server.dataDir(), &problem,
                                        {QStringLiteral("--fb-port"), QString::number(server.port())});
        QVERIFY2(servicePort != 0, qPrintable(problem));
    }

    // A case that failed half-way may have left the server down.
    void init()
    {
        db::seams::setStatementHook({});
        try {
            server.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void cleanupTestCase()
    {
        db::seams::setStatementHook({});
        session.reset();
        observer.reset();
        accountd.terminate();
        if (!accountd.waitForFinished(5000)) {
            accountd.kill();
            accountd.waitForFinished(5000);
        }
    }

    void cutDuringOperation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<int>("at");
        for (const char* op : {"list", "report", "save", "audit", "unaudit", "delete", "basedata"}) {
            const bool writes = QByteArray(op) != "list" && QByteArray(op) != "report";
            // A read is cut at its (first) select, a write after its first statement.
            const int midWay = writes ? 2 : 1;
            QTest::addRow("%s, server killed mid-way", op)
                << QString::fromLatin1(op) << Cut::Server << midWay;
            QTest::addRow("%s, attachment killed mid-way", op)
                << QString::fromLatin1(op) << Cut::Attachment << midWay;
            if (writes)
                QTest::addRow("%s, server killed before commit", op)
                    << QString::fromLatin1(op) << Cut::Server << kAtCommit;
            // The database shut down by its administrator: the server ends every attachment itself.
            QTest::addRow("%s, database shut down mid-way", op)
                << QString::fromLatin1(op) << Cut::Shutdown << midWay;
        }
    }

    void cutDuringOperation()
    {
        QFETCH(QString, name);
        QFETCH(Cut, cut);
        QFETCH(int, at);
        Operation op = operation(name);
        const QString key = op.prepare();
        const QString expected = op.state ? QString() : op.run(key); // what an undisturbed read gives
        if (op.state)
            QCOMPARE(op.state(key), QStringLiteral("before"));
        const int attachesBefore = con().attachCount();

        bool cutDone = false;
        QString result;
        std::optional<Error> failure;
        try {
            runCut(
                cut, at, [&] { result = op.run(key); }, &cutDone);
        } catch (const Error& e) {
            failure = e;
        }
        QVERIFY2(cutDone, "the operation never reached the statement where the cut was planned");

        if (cut == Cut::Attachment) {
            // The server is still there: the work runs again on a new attachment and is done once.
            QVERIFY2(!failure, qPrintable(failure ? failure->message() : QString()));
            QCOMPARE(con().attachCount(), attachesBefore + 1);
            if (op.state)
                QCOMPARE(op.state(key), QStringLiteral("after"));
            else
                QCOMPARE(result, expected);
            return;
        }

        // The server is gone: the operation says so in the user's words and claims nothing.
        QVERIFY2(failure, "an operation whose server died was reported as done");
        QVERIFY2(failure->message().contains(ConnectionLoss::kLost) ||
                     failure->message().contains(ConnectionLoss::kUnreachable) ||
                     failure->message().contains(ConnectionLoss::kAtCommit),
                 qPrintable(failure->message()));
        if (at == kAtCommit)
            QVERIFY2(failure->message().contains(ConnectionLoss::kAtCommit), qPrintable(failure->message()));
        // While the server is down every use fails the same way, and nothing hangs.
        try {
            op.run(key);
            QFAIL("an operation ran without a server");
        } catch (const Error& e) {
            // (The posting engine hands its failures back as a message, which the test turns into an error.)
            QVERIFY2(e.message().contains(ConnectionLoss::kUnreachable), qPrintable(e.message()));
        }

        try {
            if (cut == Cut::Shutdown)
                server.bringOnline(QStringLiteral("shop.FDB"));
            else
                server.start();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // Nothing of the interrupted work reached the database (the commit was never sent).
        if (op.state)
            QCOMPARE(op.state(key), QStringLiteral("before"));
        // The same session works again, and the operation can be repeated.
        QString again;
        try {
            again = op.run(key);
        } catch (const Error& e) {
            QFAIL(qPrintable(QStringLiteral("no use after the server came back: ") + e.message()));
        }
        QCOMPARE(again, expected);
        if (op.state)
            QCOMPARE(op.state(key), QStringLiteral("after"));
        QVERIFY(con().attachCount() > attachesBefore);
    }

    // The backup is made by the account-set service on the server: with the database server away it
    // answers with a failure (never with the success line), and once the server is back it backs up.
    void backupWhileServerDown()
    {
        const QString success = QStringLiteral("账套已成功备份至服务器：");
        server.crash();
        const QString line = BackupService(*session).serverBackup(servicePort);
        QVERIFY2(!line.startsWith(success), qPrintable(line));
        QVERIFY2(line.startsWith(QStringLiteral("服务器备份失败：")), qPrintable(line));
        QVERIFY(server.isRunning() == false);
        server.start();
        const QString again = BackupService(*session).serverBackup(servicePort);
        QVERIFY2(again.startsWith(success), qPrintable(again));
        // The account set is writable again after the backup, through the same session.
        BillStore(con()).saveNew(twoLineBill(QStringLiteral("备份后")), QStringLiteral("admin"));
        QCOMPARE(billState(QStringLiteral("备份后")), QStringLiteral("saved/2"));
    }

    // An operator's rights that cannot be read are an error, never "everything allowed"; once the server is
    // back the same session reads them.
    void rightsAreNotGrantedWhenUnreadable()
    {
        observer->exec(
            "INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
            "CANPOP) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {QStringLiteral("E01"), 1, 0, QStringLiteral("mmCKJH"), QStringLiteral("入库单据管理"), 1, 0});
        ModuleRights rights;
        rights.load(con(), QStringLiteral("E01"));
        QVERIFY(!rights.menuItemEnabled(QStringLiteral("mmCKJH")));
        server.crash();
        ModuleRights unread;
        try {
            unread.load(con(), QStringLiteral("E01"));
            QFAIL("rights were taken as read while the server was down");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), Error::Kind::ConnectionLost);
            QVERIFY2(ConnectionLoss::isLossMessage(e.message()), qPrintable(e.message()));
        }
        server.start();
        unread.load(con(), QStringLiteral("E01"));
        QVERIFY(!unread.menuItemEnabled(QStringLiteral("mmCKJH")));
    }

    // A transaction that goes on after its connection broke is told so: it does not attach again in the
    // middle, and what it did before the break is not in the database.
    void workAfterLossInsideTransactionIsRefused()
    {
        const QString note = QStringLiteral("半途");
        const qint64 victim = attachmentOf(con());
        int attaches = 0;
        {
            db::Transaction t(con());
            t.exec("INSERT INTO ZLCKINFO (CKNAME, CKMAN) VALUES (?, ?)", {note, QStringLiteral("甲")});
            observer->exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {victim});
            try {
                t.exec("UPDATE ZLCKINFO SET CKMAN = ? WHERE CKNAME = ?", {QStringLiteral("乙"), note});
                QFAIL("a statement ran on a killed attachment");
            } catch (const Error& e) {
                QCOMPARE(e.kind(), Error::Kind::ConnectionLost);
                QVERIFY2(e.message().startsWith(ConnectionLoss::kLost), qPrintable(e.message()));
            }
            attaches = con().attachCount();
            // Carrying on regardless: refused in the same words, and no new attachment is made for it.
            try {
                t.exec("UPDATE ZLCKINFO SET CKNOTE = ? WHERE CKNAME = ?", {QStringLiteral("丙"), note});
                QFAIL("a statement ran in a transaction whose connection was lost");
            } catch (const Error& e) {
                QCOMPARE(e.kind(), Error::Kind::ConnectionLost);
                QVERIFY2(e.message().startsWith(ConnectionLoss::kLost), qPrintable(e.message()));
            }
            QCOMPARE(con().attachCount(), attaches);
            QVERIFY_THROWS_EXCEPTION(Error, t.commit());
        }
        // The next use attaches again; the lost insert is not there.
        QCOMPARE(con().query("SELECT CKNAME FROM ZLCKINFO WHERE CKNAME = ?", {note}).size(), 0);
        QCOMPARE(con().attachCount(), attaches + 1);
    }
};

QTEST_GUILESS_MAIN(TestDroppedConnection)
#include "tst_dropped_connection.moc"

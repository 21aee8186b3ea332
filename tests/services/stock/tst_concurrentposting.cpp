/*
 * Starts a Firebird server and the account service, registers one account set named "shop", and
 * seeds three products. It then races several writers against that shared set. runWorkers runs
 * qvkc client processes, one queue per worker, with the workers side by side, and collects how
 * each command ended. One test drives StockPosting directly from threads that each hold their own
 * connection. The assertions read the database through `con` and compare stock with what the
 * audited bills imply, or check that bills saved at once got distinct codes. initTestCase must run
 * first, because serverArgs depends on the port it sets.
 */
#include "AccountService.h"
#include "services/accountsets/AccountSetFactory.h"
#include "FirebirdServer.h"
#include "TestSupport.h"
#include "data/DatabaseBuilder.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillJson.h"
#include "services/bills/BillStore.h"
#include "services/session/Settings.h"
#include "services/stock/StockPosting.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

using namespace qv;

// Several client processes share one account set on a Firebird server: they audit and un-audit the same
// bills of the same products at once, and save new bills at once. Afterwards the stock is exactly what
// the audited bills imply and no bill code was given twice.
class TestConcurrentPosting : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    // Started in initTestCase; every connection and every qvkc command points at its host, port
    // and data files.
    qvtest::FirebirdServer server;
    // The account service process; its port lands in servicePort, which stays 0 if it failed to
    // start.
    QProcess accountd;
    quint16 servicePort = 0;
    // The test's own connection to shop.FDB, used to seed data and to read results; it is released
    // before the service stops.
    std::unique_ptr<db::Connection> con;

    // Appended to every qvkc command so it reaches this test's server and service; host h and port
    // 3050 give "--server h/3050".
    QStringList serverArgs() const
    {
        return {"--server", QStringLiteral("%1/%2").arg(server.host()).arg(server.port()),
                "--service-port", QString::number(servicePort)};
    }

    // One qvkc command as it ended.
    struct Run
    {
        QString command;
        int exitCode = -1;
        bool normalExit = false;
        QString out;
        QString err;
        // A command that exits 0 but writes anything to stderr still counts as not ok.
        bool ok() const { return normalExit && exitCode == 0 && err.isEmpty(); }
        QString describe() const
        {
            // Gives "bill audit X → 1 message", or "crashed" in place of the code when the process
            // did not exit normally.
            return QStringLiteral("%1 → %2 %3")
                .arg(command, normalExit ? QString::number(exitCode) : "crashed", err.trimmed());
        }
    };

    // Runs each worker's qvkc commands one after another, the workers side by side, and returns how
    // every command ended. A worker still busy after five minutes is killed and named in `hung`.
    QList<Run> runWorkers(const QList<QStringList>& commandsPerWorker, QStringList* hung)
    {
        // Runs are appended in the order they finish, across all workers, not grouped per worker.
        QList<Run> runs;
        QEventLoop loop;
        // current[w] is worker w's running process, or nullptr once it has none; after the loop,
        // any entry still set belongs to a worker that hung.
        QList<QProcess*> current(commandsPerWorker.size(), nullptr);
        // Counts the workers whose queue is not yet done; the loop quits when it reaches zero.
        int busy = int(commandsPerWorker.size());
        // Held in a std::function so that the signal handlers it installs can call it again for
        // the worker's next command.
        std::function<void(int, int)> startNext = [&](int w, int i) {
            current[w] = nullptr;
            // Past the last command the worker is finished; a worker with an empty list ends here
            // on its first call.
            if (i == commandsPerWorker[w].size()) {
                if (--busy == 0)
                    loop.quit();
                return;
            }
            const QString command = commandsPerWorker[w][i];
            // Parented to the loop so that any process not yet deleted is destroyed with the loop
            // when the function returns.
            auto* p = new QProcess(&loop);
            current[w] = p;
            connect(p, &QProcess::finished, &loop,
                    [&, p, w, i, command](int code, QProcess::ExitStatus status) {
                        runs.append({command, code, status == QProcess::NormalExit,
                                     QString::fromUtf8(p->readAllStandardOutput()),
                                     QString::fromUtf8(p->readAllStandardError())});
                        // Deferred deletion, because the process is still emitting the signal that
                        // is being handled.
                        p->deleteLater();
                        startNext(w, i + 1);
                    });
            // Only FailedToStart is handled here, since a process that never started emits no
            // finished signal; crashes and other errors reach the finished handler.
            connect(p, &QProcess::errorOccurred, &loop, [&, p, w, i, command](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return;
                runs.append({command, -1, false, {}, p->errorString()});
                p->deleteLater();
                startNext(w, i + 1);
            });
            // The command is split on single spaces, so no argument, including file paths, may
            // contain a space.
            p->start(QStringLiteral(QVKC_BINARY),
                     QStringList{"--home", home.path()} + command.split(' ') + serverArgs());
        };
        // Every worker's first command starts before the loop runs; the later ones are chained
        // from the handlers.
        for (int w = 0; w < commandsPerWorker.size(); ++w)
            startNext(w, 0);
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        // 300000 ms is the five-minute limit; on timeout the loop quits with workers still busy.
        deadline.start(300000);
        // Skips the loop when every queue was empty; otherwise only the deadline would end it.
        if (busy > 0)
            loop.exec();
        for (int w = 0; w < current.size(); ++w) {
            if (QProcess* p = current[w]) {
                hung->append(QStringLiteral("worker %1: %2").arg(w).arg(p->arguments().join(' ')));
                // Disconnected first so the kill's finished signal neither records a run nor
                // starts the next command.
                p->disconnect();
                p->kill();
                p->waitForFinished();
            }
        }
        // Runs of killed commands are absent, so a short count also points to a hang.
        return runs;
    }
    // Converts the JSON through BillJson using the test connection, saves it as "admin" and
    // returns the new bill code.
    QString saveBill(BillKind kind, const QJsonObject& json)
    {
        return BillStore(*con).saveNew(BillJson::fromJson(kind, json, *con), "admin");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Order matters: server, then the registry database and account set, then the registry row
        // that names "shop", then the service, then client settings.
        server.start();
        db::DatabaseBuilder::createRegistry(server.params("Mutildb.FDB"));
        qv::AccountSetFactory::create(server.params("shop.FDB"));
        db::Connection reg(server.params("Mutildb.FDB"));
        reg.open();
        // The registry row lets clients find the account set named "shop".
        reg.exec("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                 {"shop", QDate(2024, 5, 6), "", "门店"});
        QString problem;
        // Returns 0 and fills `problem` if the service could not be started.
        servicePort = qvtest::startAccountService(accountd, QV_ACCOUNTD_BINARY, server.dataDir(), &problem);
        QVERIFY2(servicePort != 0, qPrintable(problem));
        // The temp home's settings give qvkc the SYSDBA login, with the password stored as Base64
        // of its UTF-8 bytes.
        Settings::writeValue(home.path(), "Servercfg", "PWD", QString::fromLatin1(server.password().toUtf8().toBase64()));
        Settings::writeValue(home.path(), "Servercfg", "LoginName", "SYSDBA");

        con = std::make_unique<db::Connection>(server.params("shop.FDB"));
        con->open();
        // Products P1 to P3, in use and in class 1, which every bill below refers to.
        for (const char* code : {"P1", "P2", "P3"})
            con->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, CLASSID) VALUES (?, ?, TRUE, 1)",
                      {QString::fromLatin1(code), QStringLiteral("商品") + QString::fromLatin1(code)});
    }
    void cleanupTestCase()
    {
        // The test connection is dropped first, then the service gets up to five seconds to exit
        // after terminate.
        con.reset();
        accountd.terminate();
        accountd.waitForFinished(5000);
    }

    void overlappingAuditsLoseNoStock()
    {
        // Builds bill lines with a price of 3 from (code, qty) pairs.
        auto lines = [](std::initializer_list<std::pair<const char*, int>> items) {
            QJsonArray a;
            for (const auto& [code, qty] : items)
                a.append(QJsonObject{{"code", code}, {"qty", qty}, {"price", 3}});
            return a;
        };
        QStringList codes;
        codes << saveBill(BillKind::StockIn, {{"warehouse", "A仓"}, {"lines", lines({{"P1", 10}, {"P2", 7}, {"P3", 5}})}});
        // The same product appears twice on one bill, so posting must apply both lines: P1 gets 4
        // + 6.
        codes << saveBill(BillKind::StockIn, {{"warehouse", "A仓"}, {"lines", lines({{"P1", 4}, {"P1", 6}})}});
        codes << saveBill(BillKind::StockOut, {{"warehouse", "A仓"}, {"lines", lines({{"P1", 3}, {"P3", 2}})}});
        codes << saveBill(BillKind::StockOut, {{"warehouse", "A仓"}, {"lines", lines({{"P2", 5}, {"P1", 1}})}});
        codes << saveBill(BillKind::Transfer,
                          {{"out_warehouse", "A仓"}, {"in_warehouse", "B仓"}, {"lines", lines({{"P1", 2}, {"P2", 2}})}});
        codes << saveBill(BillKind::Transfer,
                          {{"out_warehouse", "B仓"}, {"in_warehouse", "A仓"}, {"lines", lines({{"P3", 1}, {"P1", 1}})}});
        // The stock count line carries book and counted quantities; the expectation below adds
        // whatever qty the saved line holds.
        codes << saveBill(BillKind::StockCount,
                          {{"warehouse", "A仓"}, {"lines", QJsonArray{QJsonObject{{"code", "P2"}, {"book", 7}, {"counted", 4}}}}});

        // Four workers walk the bills in different orders, auditing and un-auditing; the last pass of each
        // worker audits only, so that some bills end audited.
        QList<QStringList> work;
        for (int w = 0; w < 4; ++w) {
            QStringList commands;
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < codes.size(); ++i) {
                    // With 7 bills and a stride of w+1 from 1 to 4, which shares no factor with 7,
                    // each round visits every bill once. Worker 1 in round 0 visits 0,2,4,6,1,3,5.
                    const QString& c = codes.at((i * (w + 1) + round) % codes.size());
                    commands << "bill audit " + c << "bill unaudit " + c;
                }
            // Worker 0 finally audits bills 0,2,4,6 and worker 1 audits 1,3,5, so each bill gets a
            // last audit, though another worker's late un-audit can still undo it. The workers run
            // 32, 31, 31 and 30 commands, 124 in all.
            for (int i = w; i < codes.size(); i += 2)
                commands << "bill audit " + codes.at(i);
            work.append(commands);
        }
        QStringList hung;
        const QList<Run> runs = runWorkers(work, &hung);
        QVERIFY2(hung.isEmpty(), qPrintable(hung.join('\n')));
        // A worker may find a bill already in the state it asks for (another worker was first); any other
        // refusal or failure is a fault.
        QStringList failures;
        // Counts commands that succeeded; at least one must have.
        int done = 0;
        for (const Run& r : runs) {
            const QString err = r.err.trimmed();
            if (r.ok())
                ++done;
            else if (!r.normalExit || r.exitCode != 1 ||
                     (err != QStringLiteral("qvkc：") + StockPosting::kAlreadyAudited &&
                      err != QStringLiteral("qvkc：") + StockPosting::kAlreadyUnaudited))
                failures << r.describe();
        }
        qsizetype commands = 0;
        for (const QStringList& w : work)
            commands += w.size();
        // One run per command shows no command was lost or ran twice.
        QCOMPARE(runs.size(), commands);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(done > 0);

        // Stock must equal the sum of the audited bills' movements.
        QMap<QString, Decimal> expected;
        for (const QString& code : codes) {
            const BillKind kind = *BillKindInfo::fromBillCode(code);
            const Bill b = *BillStore(*con).load(kind, code);
            if (!b.header.isSh)
                continue;
            for (const BillLine& l : b.lines) {
                switch (kind) {
                case BillKind::StockIn:
                // A stock count adds its line qty the same way a stock-in does.
                case BillKind::StockCount:
                    expected[b.header.warehouse + "/" + l.spCode] += l.qty;
                    break;
                case BillKind::StockOut:
                    expected[b.header.warehouse + "/" + l.spCode] -= l.qty;
                    break;
                case BillKind::Transfer:
                    expected[b.header.inWarehouse + "/" + l.spCode] += l.qty;
                    expected[b.header.outWarehouse + "/" + l.spCode] -= l.qty;
                    break;
                }
            }
        }
        QMap<QString, Decimal> actual;
        // Records at zero are dropped from both sides, so an existing record at zero matches an
        // absent key.
        for (const db::Row& r : con->query("SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"))
            if (!r.decimal("SPQTY").isZero())
                actual[r.text("CKNAME") + "/" + r.text("SPCODE")] = r.decimal("SPQTY");
        for (auto it = expected.begin(); it != expected.end();)
            it = it.value().isZero() ? expected.erase(it) : std::next(it);
        QVERIFY2(!expected.isEmpty(), "no bill ended audited");
        // Map equality requires the same keys and equal quantities, so stray or missing records
        // fail too.
        QCOMPARE(actual, expected);
    }

    // The same race in tight loops: four connections audit and un-audit two bills of the same product as
    // fast as they can. Every audit that reports success must be matched by exactly one stock change.
    void tightLoopsLoseNothing()
    {
        // A single unit of P3 in a warehouse no other test uses, so the final quantity is -1, 0 or
        // 1.
        const QJsonArray one{QJsonObject{{"code", "P3"}, {"qty", 1}, {"price", 2}}};
        const QString in = saveBill(BillKind::StockIn, {{"warehouse", "C仓"}, {"lines", one}});
        const QString out = saveBill(BillKind::StockOut, {{"warehouse", "C仓"}, {"lines", one}});
        std::atomic<int> failures{0};
        QList<QThread*> threads;
        for (int w = 0; w < 4; ++w) {
            threads.append(QThread::create([&, w] {
                // Each thread opens its own connection, and the StockPosting object below works
                // only on it.
                db::Connection c(server.params("shop.FDB"));
                c.open();
                StockPosting posting(c);
                for (int i = 0; i < 40; ++i) {
                    // The bill alternates with (i+w) parity, and the action alternates every two
                    // iterations. Worker 0 audits out, audits in, un-audits out, un-audits in, and
                    // so on; other workers run the same pattern shifted, so they collide.
                    const QString& code = (i + w) % 2 ? in : out;
                    const BillKind kind = (i + w) % 2 ? BillKind::StockIn : BillKind::StockOut;
                    const auto o = (i / 2 + w) % 2 ? posting.unaudit(kind, code, "t") : posting.audit(kind, code, "t");
                    // Finding the bill already in the asked state is expected under the race; any
                    // other failure is counted.
                    if (!o.ok() && o.status != StockPosting::Status::AlreadyInState)
                        ++failures;
                }
            }));
            threads.last()->start();
        }
        for (QThread* t : threads) {
            // Each thread gets five minutes; a thread that does not finish fails the test.
            QVERIFY(t->wait(300000));
            delete t;
        }
        QCOMPARE(failures.load(), 0);
        const bool inAudited = BillStore(*con).load(BillKind::StockIn, in)->header.isSh;
        const bool outAudited = BillStore(*con).load(BillKind::StockOut, out)->header.isSh;
        const auto row = con->queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?", {"C仓", "P3"});
        // A missing record is taken as a default Decimal.
        const Decimal qty = row ? row->decimal("SPQTY") : Decimal();
        // Example: only the stock-out ends audited, so 0 - 1 = -1.
        QCOMPARE(qty, Decimal::fromInt((inAudited ? 1 : 0) - (outAudited ? 1 : 0)));
    }

    void concurrentSavesGetDistinctCodes()
    {
        // The XXXXXX part is replaced with a unique name; the resulting path is passed as a
        // space-free qvkc argument.
        QTemporaryFile file(QDir::tempPath() + "/qv-bill-XXXXXX.json");
        QVERIFY(file.open());
        // One purchase stock-in of a single P1 unit; every one of the 20 saves reuses this file.
        file.write(R"({"warehouse":"A仓","handler":"张三","partner_name":"甲供应商","type":"采购入库",
                       "lines":[{"code":"P1","qty":1,"price":2}]})");
        file.close();
        // qvkc keeps the entry form's rules: the warehouse exists
        if (!WarehouseStore(*con).find("A仓")) {
            Warehouse w;
            w.name = "A仓";
            w.keeper = "张三";
            WarehouseStore(*con).add(w, "admin");
        }
        // Existing RK bills are counted first because the earlier tests share the same database.
        const int before = int(con->queryOne("SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE='RK'")->at(0).toInteger());
        // 4 workers, each running 5 adds of the same file: 20 saves.
        QList<QStringList> work(4, QStringList(5, "bill add RK " + file.fileName()));
        QStringList hung;
        const QList<Run> runs = runWorkers(work, &hung);
        QVERIFY2(hung.isEmpty(), qPrintable(hung.join('\n')));
        QStringList printed, failures;
        for (const Run& r : runs) {
            if (!r.ok())
                failures << r.describe();
            // Each successful add prints its bill code on stdout, one code per line.
            printed += r.out.split('\n', Qt::SkipEmptyParts);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QCOMPARE(printed.size(), 20);
        // 20 distinct codes among 20 printed lines means no code was issued twice.
        QCOMPARE(QSet<QString>(printed.begin(), printed.end()).size(), 20);
        QCOMPARE(int(con->queryOne("SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE='RK'")->at(0).toInteger()), before + 20);
        // every line belongs to a stored header
        QCOMPARE(con->queryOne("SELECT COUNT(*) FROM BUSBILL_2 b WHERE NOT EXISTS "
                               "(SELECT 1 FROM BUSBILL h WHERE h.BILLCODE=b.BILLCODE)")
                     ->at(0)
                     .toInteger(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestConcurrentPosting)
#include "tst_concurrentposting.moc"

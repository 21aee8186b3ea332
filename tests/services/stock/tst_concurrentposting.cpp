#include "FirebirdServer.h"
#include "TestSupport.h"
#include "data/DatabaseBuilder.h"
#include "services/bills/BillJson.h"
#include "services/bills/BillStore.h"
#include "services/stock/StockPosting.h"
#include "services/session/Settings.h"

#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <QtTest>

using namespace qv;

// Several client processes share one account set on a Firebird server: they audit and un-audit the same
// bills of the same products at once, and save new bills at once. Afterwards the stock is exactly what
// the audited bills imply and no bill code was given twice.
class TestConcurrentPosting : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    qvtest::FirebirdServer server;
    QProcess accountd;
    quint16 servicePort = 0;
    std::unique_ptr<db::Connection> con;

    static quint16 freePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }
    QStringList serverArgs() const
    {
        return {"--server", QStringLiteral("%1/%2").arg(server.host()).arg(server.port()),
                "--service-port", QString::number(servicePort)};
    }
    // Starts one shell per worker that runs its qvkc commands one after another.
    QList<QProcess*> runWorkers(const QList<QStringList>& commandsPerWorker)
    {
        QList<QProcess*> workers;
        for (const QStringList& commands : commandsPerWorker) {
            QString script;
            for (const QString& c : commands) {
                QStringList words{QStringLiteral(QVKC_BINARY), "--home", home.path()};
                words << c.split(' ') << serverArgs();
                for (QString& w : words)
                    w = "'" + w + "'";
                script += words.join(' ') + " || true\n";
            }
            auto* p = new QProcess(this);
            p->start("/bin/sh", {"-c", script});
            workers.append(p);
        }
        for (QProcess* p : workers) {
            if (!p->waitForFinished(300000))
                qWarning() << "worker did not finish";
        }
        return workers;
    }
    QString saveBill(BillKind kind, const QJsonObject& json)
    {
        return BillStore(*con).saveNew(BillJson::fromJson(kind, json, *con), "admin");
    }

private Q_SLOTS:
    void initTestCase()
    {
        server.start();
        db::DatabaseBuilder::createRegistry(server.params("Mutildb.FDB"));
        db::DatabaseBuilder::createAccountSet(server.params("shop.FDB"));
        db::Connection reg(server.params("Mutildb.FDB"));
        reg.open();
        reg.exec("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                 {"shop", QDate::currentDate(), "", "门店"});
        servicePort = freePort();
        accountd.start(QV_ACCOUNTD_BINARY, {"--data", server.dataDir(), "--port", QString::number(servicePort)});
        QVERIFY(accountd.waitForStarted());
        QByteArray out;
        QTRY_VERIFY2_WITH_TIMEOUT((out += accountd.readAllStandardOutput()).contains("serving"),
                                  qPrintable(out + accountd.readAllStandardError()), 10000);
        Settings::writeValue(home.path(), "Servercfg", "PWD", QString::fromLatin1(server.password().toUtf8().toBase64()));
        Settings::writeValue(home.path(), "Servercfg", "LoginName", "SYSDBA");

        con = std::make_unique<db::Connection>(server.params("shop.FDB"));
        con->open();
        for (const char* code : {"P1", "P2", "P3"})
            con->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, CLASSID) VALUES (?, ?, TRUE, 1)",
                      {QString::fromLatin1(code), QStringLiteral("商品") + QString::fromLatin1(code)});
    }
    void cleanupTestCase()
    {
        con.reset();
        accountd.terminate();
        accountd.waitForFinished(5000);
    }

    void overlappingAuditsLoseNoStock()
    {
        auto lines = [](std::initializer_list<std::pair<const char*, int>> items) {
            QJsonArray a;
            for (const auto& [code, qty] : items)
                a.append(QJsonObject{{"code", code}, {"qty", qty}, {"price", 3}});
            return a;
        };
        QStringList codes;
        codes << saveBill(BillKind::StockIn, {{"warehouse", "A仓"}, {"lines", lines({{"P1", 10}, {"P2", 7}, {"P3", 5}})}});
        codes << saveBill(BillKind::StockIn, {{"warehouse", "A仓"}, {"lines", lines({{"P1", 4}, {"P1", 6}})}});
        codes << saveBill(BillKind::StockOut, {{"warehouse", "A仓"}, {"lines", lines({{"P1", 3}, {"P3", 2}})}});
        codes << saveBill(BillKind::StockOut, {{"warehouse", "A仓"}, {"lines", lines({{"P2", 5}, {"P1", 1}})}});
        codes << saveBill(BillKind::Transfer,
                          {{"out_warehouse", "A仓"}, {"in_warehouse", "B仓"}, {"lines", lines({{"P1", 2}, {"P2", 2}})}});
        codes << saveBill(BillKind::Transfer,
                          {{"out_warehouse", "B仓"}, {"in_warehouse", "A仓"}, {"lines", lines({{"P3", 1}, {"P1", 1}})}});
        codes << saveBill(BillKind::StockCount,
                          {{"warehouse", "A仓"}, {"lines", QJsonArray{QJsonObject{{"code", "P2"}, {"book", 7}, {"counted", 4}}}}});

        // Four workers walk the bills in different orders, auditing and un-auditing; the last pass of each
        // worker audits only, so that some bills end audited.
        QList<QStringList> work;
        for (int w = 0; w < 4; ++w) {
            QStringList commands;
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < codes.size(); ++i) {
                    const QString& c = codes.at((i * (w + 1) + round) % codes.size());
                    commands << "bill audit " + c << "bill unaudit " + c;
                }
            for (int i = w; i < codes.size(); i += 2)
                commands << "bill audit " + codes.at(i);
            work.append(commands);
        }
        const QList<QProcess*> workers = runWorkers(work);
        QString errors;
        for (QProcess* p : workers) {
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            errors += QString::fromUtf8(p->readAllStandardError());
        }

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
        for (const db::Row& r : con->query("SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"))
            if (!r.decimal("SPQTY").isZero())
                actual[r.text("CKNAME") + "/" + r.text("SPCODE")] = r.decimal("SPQTY");
        for (auto it = expected.begin(); it != expected.end();)
            it = it.value().isZero() ? expected.erase(it) : std::next(it);
        QVERIFY2(!expected.isEmpty(), qPrintable("no bill ended audited: " + errors.left(2000)));
        QCOMPARE(actual, expected);
    }

    // The same race in tight loops: four connections audit and un-audit two bills of the same product as
    // fast as they can. Every audit that reports success must be matched by exactly one stock change.
    void tightLoopsLoseNothing()
    {
        const QJsonArray one{QJsonObject{{"code", "P3"}, {"qty", 1}, {"price", 2}}};
        const QString in = saveBill(BillKind::StockIn, {{"warehouse", "C仓"}, {"lines", one}});
        const QString out = saveBill(BillKind::StockOut, {{"warehouse", "C仓"}, {"lines", one}});
        std::atomic<int> failures{0};
        QList<QThread*> threads;
        for (int w = 0; w < 4; ++w) {
            threads.append(QThread::create([&, w] {
                db::Connection c(server.params("shop.FDB"));
                c.open();
                StockPosting posting(c);
                for (int i = 0; i < 40; ++i) {
                    const QString& code = (i + w) % 2 ? in : out;
                    const BillKind kind = (i + w) % 2 ? BillKind::StockIn : BillKind::StockOut;
                    const auto o = (i / 2 + w) % 2 ? posting.unaudit(kind, code, "t") : posting.audit(kind, code, "t");
                    if (!o.ok() && o.status != StockPosting::Status::AlreadyInState)
                        ++failures;
                }
            }));
            threads.last()->start();
        }
        for (QThread* t : threads) {
            QVERIFY(t->wait(300000));
            delete t;
        }
        QCOMPARE(failures.load(), 0);
        const bool inAudited = BillStore(*con).load(BillKind::StockIn, in)->header.isSh;
        const bool outAudited = BillStore(*con).load(BillKind::StockOut, out)->header.isSh;
        const auto row = con->queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?", {"C仓", "P3"});
        const Decimal qty = row ? row->decimal("SPQTY") : Decimal();
        QCOMPARE(qty, Decimal::fromInt((inAudited ? 1 : 0) - (outAudited ? 1 : 0)));
    }

    void concurrentSavesGetDistinctCodes()
    {
        QTemporaryFile file(QDir::tempPath() + "/qv-bill-XXXXXX.json");
        QVERIFY(file.open());
        file.write(R"({"warehouse":"A仓","lines":[{"code":"P1","qty":1,"price":2}]})");
        file.close();
        const int before = int(con->queryOne("SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE='RK'")->at(0).toInteger());
        QList<QStringList> work(4, QStringList(5, "bill add RK " + file.fileName()));
        const QList<QProcess*> workers = runWorkers(work);
        QStringList printed;
        for (QProcess* p : workers)
            printed += QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), 20);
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

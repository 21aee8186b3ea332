// qv_stress: one process of the load run on a shared account set.
//
//   qv_stress serve   --home DIR --info FILE
//       starts a private Firebird server on loopback and the account-set service, creates the registry and
//       the account set "shop" with the shared products and warehouses, writes the server's SYSDBA
//       password into DIR's SysSet.ini and "FIREBIRD_PORT SERVICE_PORT DATA_DIR" into FILE, and serves
//       until SIGTERM/SIGINT.
//   qv_stress client  --home DIR --server HOST/PORT --service-port N --id K --bills N --seed S --log FILE
//   qv_stress reports --home DIR --server HOST/PORT --service-port N --log FILE --until FILE [--backups N]
//       runs every report of the catalogue round after round (and N server backups, each checked) until
//       FILE exists.
//   qv_stress check   --home DIR --server HOST/PORT --service-port N --logs "A B …"
//       checks the account set against the logs and prints the summary table; exit 0 when nothing was
//       found.
//   qv_stress tamper  (connection options)
//       adds 1 to one stock record behind the posting engine's back, for the test that the check finds it.
#include "Consistency.h"
#include "OperationLog.h"
#include "ReliabilityArgs.h"
#include "StressClient.h"

#include "AccountService.h"
#include "FirebirdServer.h"

#include "core/Error.h"
#include "core/TerminationSignals.h"
#include "data/DatabaseBuilder.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/admin/BackupService.h"
#include "services/admin/DatabaseImage.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace qv;
using namespace qv::reliability;

namespace {

// The flush after each line lets a process reading this one's output through a pipe see every line
// as soon as it is printed, not when the buffer fills or the process ends.
void print(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The steps run in a fixed order: the server is started, the registry and the account set are
// created, "shop" is entered in the registry and seeded, then the service is started on the
// server's port. The info file is written only after all of that, so once it exists the server,
// the account set and the service are all ready.
int serve(const ReliabilityArgs& args)
{
    const QString home = args.value(QStringLiteral("home"));
    qvtest::FirebirdServer server;
    server.start();
    db::DatabaseBuilder::createRegistry(server.params(QStringLiteral("Mutildb.FDB")));
    db::DatabaseBuilder::createAccountSet(server.params(QStringLiteral("shop.FDB")));
    {
        db::Connection reg(server.params(QStringLiteral("Mutildb.FDB")));
        reg.open();
        // The registry row names the account set "shop" with an empty password and today's date.
        reg.exec(
            QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("shop"), QDate::currentDate(), QString(), QStringLiteral("压力测试")});
        db::Connection shop(server.params(QStringLiteral("shop.FDB")));
        shop.open();
        // The braces close both connections before the account-set service is started.
        LoadFixture::seed(shop);
    }
    QProcess accountd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_ACCOUNTD_FB_PASSWORD"), server.password()); // the service makes backups
    accountd.setProcessEnvironment(env);
    QString problem;
    const quint16 servicePort =
        qvtest::startAccountService(accountd, QStringLiteral(QV_ACCOUNTD_BINARY), server.dataDir(), &problem,
                                    {QStringLiteral("--fb-port"), QString::number(server.port())});
    // A port of 0 means the service did not start, and the reason is in problem.
    if (servicePort == 0)
        throw Error(problem, Error::Kind::Io);
    QDir().mkpath(home);
    // The password is stored Base64-encoded under Servercfg, next to the login name SYSDBA.
    Settings::writeValue(home, QStringLiteral("Servercfg"), QStringLiteral("PWD"),
                         QString::fromLatin1(server.password().toUtf8().toBase64()));
    Settings::writeValue(home, QStringLiteral("Servercfg"), QStringLiteral("LoginName"),
                         QStringLiteral("SYSDBA"));
    QFile info(args.value(QStringLiteral("info")));
    if (!info.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot write ") + info.fileName(), Error::Kind::Io);
    // One line, for example "3050 40001 DIR" when the server listens on 3050 and the service on
    // 40001.
    info.write(
        QStringLiteral("%1 %2 %3\n").arg(server.port()).arg(servicePort).arg(server.dataDir()).toUtf8());
    info.close();
    print(QStringLiteral("serving on 127.0.0.1/%1, account-set service on %2")
              .arg(server.port())
              .arg(servicePort));

    // A stop signal only leaves the event loop. Exec then returns, the service is asked to end,
    // and the process waits at most 5 s for it.
    TerminationSignals termination([] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    accountd.terminate();
    accountd.waitForFinished(5000);
    return 0;
}

// Without the options the client is 1, the seed is 1 and it writes 500 bills. The same id and seed
// give the same path through the bills.
int client(const ReliabilityArgs& args)
{
    OperationLog log(args.value(QStringLiteral("log")));
    std::unique_ptr<Session> session = openClientSession(args);
    StressClient c(session->connection(), log, args.number(QStringLiteral("id"), 1),
                   quint32(args.number(QStringLiteral("seed"), 1)));
    c.run(args.number(QStringLiteral("bills"), 500));
    return 0;
}

// Decompresses a server backup next to it and checks that it is an account set that keeps every
// invariant: a backup taken under load is one consistent moment of the account set.
QStringList checkBackup(const QString& fbz)
{
    // The copy lives in a temporary directory that goes away on return. con is declared after dir,
    // so it is destroyed first and the database is closed before its folder is removed.
    QTemporaryDir dir;
    const QString fdb = dir.filePath(QStringLiteral("copy.FDB"));
    try {
        BackupService::installVerified(fbz, fdb);
        db::ConnectionParams p;
        p.database = fdb;
        db::Connection con(p);
        con.open();
        QStringList findings = Consistency(con).all();
        // Each finding is prefixed with the backup's file name, so findings from several backups
        // can be told apart in one list.
        for (QString& f : findings)
            f = QStringLiteral("备份 %1：%2").arg(QFileInfo(fbz).fileName(), f);
        return findings;
    } catch (const Error& e) {
        return {QStringLiteral("备份 %1 不能恢复：%2").arg(QFileInfo(fbz).fileName(), e.message())};
    }
}

int reports(const ReliabilityArgs& args)
{
    OperationLog log(args.value(QStringLiteral("log")));
    std::unique_ptr<Session> session = openClientSession(args);
    const QString until = args.value(QStringLiteral("until"));
    const int backups = args.number(QStringLiteral("backups"), 1);
    int backupsDone = 0;
    int backupTries = 0;
    ReportFilter filter;
    // The range runs from 2000 to tomorrow, so bills dated today are inside every report.
    filter.from = QDate(2000, 1, 1);
    filter.to = QDate::currentDate().addDays(1);
    // At least one round always runs. Rounds go on while the until file is missing, and after it
    // appears only while backups are still owed and attempts remain. With --backups 1 and the file
    // already present, round 0 runs reports only, round 1 tries a backup, and a refused backup is
    // retried every third round until 3 attempts are spent.
    for (int round = 0;
         !QFile::exists(until) || round == 0 || (backupsDone < backups && backupTries < 3 * backups);
         ++round) {
        for (const ReportDefinition& report : ReportCatalogue::all()) {
            Operation op;
            op.client = 0;
            op.op = QStringLiteral("report");
            op.code = report.name;
            QElapsedTimer timer;
            timer.start();
            try {
                ReportFilter f = filter;
                if (!report.groupings.isEmpty())
                    f.grouping = report.groupings[round % report.groupings.size()].key;
                ReportRunner runner(session->connection(), report, f);
                // Only the first 100 rows and the totals are fetched. Any Error is logged against
                // the report and the remaining reports still run.
                runner.page(0, 100);
                runner.totals();
            } catch (const Error& e) {
                op.outcome = Operation::Outcome::Error;
                op.message = e.message();
            }
            // The duration is kept in microseconds and the end in wall-clock milliseconds; check
            // derives each operation's start from these two.
            op.micros = timer.nsecsElapsed() / 1000;
            op.endedMs = QDateTime::currentMSecsSinceEpoch();
            log.write(op);
        }
        // The attempt counter is incremented only when the first two conditions hold, so it counts
        // real attempts. After 3 × backups attempts no more are made, even when fewer backups
        // succeeded.
        if (backupsDone < backups && round % 3 == 1 && backupTries++ < 3 * backups) {
            // Spread over the run: one after the first round, then every third.
            Operation op;
            op.client = 0;
            op.op = QStringLiteral("backup");
            QElapsedTimer timer;
            timer.start();
            try {
                // The service answers with one line, shown to the user as it is; only this one means done.
                op.message = BackupService(*session).serverBackup(
                    quint16(args.value(QStringLiteral("service-port")).toUInt()));
                if (op.message.startsWith(AccountServiceHandler::kBackupDone))
                    ++backupsDone;
                else if (op.message.endsWith(DatabaseImage::kTargetExists)) {
                    op.outcome = Operation::Outcome::Refused; // backups are named by the second
                    // Waiting one second moves the next attempt into a new second, and so to a new
                    // backup name.
                    QThread::sleep(1);
                } else
                    op.outcome = Operation::Outcome::Error;
            } catch (const Error& e) {
                op.outcome = Operation::Outcome::Error;
                op.message = e.message();
            }
            op.micros = timer.nsecsElapsed() / 1000;
            op.endedMs = QDateTime::currentMSecsSinceEpoch();
            log.write(op);
        }
    }
    // Every backup the service wrote must restore into a consistent account set.
    const QString folder = session->serverDir + QStringLiteral("Backup/");
    // Every .fbz file in the server's Backup folder is restored and checked, each logged as its
    // own backup-check operation.
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.fbz")}, QDir::Files)) {
        Operation op;
        op.client = 0;
        op.op = QStringLiteral("backup-check");
        op.code = f.fileName();
        QElapsedTimer timer;
        timer.start();
        const QStringList findings = checkBackup(f.absoluteFilePath());
        if (!findings.isEmpty()) {
            op.outcome = Operation::Outcome::Error;
            // All findings of one backup are joined into a single message, separated by "; ".
            op.message = findings.join(QStringLiteral("; "));
        }
        op.micros = timer.nsecsElapsed() / 1000;
        op.endedMs = QDateTime::currentMSecsSinceEpoch();
        log.write(op);
    }
    return 0;
}

// Counts of one operation name across all logs, by outcome.
struct Row
{
    int count = 0, ok = 0, refused = 0, errors = 0;
};

// The list is taken by value, so sorting leaves the caller's list unchanged. The index is p × (n −
// 1) rounded and capped at the last element. With 20 values, 0.5 gives 9.5 + 0.5 = 10, 0.95 gives
// 18.05 + 0.5 = 18, and 1.0 gives 19, the worst.
qint64 percentile(QList<qint64> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size() - 1) + 0.5))];
}

int check(const ReliabilityArgs& args)
{
    QList<Operation> ops;
    QStringList findings;
    for (const QString& path :
         args.value(QStringLiteral("logs")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString problem;
        // The logs are appended in the order given, and each log keeps its own order. A log that
        // cannot be read fully adds its problem as a finding.
        ops += OperationLog::read(path, &problem);
        if (!problem.isEmpty())
            findings << problem;
    }
    std::unique_ptr<Session> session = openClientSession(args);
    db::Connection& con = session->connection();

    QMap<QString, Row> table;
    QList<qint64> auditMicros;
    qint64 first = 0, last = 0;
    // A code is given again once the bill that had it is deleted (the next code is the day's highest one
    // plus one), so the state each client last reported is kept per code and client: at most one client
    // may end holding a bill under a code, and that bill must be in the state it was told.
    QHash<QString, QMap<int, const Operation*>> lastState; // code -> client -> its last operation done
    QHash<QString, QMap<int, QString>> lastFingerprint;
    QStringList unexpected;
    // lastState holds pointers into ops, so ops must not change after this loop.
    for (const Operation& op : ops) {
        // QMap keeps names sorted, so the summary lists operations alphabetically.
        Row& r = table[op.op];
        ++r.count;
        // For example, an operation that ended at 10000 ms after 2500 µs started at 9998 ms. first
        // == 0 marks that no start has been seen yet.
        const qint64 started = op.endedMs - op.micros / 1000;
        first = first == 0 ? started : std::min(first, started);
        last = std::max(last, op.endedMs);
        switch (op.outcome) {
        case Operation::Outcome::Ok:
            ++r.ok;
            break;
        case Operation::Outcome::Refused:
            ++r.refused;
            break;
        case Operation::Outcome::Error:
            ++r.errors;
            unexpected
                << QStringLiteral("client %1 %2 %3: %4").arg(op.client).arg(op.op, op.code, op.message);
            break;
        }
        if (op.op == QLatin1String("audit") && op.outcome == Operation::Outcome::Ok)
            auditMicros << op.micros;
        // Only done operations that report a state count. A later entry overwrites an earlier one
        // for the same code and client, so the last one in log order wins.
        if (op.outcome != Operation::Outcome::Ok || op.state.isEmpty())
            continue;
        lastState[op.code][op.client] = &op;
        // An operation without a fingerprint leaves the client's earlier fingerprint for that code
        // in place.
        if (!op.fingerprint.isEmpty())
            lastFingerprint[op.code][op.client] = op.fingerprint;
    }

    // Every operation reported done is in the database in the state it left.
    int verified = 0;
    for (auto it = lastState.cbegin(); it != lastState.cend(); ++it) {
        const QString& code = it.key();
        QList<const Operation*> live;
        for (const Operation* op : it.value())
            if (op->state != QLatin1String("deleted"))
                live << op;
        // Two clients both holding a live bill under one code is a finding of its own, and that
        // code is not compared with the database.
        if (live.size() > 1) {
            findings << QStringLiteral("单据编号 %1 同时交给了 %2 个客户端").arg(code).arg(live.size());
            continue;
        }
        const QString expected = live.isEmpty() ? QStringLiteral("deleted") : live[0]->state;
        // When every client ended with the bill deleted, the highest client id is named in a
        // mismatch message.
        const Operation& op = live.isEmpty() ? *it.value().last() : *live[0];
        const BillKindInfo& info = BillKindInfo::of(*BillKindInfo::fromBillCode(code));
        const auto header = con.queryOne(
            QStringLiteral("SELECT ISSH FROM %1 WHERE BILLCODE = ?").arg(info.headerTable), {code});
        // No header row reads as deleted. Otherwise ISSH decides between audited and unaudited.
        QString actual = !header                                          ? QStringLiteral("deleted")
                         : header->value(QStringLiteral("ISSH")).toBool() ? QStringLiteral("audited")
                                                                          : QStringLiteral("unaudited");
        if (actual != expected)
            findings << QStringLiteral("%1：客户端 %2 的 %3 报告为 %4，数据库里是 %5")
                            .arg(code)
                            .arg(op.client)
                            .arg(op.op, expected, actual);
        if (header && !live.isEmpty()) {
            const auto sum = con.queryOne(
                QStringLiteral("SELECT SUM(SPQTY) AS Q FROM %1 WHERE BILLCODE = ?").arg(info.lineTable),
                {code});
            // The fingerprint is the sum of the bill's line quantities written as a decimal. A
            // bill with no lines, or a NULL sum, gives an empty string.
            const QString fp = sum && !sum->isNull(QStringLiteral("Q"))
                                   ? sum->decimal(QStringLiteral("Q")).toString()
                                   : QString();
            // The expected fingerprint is the last one saved by the client that holds the live
            // bill.
            const QString want = lastFingerprint.value(code).value(op.client);
            if (fp != want)
                findings << QStringLiteral("%1：明细数量合计 %2，客户端 %3 最后一次保存的是 %4")
                                .arg(code, fp)
                                .arg(op.client)
                                .arg(want);
        }
        // A code is counted as verified even when it produced a finding. Codes held by two clients
        // are not counted.
        ++verified;
    }
    // These checks cover the whole account set, not only the bills named in the logs.
    Consistency consistency(con);
    const QStringList stock = consistency.stockFindings();
    const QStringList orphans = consistency.orphanFindings();
    const QStringList duplicates = consistency.duplicateCodeFindings();
    findings += stock + orphans + duplicates;

    // The summary.
    print(QStringLiteral("%1 %2 %3 %4 %5")
              .arg(QStringLiteral("operation"), -14)
              .arg(QStringLiteral("count"), 8)
              .arg(QStringLiteral("done"), 8)
              .arg(QStringLiteral("refused"), 8)
              .arg(QStringLiteral("errors"), 8));
    Row total;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The negative width left-aligns the name in 14 columns; the counts are right-aligned in
        // 8.
        print(QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(it.key(), -14)
                  .arg(it->count, 8)
                  .arg(it->ok, 8)
                  .arg(it->refused, 8)
                  .arg(it->errors, 8));
        total.count += it->count;
        total.ok += it->ok;
        total.refused += it->refused;
        total.errors += it->errors;
    }
    print(QStringLiteral("%1 %2 %3 %4 %5")
              .arg(QStringLiteral("total"), -14)
              .arg(total.count, 8)
              .arg(total.ok, 8)
              .arg(total.refused, 8)
              .arg(total.errors, 8));
    // The wall time spans from the earliest start to the latest end across all logs.
    const double seconds = double(last - first) / 1000.0;
    int billOps = 0;
    // Only the five bill operations count here. Reports, backups and backup checks are left out.
    for (const char* op : {"save", "edit", "audit", "unaudit", "delete"})
        billOps += table.value(QString::fromLatin1(op)).count;
    print(QStringLiteral("wall time %1 s, throughput %2 operations/s")
              .arg(seconds, 0, 'f', 1)
              .arg(seconds > 0 ? double(total.count) / seconds : 0.0, 0, 'f', 1));
    print(QStringLiteral("bill operations (save, edit, audit, un-audit, delete): %1, %2 per second")
              .arg(billOps)
              .arg(seconds > 0 ? double(billOps) / seconds : 0.0, 0, 'f', 1));
    print(QStringLiteral("audit latency (done audits: %1): median %2 ms, 95th percentile %3 ms, worst %4 ms")
              .arg(auditMicros.size())
              .arg(double(percentile(auditMicros, 0.5)) / 1000.0, 0, 'f', 1)
              .arg(double(percentile(auditMicros, 0.95)) / 1000.0, 0, 'f', 1)
              .arg(double(percentile(auditMicros, 1.0)) / 1000.0, 0, 'f', 1));
    // COUNT(*) always returns one row, so the result is used without a check.
    const qint64 stockRows =
        con.queryOne(QStringLiteral("SELECT COUNT(*) AS N FROM STOCKINFO"))->integer(QStringLiteral("N"));
    print(QStringLiteral("bills checked against their last reported state: %1; stock records checked: %2")
              .arg(verified)
              .arg(stockRows));
    // "Other findings" is found by subtraction. It covers log-reading problems, codes held by two
    // clients, and state or fingerprint mismatches.
    print(QStringLiteral(
              "stock mismatches %1, bills without lines or lines without bill %2, duplicate codes %3, "
              "other findings %4, unexpected failures %5")
              .arg(stock.size())
              .arg(orphans.size())
              .arg(duplicates.size())
              .arg(findings.size() - stock.size() - orphans.size() - duplicates.size())
              .arg(unexpected.size()));
    // At most 50 findings and 50 failures are printed; the counts above give the full numbers.
    for (const QString& f : findings.mid(0, 50))
        print(QStringLiteral("FINDING ") + f);
    for (const QString& f : unexpected.mid(0, 50))
        print(QStringLiteral("FAILURE ") + f);
    // A run with no operations at all is not clean, so empty or missing logs cannot pass.
    const bool clean = findings.isEmpty() && unexpected.isEmpty() && total.count > 0;
    print(clean ? QStringLiteral("RESULT clean") : QStringLiteral("RESULT findings"));
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    TerminationSignals::blockInNewThreads();
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments().mid(1);
    // Exit code 2 means a usage error, 1 means a failure or findings, and 0 means done.
    if (a.isEmpty()) {
        std::fputs("usage: qv_stress serve|client|reports|check --option value …\n", stderr);
        return 2;
    }
    const QString command = a.takeFirst();
    const ReliabilityArgs args(a);
    try {
        if (command == QLatin1String("serve"))
            return serve(args);
        if (command == QLatin1String("client"))
            return client(args);
        if (command == QLatin1String("reports"))
            return reports(args);
        if (command == QLatin1String("check"))
            return check(args);
        if (command == QLatin1String("tamper")) {
            std::unique_ptr<Session> session = openClientSession(args);
            // ROWS 1 limits the update to one stock record, so the stock check should report
            // exactly that record.
            session->connection().exec(QStringLiteral("UPDATE STOCKINFO SET SPQTY = SPQTY + 1 ROWS 1"));
            print(QStringLiteral("tampered"));
            return 0;
        }
    } catch (const Error& e) {
        // An Error or a standard exception from any command is printed with the command's name and
        // gives exit code 1.
        std::fprintf(stderr, "qv_stress %s: %s\n", qPrintable(command), qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv_stress %s: %s\n", qPrintable(command), e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown command %s\n", qPrintable(command));
    return 2;
}

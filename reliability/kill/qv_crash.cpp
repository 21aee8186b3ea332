// qv_crash: the client that kill.sh kills, and the check that runs after each kill.
//
//   qv_crash init  --home DIR [--server HOST/PORT --service-port N]
//       embedded (no --server): creates DIR/data/shop.FDB with the shared products and warehouses and two
//       restore sources DIR/restore-A.fbz and DIR/restore-B.fbz (each marked by a warehouse of its own);
//       both targets: saves and audits a few bills so that the audit and un-audit loops find work.
//   qv_crash work  --op save|audit|unaudit|import|clear|restore|backup --journal FILE [--seed S] (connection)
//       repeats the operation until killed. Before each operation it appends "begin …" to the journal and
//       after it "done …" (unbuffered writes: a killed process leaves every line it wrote).
//   qv_crash check --op OP --journal FILE (connection)
//       opens the account set and checks that each journalled operation since the last check is in its
//       state before or after, never in between, and that the account set keeps its invariants; prints
//       one line "OK …" or "FAIL …" and appends "checked" to the journal.
//   qv_crash break-lines --journal FILE (connection)
//       deletes the lines of the journal's last saved bill, for the test that the check finds it.
#include "../load/Consistency.h"
#include "../load/ReliabilityArgs.h"
#include "../load/StressClient.h"

#include "core/Error.h"
#include "data/DatabaseBuilder.h"
#include "services/admin/BackupService.h"
#include "services/admin/DataClearing.h"
#include "services/bills/BillJson.h"
#include "services/bills/BillStore.h"
#include "services/import/BaseDataImport.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace qv;
using namespace qv::reliability;

namespace {

// These are the tables whose row counts the clear operation journals before it clears, and that
// check expects to be empty after a clearing reported done. One list serves both sides, so a table
// added here is both recorded and checked.
const QStringList kClearedTables = {QStringLiteral("ZLCUSTOM"), QStringLiteral("ZLEMPLOYEE"), QStringLiteral("BUSBILL"),
                                    QStringLiteral("BUSBILL_2"), QStringLiteral("PDBILL"),     QStringLiteral("PDBILL_2"),
                                    QStringLiteral("DBBILL"),   QStringLiteral("DBBILL_2"),   QStringLiteral("STOCKINFO")};

// Reads --home and makes sure it ends in a slash, so callers can append "data/..." directly:
// "/tmp/h" becomes "/tmp/h/", and "/tmp/h/" stays as it is.
QString homeOf(const ReliabilityArgs& args)
{
    QString home = args.value(QStringLiteral("home"));
    return home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
}

// An append-only journal of begin and done lines. The file is opened unbuffered, so each write
// goes straight to the operating system and a line written before a kill survives it.
class Journal
{
public:
    explicit Journal(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            throw Error(QStringLiteral("cannot write ") + path, Error::Kind::Io);
    }
    // Joins the words with single spaces into one line. check splits lines on spaces, so a word
    // must hold no space or it reads back as two words.
    void write(const QStringList& words)
    {
        const QByteArray line = (words.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8();
        // A short write throws, so the worker stops instead of running an operation whose journal
        // line is incomplete.
        if (m_file.write(line) != line.size())
            throw Error(QStringLiteral("cannot write the journal"), Error::Kind::Io);
    }

private:
    QFile m_file;
};

// Returns COUNT(*) of the table with an optional filter. The filter is appended directly after the
// table name, so it must start with a space or an alias, e.g. " WHERE BILLNOTE = ?".
qint64 count(db::Connection& con, const QString& table, const QString& where = {}, const db::Params& params = {})
{
    // Table names come from the lists of this program only.
    return con.queryOne(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table + where, params)->integer(QStringLiteral("N"));
}

// A random bill of a random kind over the shared products, marked with `tag` in its note.
Bill randomBill(db::Connection& con, QRandomGenerator& random, const QString& tag)
{
    // Casts 0..3 to BillKind, so only the enum's first four values are produced.
    const BillKind kind = BillKind(random.bounded(4));
    const QStringList products = LoadFixture::products();
    const QStringList warehouses = LoadFixture::warehouses();
    // w is 0..2, so only the first three warehouses are used. A transfer goes to the next one
    // modulo 3: w=2 sends from warehouses[2] to warehouses[0], so source and target always differ.
    const int w = int(random.bounded(3));
    QJsonObject json{{QStringLiteral("note"), tag}};
    if (kind == BillKind::Transfer) {
        json.insert(QStringLiteral("out_warehouse"), warehouses[w]);
        json.insert(QStringLiteral("in_warehouse"), warehouses[(w + 1) % 3]);
    } else {
        json.insert(QStringLiteral("warehouse"), warehouses[w]);
    }
    QJsonArray lines;
    // Makes 1 to 6 lines. The product index is 0..7, so the fixture must offer at least eight
    // products.
    const int n = 1 + int(random.bounded(6));
    for (int i = 0; i < n; ++i) {
        QJsonObject line{{QStringLiteral("code"), products[int(random.bounded(8))]}};
        if (kind == BillKind::StockCount) {
            line.insert(QStringLiteral("book"), int(random.bounded(20)));
            line.insert(QStringLiteral("counted"), int(random.bounded(20)));
        } else {
            line.insert(QStringLiteral("qty"), 1 + int(random.bounded(9)));
            line.insert(QStringLiteral("price"), 5);
            line.insert(QStringLiteral("cost"), 5);
        }
        lines.append(line);
    }
    json.insert(QStringLiteral("lines"), lines);
    // The bill is built through BillJson, so it passes the same parsing and lookups as a JSON
    // bill; a refusal throws Error.
    return BillJson::fromJson(kind, json, con);
}

// Collects bill codes from the three header tables whose ISSH equals the given flag.
QStringList billCodes(db::Connection& con, bool audited)
{
    QStringList out;
    for (const char* table : {"BUSBILL", "DBBILL", "PDBILL"})
        for (const db::Row& r : con.query(QStringLiteral("SELECT BILLCODE FROM %1 WHERE ISSH = ?").arg(QLatin1String(table)), {audited}))
            out << r.text(QStringLiteral("BILLCODE"));
    return out;
}

// Runs one operation per call and journals begin before it and done after it, so check can tell a
// killed operation (a trailing begin) from a finished one. m_n numbers the operations of this
// process, and the pid tells processes apart.
class Worker
{
public:
    Worker(Session& session, Journal& journal, quint32 seed) : m_session(session), m_journal(journal), m_random(seed) {}

    QString save()
    {
        // The tag "k<pid>-<n>", e.g. "k4711-3", goes into the bill note. check finds the header by
        // BILLNOTE = tag, so each tag is used once.
        const QString tag = QStringLiteral("k%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_n);
        const Bill bill = randomBill(con(), m_random, tag);
        // The begin line records the tag and line count before a code exists. The done line adds
        // the code as the fifth word, which break-lines reads.
        m_journal.write({QStringLiteral("begin"), QStringLiteral("save"), tag, QString::number(bill.lines.size())});
        const QString code = BillStore(con()).saveNew(bill, QStringLiteral("admin"));
        m_journal.write({QStringLiteral("done"), QStringLiteral("save"), tag, QString::number(bill.lines.size()), code});
        return code;
    }
    void post(bool audit)
    {
        // audit takes unaudited bills and unaudit takes audited ones, hence the negation.
        QStringList codes = billCodes(con(), !audit);
        // When nothing can be posted, a fresh bill is saved. For unaudit it is also audited, so a
        // later round has an audited bill to undo; this round performs no unaudit.
        if (codes.isEmpty()) {
            const QString code = save();
            if (!audit)
                postOne(code, true);
            return;
        }
        postOne(codes[int(m_random.bounded(int(codes.size())))], audit);
    }
    void postOne(const QString& code, bool audit)
    {
        const QString op = audit ? QStringLiteral("audit") : QStringLiteral("unaudit");
        m_journal.write({QStringLiteral("begin"), op, code});
        StockPosting posting(con());
        // The bill kind is derived from the code itself; the dereference relies on the code coming
        // from one of the bill tables.
        const BillKind kind = *BillKindInfo::fromBillCode(code);
        const StockPosting::Outcome o =
            audit ? posting.audit(kind, code, QStringLiteral("admin")) : posting.unaudit(kind, code, QStringLiteral("admin"));
        // The done line records ok or failed before any throw. check builds its expected states
        // only from "ok" lines.
        m_journal.write({QStringLiteral("done"), op, code, o.ok() ? QStringLiteral("ok") : QStringLiteral("failed")});
        if (!o.ok())
            throw Error(o.message, Error::Kind::Invalid);
    }
    void import()
    {
        // The prefix "I<pid>x<n>-" gives product codes "…-0" to "…-39", which check counts with
        // STARTING WITH.
        const QString prefix = QStringLiteral("I%1x%2-").arg(QCoreApplication::applicationPid()).arg(++m_n);
        const int rows = 40;
        SheetTable table;
        table.columns = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("进价")};
        for (int i = 0; i < rows; ++i) {
            table.rows.append({{SheetCell::Kind::Text, prefix + QString::number(i)},
                               {SheetCell::Kind::Text, QStringLiteral("导入商品%1").arg(i)},
                               {SheetCell::Kind::Number, QString::number(i + 1)}});
            // Header is sheet row 1, so data row i is sheet row i+2.
            table.sheetRows.append(i + 2);
        }
        ImportChoices c;
        c.columns = {{QStringLiteral("code"), QStringLiteral("编码")},
                     {QStringLiteral("name"), QStringLiteral("名称")},
                     {QStringLiteral("in-price"), QStringLiteral("进价")}};
        // The import needs a product class. If none exists, one is inserted and read back.
        std::optional<db::Row> cls = con().queryOne(QStringLiteral("SELECT FIRST 1 ID FROM ZLSPCLASS ORDER BY ID"));
        if (!cls) {
            con().exec(QStringLiteral("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, ?)"), {QStringLiteral("导入类别")});
            cls = con().queryOne(QStringLiteral("SELECT FIRST 1 ID FROM ZLSPCLASS ORDER BY ID"));
        }
        // Class text is built as "<id>)类别", e.g. id 12 gives "12)类别".
        c.classText = QStringLiteral("%1)类别").arg(cls->integer(QStringLiteral("ID")));
        c.state = BaseDataImport::stateItems(ImportKind::Products).first();
        BaseDataImport::Options options;
        options.operatorName = QStringLiteral("admin");
        m_journal.write({QStringLiteral("begin"), QStringLiteral("import"), prefix, QString::number(rows)});
        // The done line records how many products were actually stored; check compares that with
        // the rows it finds.
        const int stored = BaseDataImport(con()).run(ImportKind::Products, table, c, options);
        m_journal.write({QStringLiteral("done"), QStringLiteral("import"), prefix, QString::number(stored)});
    }
    void clear()
    {
        // Something in every table that the clearing empties: bills (some audited, hence stock), partners
        // and employees.
        for (int i = 0; i < 4; ++i) {
            const QString code = save();
            if (i % 2 == 0)
                postOne(code, true);
        }
        // Customer and employee codes carry n and the pid, so each insert uses a code not used
        // before by this or another worker.
        const QString n = QString::number(++m_n);
        con().exec(QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES (?, ?)"), {QStringLiteral("C") + n + QStringLiteral("-") + QString::number(QCoreApplication::applicationPid()), QStringLiteral("单位") + n});
        con().exec(QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES (?, ?)"), {QStringLiteral("E") + n + QStringLiteral("-") + QString::number(QCoreApplication::applicationPid()), QStringLiteral("职员") + n});
        // The begin line holds TABLE=count pairs for each cleared table. After a kill during
        // clearing, check accepts each table at that count or empty.
        QStringList words{QStringLiteral("begin"), QStringLiteral("clear")};
        for (const QString& t : kClearedTables)
            words << QStringLiteral("%1=%2").arg(t).arg(count(con(), t));
        m_journal.write(words);
        // Ticks every business table plus partners and employees.
        QSet<QString> ticked = DataClearing::businessTables();
        ticked << QStringLiteral("ZLCUSTOM") << QStringLiteral("ZLEMPLOYEE");
        const QList<DataClearing::Status> st = DataClearing(con()).clear(ticked, QStringLiteral("admin"));
        m_journal.write({QStringLiteral("done"), QStringLiteral("clear")});
        // A Failed status throws only after the done line, so the journal still shows the clearing
        // as finished.
        if (st.contains(DataClearing::Status::Failed))
            throw Error(QStringLiteral("clearing failed"), Error::Kind::Invalid);
    }
    void restore()
    {
        // Alternates A, B, A, …; m_n starts at 0, so the first restore uses A.
        const QString which = m_n++ % 2 ? QStringLiteral("B") : QStringLiteral("A");
        m_journal.write({QStringLiteral("begin"), QStringLiteral("restore"), which});
        BackupService(m_session).restoreLocal(m_session.programFolder() + QStringLiteral("restore-%1.fbz").arg(which));
        m_journal.write({QStringLiteral("done"), QStringLiteral("restore"), which});
    }
    void backup()
    {
        // The Backup folder is made on every call; mkpath also succeeds when it already exists.
        QDir().mkpath(m_session.programFolder() + QStringLiteral("Backup"));
        const QString chosen = m_session.programFolder() +
                               QStringLiteral("Backup/b%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_n);
        // The begin line names the file that backupNameFor expects, and the done line names the
        // one backupLocal returned. check tests each name.
        m_journal.write({QStringLiteral("begin"), QStringLiteral("backup"), BackupService::backupNameFor(chosen)});
        const QString written = BackupService(m_session).backupLocal(chosen);
        m_journal.write({QStringLiteral("done"), QStringLiteral("backup"), written});
    }

private:
    db::Connection& con() { return m_session.connection(); }
    Session& m_session;
    Journal& m_journal;
    QRandomGenerator m_random;
    int m_n = 0;
};

// Embedded mode builds the account set and the two restore sources. Both modes then save twelve
// bills from the fixed seed 7, so the seeded bills repeat from run to run.
int init(const ReliabilityArgs& args)
{
    const QString home = homeOf(args);
    QRandomGenerator random(7);
    if (!args.has(QStringLiteral("server"))) {
        QDir().mkpath(home + QStringLiteral("data"));
        db::ConnectionParams p;
        p.database = home + QStringLiteral("data/shop.FDB");
        db::DatabaseBuilder::createAccountSet(p);
        {
            db::Connection con(p);
            con.open();
            LoadFixture::seed(con);
        }
        // The two restore sources, told apart by a warehouse each; the account set itself ends with
        // neither.
        std::unique_ptr<Session> session = openClientSession(args);
        db::Connection& con = session->connection();
        for (const QString& which : {QStringLiteral("A"), QStringLiteral("B")}) {
            // Old marks are removed first, so each source holds exactly one 恢复 warehouse; check
            // reads the letter from that single mark.
            con.exec(QStringLiteral("DELETE FROM ZLCKINFO WHERE CKNAME LIKE '恢复%'"));
            con.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME) VALUES (?)"), {QStringLiteral("恢复") + which});
            // A gets 3 extra bills and B gets 5, so the sources also differ in bill count.
            for (int i = 0; i < (which == QLatin1String("A") ? 3 : 5); ++i)
                BillStore(con).saveNew(randomBill(con, random, QStringLiteral("restore")), QStringLiteral("admin"));
            // The backup is taken while the mark is present. The DELETE below removes the mark, so
            // the live account set ends with none.
            BackupService(*session).backupLocal(home + QStringLiteral("restore-") + which);
        }
        con.exec(QStringLiteral("DELETE FROM ZLCKINFO WHERE CKNAME LIKE '恢复%'"));
    }
    std::unique_ptr<Session> session = openClientSession(args);
    db::Connection& con = session->connection();
    // Odd i values are audited, giving six audited and six unaudited bills, so both posting loops
    // find work.
    for (int i = 0; i < 12; ++i) {
        const QString code = BillStore(con).saveNew(randomBill(con, random, QStringLiteral("seed")), QStringLiteral("admin"));
        if (i % 2)
            StockPosting(con).audit(*BillKindInfo::fromBillCode(code), code, QStringLiteral("admin"));
    }
    return 0;
}

int work(const ReliabilityArgs& args)
{
    // The journal is opened before the session, so an unwritable journal fails before any work
    // starts.
    Journal journal(args.value(QStringLiteral("journal")));
    std::unique_ptr<Session> session = openClientSession(args);
    // The seed defaults to the pid, so concurrent workers make different bills unless --seed is
    // given.
    Worker w(*session, journal, quint32(args.number(QStringLiteral("seed"), int(QCoreApplication::applicationPid()))));
    const QString op = args.value(QStringLiteral("op"));
    // -1 means no limit: the loop runs until the process is killed.
    const int limit = args.number(QStringLiteral("limit"), -1); // for a run that ends by itself
    for (int i = 0; limit < 0 || i < limit; ++i) {
        if (op == QLatin1String("save"))
            w.save();
        else if (op == QLatin1String("audit"))
            w.post(true);
        else if (op == QLatin1String("unaudit"))
            w.post(false);
        else if (op == QLatin1String("import"))
            w.import();
        else if (op == QLatin1String("clear"))
            w.clear();
        else if (op == QLatin1String("restore"))
            w.restore();
        else if (op == QLatin1String("backup"))
            w.backup();
        else
            throw Error(QStringLiteral("unknown operation ") + op, Error::Kind::Invalid);
    }
    return 0;
}

// One journal line: a begin or a done flag, and the words after that flag.
struct Entry
{
    bool begin = false;
    QStringList words; // after "begin"/"done"
};

// Checks the journal's entries since the last check against the account set.
QStringList checkJournal(Session& session, const QList<Entry>& entries, QString* restoredNow)
{
    db::Connection& con = session.connection();
    QStringList problems;
    // Reports a bill as missing, audited or unaudited, reading ISSH from the header table of the
    // kind its code names.
    auto billState = [&](const QString& code) -> QString {
        const BillKindInfo& info = BillKindInfo::of(*BillKindInfo::fromBillCode(code));
        const auto r = con.queryOne(QStringLiteral("SELECT ISSH FROM %1 WHERE BILLCODE = ?").arg(info.headerTable), {code});
        return !r ? QStringLiteral("missing") : r->value(QStringLiteral("ISSH")).toBool() ? QStringLiteral("audited") : QStringLiteral("unaudited");
    };
    QHash<QString, QString> expectedState; // bill code -> state after its last done posting
    // A clearing empties what the bills saved before it left: only what follows the last one is checked.
    int from = 0;
    // from ends at the index of the last clear begin; earlier entries are ignored.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].begin && entries[i].words.value(0) == QLatin1String("clear"))
            from = i;
    for (int i = from; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const QString& op = e.words.value(0);
        // Only the final entry can be a begin without a done, because the kill ends the run.
        const bool last = i == entries.size() - 1;
        // Checks done entries and a trailing begin. An earlier begin is skipped because its done
        // line follows.
        if (op == QLatin1String("save") && (!e.begin || last)) {
            const QString tag = e.words.value(1);
            const int lines = e.words.value(2).toInt();
            qint64 headers = 0, stored = 0;
            for (const auto& [h, l] : {std::pair{"BUSBILL", "BUSBILL_2"}, std::pair{"DBBILL", "DBBILL_2"}, std::pair{"PDBILL", "PDBILL_2"}}) {
                headers += count(con, QString::fromLatin1(h), QStringLiteral(" WHERE BILLNOTE = ?"), {tag});
                // Counts line rows whose header carries the tag, through a correlated EXISTS,
                // summed over the three header/line table pairs.
                stored += count(con, QString::fromLatin1(l), QStringLiteral(" x WHERE EXISTS (SELECT 1 FROM %1 h WHERE h.BILLCODE = x.BILLCODE AND h.BILLNOTE = ?)").arg(QLatin1String(h)), {tag});
            }
            // For a tag with 4 lines, one header and 4 lines is "after", and nothing at all is
            // "before". One header with 2 lines fails in both cases.
            const bool before = headers == 0 && stored == 0;
            const bool after = headers == 1 && stored == lines;
            if (!(after || (e.begin && before)))
                problems << QStringLiteral("save %1: %2 headers, %3 of %4 lines (%5)")
                                .arg(tag).arg(headers).arg(stored).arg(lines).arg(e.begin ? "killed during" : "reported done");
        } else if ((op == QLatin1String("audit") || op == QLatin1String("unaudit"))) {
            const QString code = e.words.value(1);
            const QString target = op == QLatin1String("audit") ? QStringLiteral("audited") : QStringLiteral("unaudited");
            // Only a successful done posting sets an expectation; a later one for the same code
            // replaces it.
            if (!e.begin && e.words.value(2) == QLatin1String("ok"))
                expectedState.insert(code, target);
            else if (e.begin && last) {
                const QString s = billState(code);
                if (s != QLatin1String("audited") && s != QLatin1String("unaudited"))
                    problems << QStringLiteral("%1 %2 killed during: bill %3").arg(op, code, s);
                expectedState.remove(code); // either state is right
            }
        } else if (op == QLatin1String("import") && (!e.begin || last)) {
            // Counts the products of the batch by its code prefix.
            const qint64 n = count(con, QStringLiteral("ZLSPINFO"), QStringLiteral(" WHERE SPCODE STARTING WITH ?"), {e.words.value(1)});
            const qint64 rows = e.words.value(2).toLongLong();
            // A done import must match its stored count. A killed one passes with all rows or
            // none: for 40 rows, 17 found fails.
            if (!(n == rows || (e.begin && n == 0)))
                problems << QStringLiteral("import %1: %2 of %3 rows (%4)").arg(e.words.value(1)).arg(n).arg(rows).arg(e.begin ? "killed during" : "reported done");
        } else if (op == QLatin1String("clear") && e.begin && last) {
            // The words after "clear" are TABLE=count pairs, split at the first '='.
            for (const QString& pair : e.words.mid(1)) {
                const QString table = pair.section(QLatin1Char('='), 0, 0);
                const qint64 before = pair.section(QLatin1Char('='), 1).toLongLong();
                const qint64 now = count(con, table);
                // A table that is neither untouched nor empty is a half-done clearing.
                if (now != before && now != 0)
                    problems << QStringLiteral("clear killed during: %1 holds %2 rows, %3 before").arg(table).arg(now).arg(before);
            }
        } else if (op == QLatin1String("clear") && !e.begin && last) {
            for (const QString& table : kClearedTables)
                if (const qint64 now = count(con, table))
                    problems << QStringLiteral("clear reported done: %1 holds %2 rows").arg(table).arg(now);
        }
    }
    // Compares each bill's final state with the state its last successful posting reported.
    for (auto it = expectedState.cbegin(); it != expectedState.cend(); ++it)
        if (billState(it.key()) != it.value())
            problems << QStringLiteral("%1 reported %2, is %3").arg(it.key(), it.value(), billState(it.key()));

    // Restore: the account set is the last restored source, or (killed during) the one being restored.
    QString lastDone = QStringLiteral("none"), begun;
    // "restored X" lines from the previous check arrive here as done restore entries, so lastDone
    // carries over across checks.
    for (const Entry& e : entries)
        if (e.words.value(0) == QLatin1String("restore")) {
            if (e.begin)
                begun = e.words.value(1);
            else
                lastDone = e.words.value(1), begun.clear();
        }
    // The restore mark is examined only when the journal holds a restore.
    if (lastDone != QLatin1String("none") || !begun.isEmpty()) {
        const db::Rows marks = con.query(QStringLiteral("SELECT CKNAME FROM ZLCKINFO WHERE CKNAME STARTING WITH ?"), {QStringLiteral("恢复")});
        // Needs exactly one mark, and takes the text after the two-character prefix: "恢复B" gives
        // "B". Zero or several marks give "none".
        const QString now = marks.size() == 1 ? marks[0].text(QStringLiteral("CKNAME")).mid(2) : QStringLiteral("none");
        *restoredNow = now;
        if (now != lastDone && now != begun)
            problems << QStringLiteral("restore: the account set is %1, expected %2%3").arg(now, lastDone, begun.isEmpty() ? QString() : QStringLiteral(" or ") + begun);
    }
    // Backups: every file named by the journal is absent (killed before it was complete) or a whole
    // account set; a reported one must be there.
    for (const Entry& e : entries) {
        if (e.words.value(0) != QLatin1String("backup"))
            continue;
        // The name is the file the begin line expected, or the one the done line reported.
        const QString name = e.words.value(1);
        if (!QFileInfo::exists(name)) {
            if (!e.begin)
                problems << QStringLiteral("backup %1 reported done, missing").arg(name);
            continue;
        }
        if (e.begin && !entries.isEmpty() && &e != &entries.last())
            continue; // its done line follows and checks it
        QTemporaryDir dir;
        try {
            // Verifying installs the file into a scratch copy in a temporary folder; a throw marks
            // the backup torn.
            BackupService::installVerified(name, dir.filePath(QStringLiteral("copy.FDB")));
        } catch (const Error& err) {
            problems << QStringLiteral("backup %1 is torn: %2").arg(name, err.message());
        }
    }
    return problems;
}

int check(const ReliabilityArgs& args)
{
    const QString path = args.value(QStringLiteral("journal"));
    QList<Entry> entries;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                // "checked" drops everything before it, so only entries since the last check are
                // judged.
                if (line == QLatin1String("checked"))
                    entries.clear();
                else if (line.startsWith(QLatin1String("restored ")))
                    entries.append({false, {QStringLiteral("restore"), line.section(QLatin1Char(' '), 1)}});
                else if (line.startsWith(QLatin1String("begin ")) || line.startsWith(QLatin1String("done ")))
                    entries.append({line.startsWith(QLatin1String("begin ")), line.section(QLatin1Char(' '), 1).split(QLatin1Char(' '))});
                else if (!line.isEmpty())
                    entries.append({true, {QStringLiteral("torn-line")}}); // a line cut by the kill
            }
        }
    }
    // inflight means the last entry is a begin, i.e. the kill came during an operation.
    const bool inflight = !entries.isEmpty() && entries.last().begin;
    const QString op = args.value(QStringLiteral("op"));
    QStringList problems;
    QString restoredNow;
    try {
        std::unique_ptr<Session> session = openClientSession(args);
        // Combines the account set's invariants with the journal checks. If opening fails, no
        // invariant is checked.
        problems = Consistency(session->connection()).all() + checkJournal(*session, entries, &restoredNow);
    } catch (const Error& e) {
        problems << QStringLiteral("the account set does not open: ") + e.message();
    }
    QFile f(path);
    // Appends "checked", plus "restored X" when a restore mark was read, so the next check starts
    // fresh but still knows the current source.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(restoredNow.isEmpty() ? QByteArray("checked\n")
                                      : "checked\nrestored " + restoredNow.toUtf8() + '\n');
    // Prints OK or FAIL with at most five problems joined by " | ".
    std::printf("%s op=%s inflight=%s entries=%d%s%s\n", problems.isEmpty() ? "OK" : "FAIL", qPrintable(op),
                inflight ? "yes" : "no", int(entries.size()), problems.isEmpty() ? "" : " ",
                qPrintable(problems.mid(0, 5).join(QStringLiteral(" | "))));
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name; the first remaining word is the command.
    QStringList a = app.arguments().mid(1);
    if (a.isEmpty()) {
        std::fputs("usage: qv_crash init|work|check --option value …\n", stderr);
        return 2;
    }
    const QString command = a.takeFirst();
    const ReliabilityArgs args(a);
    try {
        if (command == QLatin1String("init"))
            return init(args);
        if (command == QLatin1String("work"))
            return work(args);
        if (command == QLatin1String("check"))
            return check(args);
        // Finds the last done save line (five words) and takes its code from the fifth word.
        if (command == QLatin1String("break-lines")) {
            QFile f(args.value(QStringLiteral("journal")));
            QString code;
            if (f.open(QIODevice::ReadOnly))
                while (!f.atEnd()) {
                    const QStringList w = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(' '));
                    if (w.size() == 5 && w[0] == QLatin1String("done") && w[1] == QLatin1String("save"))
                        code = w[4];
                }
            std::unique_ptr<Session> session = openClientSession(args);
            const BillKindInfo& info = BillKindInfo::of(*BillKindInfo::fromBillCode(code));
            // Deletes only the bill's lines and leaves its header, so check then sees a done save
            // with too few lines.
            session->connection().exec(QStringLiteral("DELETE FROM %1 WHERE BILLCODE = ?").arg(info.lineTable), {code});
            return 0;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "qv_crash %s: %s\n", qPrintable(command), qPrintable(e.message()));
        return 1;
    }
    // Reached only when no command matched.
    std::fprintf(stderr, "unknown command %s\n", qPrintable(command));
    return 2;
}

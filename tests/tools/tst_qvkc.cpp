/*
 * Runs the qvkc command-line tool against throwaway program folders and checks its exit status,
 * standard output and standard error. Most cases go through runQvkc, the command layer inside this
 * process. runProgram starts the real executable for what only a separate process shows, and a few
 * rows of commandLines run both ways and must match. listedAccountSets reads the account-set list
 * as CSV and as JSON and requires identical rows. copyPreparedDataFolder installs one data folder
 * on first use and copies its files wherever a test needs a populated registry, so the install
 * runs only once per test object.
 */
#include "CsvReader.h"
#include "QvkcRunner.h"
#include "TestSupport.h"
#include "services/accountsets/LocalAccountSets.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

using Outcome = qvtest::QvkcOutcome;

// Most command lines run through the command layer in this process; those that only a process shows (the
// program's own argument decoding and exit status, the engine's lock against another process) start it.
Outcome runQvkc(const QStringList& arguments)
{
    return qvtest::runQvkcInProcess(arguments);
}

Outcome runProgram(const QStringList& arguments)
{
    return qvtest::runQvkcProcess(arguments);
}

// Puts "--home DIR" in front of the arguments. TempHome::path() ends with '/', so callers build
// file paths under it by plain concatenation.
Outcome runIn(const qvtest::TempHome& home, const QStringList& arguments)
{
    return runQvkc(QStringList{QStringLiteral("--home"), home.path()} + arguments);
}

using qvtest::parseCsv;

// The header line that every CSV listing must start with; refusedNames compares a listing of an
// empty registry against this header alone.
const QStringList kCsvHeader = {QStringLiteral("name"), QStringLiteral("created"), QStringLiteral("note")};

// The account sets that `accountset list` reports, read back from both formats, which must agree.
// Each entry is {name, created, note}.
QList<QStringList> listedAccountSets(const qvtest::TempHome& home, QString* problem)
{
    // Both formats come from separate runs against the same folder, so the comparison at the end
    // also checks that listing changes nothing.
    const Outcome csv = runIn(home, {QStringLiteral("accountset"), QStringLiteral("list")});
    const Outcome json = runIn(home, {QStringLiteral("accountset"), QStringLiteral("list"),
                                      QStringLiteral("--format"), QStringLiteral("json")});
    // Any non-zero status or any text on standard error counts as a failure. The combined error
    // texts go into *problem, and the function returns an empty list.
    if (csv.status != 0 || json.status != 0 || !csv.err.isEmpty() || !json.err.isEmpty()) {
        *problem = QStringLiteral("list failed: ") + csv.err + json.err;
        // An empty result is also what an empty registry gives, so callers must check *problem
        // rather than the size of the list.
        return {};
    }
    QList<QStringList> rows = parseCsv(csv.out);
    // The isEmpty test runs first, so takeFirst never runs on an empty list. After it, `rows`
    // holds only the data lines, without the header.
    if (rows.isEmpty() || rows.takeFirst() != kCsvHeader) {
        *problem = QStringLiteral("bad CSV: ") + csv.out;
        return {};
    }
    // Value-initialised to NoError; fromJson overwrites it only when parsing fails.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        *problem = QStringLiteral("bad JSON: ") + json.out;
        return {};
    }
    QList<QStringList> fromJson;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        // A missing key would read back as "" through value().toString(), so the key count is what
        // catches a missing or extra field. A misnamed key shows up later as a mismatch with the
        // CSV.
        if (o.keys().size() != 3) {
            *problem = QStringLiteral("JSON object without exactly name, created, note");
            return {};
        }
        // Field order matches kCsvHeader, so each JSON entry lines up element by element with a
        // CSV row.
        fromJson.append(
            {o.value("name").toString(), o.value("created").toString(), o.value("note").toString()});
    }
    // QList equality compares order too, so both formats must list the account sets in the same
    // sequence.
    if (fromJson != rows) {
        *problem = QStringLiteral("CSV and JSON differ");
        return {};
    }
    return rows;
}

// Whether `text` is the date of a day between `since` and now (two days when midnight passed meanwhile).
bool isDateSince(const QString& text, const QDate& since)
{
    // The text must be an ISO date such as yyyy-MM-dd for fromString to read it.
    return qvtest::isDaySince(QDate::fromString(text, Qt::ISODate), since);
}

} // namespace

// Each slot is a test. The slots ending in _data supply the rows that QTest feeds to the slot of
// the same name without the suffix.
class TestQvkc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLines_data();
    void commandLines();
    void usageListing_data();
    void usageListing();
    void createThenList();
    void refusedNames_data();
    void refusedNames();
    void initOnEmptyHome();
    void registryHeldByAnotherProcess();

private:
    // A data folder with the template and an empty registry, made once and copied where a test needs one.
    void copyPreparedDataFolder(const QString& programFolder);
    // Null until copyPreparedDataFolder first runs. It lives as long as the test object, so later
    // rows and tests copy from the same prepared folder.
    std::unique_ptr<qvtest::TempHome> m_prepared;
};

void TestQvkc::copyPreparedDataFolder(const QString& programFolder)
{
    // Lazy setup: the registry is installed in the prepared folder only on the first call.
    if (!m_prepared) {
        m_prepared = std::make_unique<qvtest::TempHome>();
        qv::LocalAccountSets(m_prepared->path(), QStringLiteral("888")).ensureInstalled();
    }
    // programFolder must end with '/' because the data path is appended directly. mkpath also
    // creates any missing parents.
    QDir().mkpath(programFolder + "data");
    const QDir source(m_prepared->file("data"));
    // QVERIFY in this void helper only returns from the helper, so the caller must check
    // QTest::currentTestFailed(). QFile::copy does not overwrite an existing file, so the target
    // data folder must not hold these files already.
    for (const QString& f : source.entryList(QDir::Files))
        QVERIFY(QFile::copy(source.filePath(f), programFolder + "data/" + f));
}

void TestQvkc::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // exact standard output
    // Matched with contains, so a row expecting "" accepts any text on standard error; the status
    // checks in commandLines then decide what the error must look like.
    QTest::addColumn<QString>("err"); // text that standard error must contain

    // The usage marker that every row with status 2 expects on standard error.
    const QString usage = QStringLiteral("用法：qvkc");
    QTest::newRow("pinyin") << QStringList{"pinyin", "商品资料"} << 0 << "SPZL\n"
                            << "";
    QTest::newRow("pinyin of several words") << QStringList{"pinyin", "商品", "资料"} << 0 << "SPZL\n"
                                             << "";
    QTest::newRow("pinyin with letters and digits") << QStringList{"pinyin", "ab库存9"} << 0 << "ABKC9\n"
                                                    << "";
    QTest::newRow("pinyin without text") << QStringList{"pinyin"} << 2 << "" << usage;
    QTest::newRow("capitals") << QStringList{"capitals", "2468.35"} << 0 << "贰仟肆佰陆拾捌元叁角伍分\n"
                              << "";
    // For -100, the expected text spells every place below the hundreds as zero, down to fen.
    QTest::newRow("capitals of a negative amount")
        << QStringList{"capitals", "-100"} << 0 << "负壹佰零拾零元零角零分\n"
        << "";
    // 0.005 yuan is expected to round up to one fen rather than down to nothing.
    QTest::newRow("capitals rounded to fen") << QStringList{"capitals", "0.005"} << 0 << "零元零角壹分\n"
                                             << "";
    QTest::newRow("capitals of text") << QStringList{"capitals", "abc"} << 1 << ""
                                      << "abc";
    // 10^12 is refused with status 1. The empty err only leaves the one-line error format to be
    // checked by the status-1 rule.
    QTest::newRow("capitals too large") << QStringList{"capitals", "1000000000000"} << 1 << ""
                                        << "";
    QTest::newRow("capitals without amount") << QStringList{"capitals"} << 2 << "" << usage;
    QTest::newRow("capitals of two amounts") << QStringList{"capitals", "1", "2"} << 2 << "" << usage;
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << ""
                                     << "frobnicate";
    QTest::newRow("group without verb") << QStringList{"accountset"} << 2 << "" << usage;
    QTest::newRow("unknown verb") << QStringList{"accountset", "drop", "x"} << 2 << ""
                                  << "drop";
    QTest::newRow("unknown option") << QStringList{"init", "--force"} << 2 << ""
                                    << "--force";
    QTest::newRow("unknown format") << QStringList{"accountset", "list", "--format", "xml"} << 2 << ""
                                    << "csv|json";
    QTest::newRow("option without value") << QStringList{"accountset", "create", "x", "--note"} << 2 << ""
                                          << "--note";
    // Giving the same option twice is a usage error, whether it is written as "--note=a" or as a
    // separate value.
    QTest::newRow("option twice") << QStringList{"accountset", "create", "x", "--note=a", "--note", "b"} << 2
                                  << ""
                                  << "--note";
    QTest::newRow("create without name") << QStringList{"accountset", "create"} << 2 << "" << usage;
}

void TestQvkc::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    qvtest::TempHome home;
    // Each row gets a fresh, empty home, so none sees another's files.
    const Outcome o = runIn(home, arguments);
    QVERIFY2(o.status == status, qPrintable(QStringLiteral("status %1: %2").arg(o.status).arg(o.err)));
    // One command line of each exit status also through the program itself, which must answer the same.
    static const QSet<QByteArray> viaProgram = {"pinyin", "capitals of text", "unknown command"};
    // One row each for status 0, 1 and 2 also goes through the executable. Its output must equal
    // the in-process output byte for byte, standard error included.
    if (viaProgram.contains(QTest::currentDataTag())) {
        const Outcome p = runProgram(QStringList{QStringLiteral("--home"), home.path()} + arguments);
        QCOMPARE(p.status, o.status);
        QCOMPARE(p.out, o.out);
        QCOMPARE(p.err, o.err);
    }
    QCOMPARE(o.out, out);
    QVERIFY2(o.err.contains(err), qPrintable(o.err));
    // A successful command must leave standard error completely empty.
    if (status == 0)
        QCOMPARE(o.err, QString());
    // "qvkc：" is five characters, so size > 5 requires something after the prefix, and the indexOf
    // check makes the only newline the last character.
    if (status == 1) // one line with the program's name before it, no usage
        QVERIFY2(o.err.startsWith(QStringLiteral("qvkc：")) && o.err.size() > 5 &&
                     o.err.indexOf('\n') == o.err.size() - 1,
                 qPrintable(o.err));
    // A usage error must print the usage text.
    if (status == 2)
        QVERIFY(o.err.contains(QStringLiteral("用法：qvkc")));
    // None of these touch the account sets.
    QVERIFY(!QFileInfo::exists(home.file("data")));
}

// Rows list the texts that must appear in the help output and those that must not.
void TestQvkc::usageListing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    // Full help lines plus the "--home" option; running with no arguments must show the same
    // listing as "help".
    const QStringList all = {"qvkc pinyin TEXT...",
                             "qvkc capitals AMOUNT",
                             "qvkc accountset create NAME [--note TEXT]",
                             "qvkc accountset list [--format csv|json]",
                             "qvkc init",
                             "qvkc help",
                             "--home"};
    // Help for the accountset group must show its own commands and none of the other commands.
    const QStringList accountSet = {"qvkc accountset create", "qvkc accountset list"};
    const QStringList others = {"qvkc pinyin", "qvkc capitals", "qvkc init"};
    QTest::newRow("help") << QStringList{"help"} << all << QStringList();
    QTest::newRow("no arguments") << QStringList() << all << QStringList();
    QTest::newRow("help of a group") << QStringList{"help", "accountset"} << accountSet << others;
    QTest::newRow("group --help") << QStringList{"accountset", "--help"} << accountSet << others;
    QTest::newRow("command --help") << QStringList{"accountset", "list", "--help"} << accountSet << others;
}

void TestQvkc::usageListing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    // No "--home" is passed: printing usage does not need a program folder.
    const Outcome o = runQvkc(arguments);
    QCOMPARE(o.status, 0);
    QCOMPARE(o.err, QString());
    for (const QString& s : shown)
        QVERIFY2(o.out.contains(s), qPrintable(s + QStringLiteral(" missing from:\n") + o.out));
    for (const QString& s : notShown)
        QVERIFY2(!o.out.contains(s), qPrintable(s));
}

void TestQvkc::createThenList()
{
    qvtest::TempHome home;
    const QString name = QStringLiteral("门店A");
    // The comma, the double quotes and the newline force quoting in the CSV and escaping in the
    // JSON, and both must give the note back unchanged.
    const QString note = QStringLiteral("总店, \"一号\"\n二楼");
    // Read before the create, so isDateSince can accept the next day if midnight passes during the
    // run.
    const QDate day = QDate::currentDate();
    // Runs the executable with "--home" after the positional arguments. This also checks that the
    // option may follow the command.
    const Outcome created = runProgram({"accountset", "create", name, "--home", home.path(), "--note", note});
    QVERIFY2(created.status == 0, qPrintable(created.err));
    QCOMPARE(created.out, QStringLiteral("建立账套成功。\n"));
    QCOMPARE(created.err, QString());
    // Creating into an empty home also writes SysSet.ini and the data folder.
    QVERIFY(QFileInfo::exists(home.file("SysSet.ini")));
    QVERIFY(QFileInfo::exists(home.file("data/" + name + ".FDB")));

    QString problem;
    const QList<QStringList> rows = listedAccountSets(home, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(rows.size(), 1);
    // The created date is checked for its range first, then reused in the expected row, so the
    // comparison pins down the name and the note exactly.
    QVERIFY2(isDateSince(rows[0][1], day), qPrintable(rows[0][1]));
    QCOMPARE(rows, (QList<QStringList>{{name, rows[0][1], note}}));

    // "--home" may stand anywhere, also as "--home=DIR".
    const Outcome csv = runIn(home, {"accountset", "list"});
    // Both placements must give output identical to the runIn form, which puts "--home" first.
    for (const QStringList& layout : {QStringList{"accountset", "--home", home.path(), "list"},
                                      QStringList{"accountset", "list", "--home=" + home.path()}}) {
        const Outcome o = runQvkc(layout);
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QCOMPARE(o.out, csv.out);
    }

    // A second create under the same name fails with status 1 and the exact message, and the
    // listing afterwards is unchanged.
    const Outcome again = runIn(home, {"accountset", "create", name});
    QCOMPARE(again.status, 1);
    QCOMPARE(again.out, QString());
    QCOMPARE(again.err, QStringLiteral("qvkc：该账套文件已存在，请重新输入。\n"));
    const Outcome listed = runIn(home, {"accountset", "list"});
    QVERIFY2(listed.status == 0, qPrintable(listed.err));
    QCOMPARE(listed.out, csv.out);
}

void TestQvkc::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("parent folder") << "../x"
                                   << "账套名称不能含有路径或控制字符，请使用数字或字母。";
    QTest::newRow("absolute path") << "/tmp/x"
                                   << "账套名称不能含有路径或控制字符，请使用数字或字母。";
    QTest::newRow("hidden file") << ".x"
                                 << "账套名称不能以“.”开头，请使用数字或字母。";
    QTest::newRow("blank") << "  "
                           << "请输入账套名称，请使用数字或字母。";
    QTest::newRow("template file name") << "veVaro.FDB"
                                        << "该名称为系统内置账套，不能使用这个名称，请重新输入。";
    // The last two rows differ only in the ".FDB" suffix and the letter case, and they expect
    // different messages.
    QTest::newRow("template") << "VEVARO"
                              << "该账套文件已存在，请重新输入。";
}

void TestQvkc::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    qvtest::TempHome home;
    // The program folder sits one level down, so anything written beside it, for example by
    // "../x", appears in `home` and is caught by the listing comparison.
    QDir(home.path()).mkdir("inner");
    const QString inner = home.file("inner/");
    copyPreparedDataFolder(inner);
    // A failed copy ends this row here, because copyPreparedDataFolder's QVERIFY only left the
    // helper.
    if (QTest::currentTestFailed())
        return;
    // Snapshots taken before the refused create, compared after it.
    const QStringList innerBefore = QDir(inner + "data").entryList(QDir::Files);
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Outcome o = runQvkc({"--home", inner, "accountset", "create", name});
    QCOMPARE(o.status, 1);
    QCOMPARE(o.out, QString());
    QCOMPARE(o.err, QStringLiteral("qvkc：") + message + '\n');
    // Nothing was written beside the program folder, and nothing was registered.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFileInfo::exists(inner + "x.FDB"));
    QCOMPARE(QDir(inner + "data").entryList(QDir::Files), innerBefore);
    const Outcome list = runQvkc({"--home", inner, "accountset", "list"});
    QVERIFY2(list.status == 0, qPrintable(list.err));
    // Only the header is listed, so the refused name was not registered.
    QCOMPARE(parseCsv(list.out), QList<QStringList>{kCsvHeader});
}

void TestQvkc::initOnEmptyHome()
{
    qvtest::TempHome parent;
    // "fresh/" does not exist yet; init must create the folder itself.
    const QString fresh = parent.file("fresh/");
    const QString expected = QStringLiteral("我的账套");
    const QDate day = QDate::currentDate();
    // Round 0 runs the executable and round 1 the in-process layer; both print the default
    // account-set name.
    for (int round = 0; round < 2; ++round) { // a second init finds the folder ready and changes nothing
        const Outcome o =
            round == 0 ? runProgram({"init", "--home", fresh}) : runQvkc({"init", "--home", fresh});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QCOMPARE(o.out, expected + '\n');
        QCOMPARE(o.err, QString());
        QVERIFY(QFileInfo(fresh + "SysSet.ini").isFile());
        QVERIFY(QFileInfo(fresh + "data/" + expected + ".FDB").isFile());
        const Outcome list = runQvkc({"--home", fresh, "accountset", "list"});
        QVERIFY2(list.status == 0, qPrintable(list.err));
        const QList<QStringList> rows = parseCsv(list.out);
        // The header plus one row: the second init registered no duplicate.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].first(), expected);
        QVERIFY2(isDateSince(rows[1][1], day), qPrintable(rows[1][1]));
    }
}

void TestQvkc::registryHeldByAnotherProcess()
{
    qvtest::TempHome home;
    const Outcome init = runIn(home, {"init"});
    QVERIFY2(init.status == 0, qPrintable(init.err));

    // This test process attaches to the registry with the embedded engine, which keeps the file to itself.
    qv::LocalAccountSets sets(home.path(), QStringLiteral("888"));
    // Listing here confirms this process is attached before the other process tries.
    QCOMPARE(sets.list().size(), 1);
    const Outcome busy = runProgram({"--home", home.path(), "accountset", "list"});
    QCOMPARE(busy.status, 1);
    QCOMPARE(busy.out, QString());
    // The prefix is 17 characters, so size > 18 requires detail text after it, and the indexOf
    // check makes the only newline the last character.
    QVERIFY2(busy.err.startsWith(QStringLiteral("qvkc：连接到账套管理文件失败。")), qPrintable(busy.err));
    QVERIFY2(busy.err.size() > 18 && busy.err.indexOf('\n') == busy.err.size() - 1, qPrintable(busy.err));

    // Closing the registry releases the file, so the next run attaches again and lists the header
    // plus the account set that init made.
    sets.registry().close();
    const Outcome freed = runIn(home, {"accountset", "list"});
    QVERIFY2(freed.status == 0, qPrintable(freed.err));
    QCOMPARE(parseCsv(freed.out).size(), 2);
}

// Generates main() with a QCoreApplication only, since these tests use no widgets.
QTEST_GUILESS_MAIN(TestQvkc)
#include "tst_qvkc.moc"

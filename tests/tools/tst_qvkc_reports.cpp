/*
 * Runs qvkc's report and stock commands in this process against one temporary home and checks
 * their CSV, JSON, file and error output. initTestCase must run first: it initialises the home,
 * reads two class ids through the report fixture on 我的账套, and builds 今日 with three audited
 * stock-in bills around the current month, keeping the code of today's bill. The csv and refusals
 * cases are data-driven, with their rows built in the matching _data slots. Every command goes
 * through run, and direct database reads and writes go through withSession. recalc is declared
 * last because it overwrites STOCKINFO quantities, so any test placed after it would see changed
 * stock.
 */
#include "CsvReader.h"
#include "ReportFixture.h"
#include "QvkcRunner.h"
#include "TestSupport.h"

#include "core/Error.h"
#include "data/Connection.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/ProductStore.h"
#include "services/bills/BillStore.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportFilter.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using qvtest::parseCsv;

// The report and stock commands of qvkc, run through its command layer in this process on the report fixture's account set
// (我的账套) and on a second account set (今日) with bills dated around today for the default range.
class TestQvkcReports : public QObject
{
    Q_OBJECT

    qvtest::TempHome m_home;
    // Holds the CSV and xlsx files written by files(); initTestCase checks that it was created.
    QTemporaryDir m_files;
    // Both ids stay zero until initTestCase reads them through the fixture; csv_data and
    // classesTakeSubclasses put them into --class and --classes.
    qint64 m_drinks = 0; // the class 饮料
    qint64 m_food = 0;   // the class 食品
    // Code of the 今日 bill dated today; the default-range case expects it as the first data row.
    QString m_todayBill;

    using Outcome = qvtest::QvkcOutcome;
    // Prepends --home with the temporary home, so every command reads and writes this test's data
    // and nothing else; the remaining arguments pass through unchanged.
    Outcome run(const QStringList& arguments) const
    {
        return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
    }
    // Works on an account set with the program closed, as the embedded engine wants.
    void withSession(const QString& set, const std::function<void(qv::db::Connection&)>& work)
    {
        // The connection belongs to this session and lives only for the call, so work must not
        // keep it past its return.
        qv::Session session(m_home.path());
        session.openLocal(set);
        work(session.connection());
    }
    // Returns the SPQTY of one 我的账套 stock record as text, so recalc can compare a missing record,
    // a null quantity and a number the same way.
    QString stock(const QString& warehouse, const QString& code)
    {
        QString text;
        withSession(QStringLiteral("我的账套"), [&](qv::db::Connection& con) {
            const auto r = con.queryOne(QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?"),
                                        {warehouse, code});
            // A missing row gives "-", a null quantity gives "null", and anything else gives the
            // decimal text, for example "7.0000".
            text = !r ? QStringLiteral("-") : r->isNull("SPQTY") ? QStringLiteral("null") : r->decimal("SPQTY").toString();
        });
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // Every later test depends on the home that init creates, so a failure stops the case
        // here.
        const Outcome init = run({"init"});
        QVERIFY2(init.status == 0, qPrintable(init.err));
        withSession(QStringLiteral("我的账套"), [&](qv::db::Connection& con) {
            const qvtest::ReportFixture fixture(con);
            m_drinks = fixture.classId(QStringLiteral("饮料"));
            m_food = fixture.classId(QStringLiteral("食品"));
        });
        // A second account set whose bills lie in the month before, this month and the month after.
        const Outcome created = run({"accountset", "create", "今日"});
        QVERIFY2(created.status == 0, qPrintable(created.err));
        withSession(QStringLiteral("今日"), [&](qv::db::Connection& con) {
            using namespace qv;
            Product p;
            p.code = QStringLiteral("D01");
            p.name = QStringLiteral("当月商品");
            p.classId = ClassTreeService(con).addClass(ClassTreeService::Tree::Product, 0, QStringLiteral("杂货"));
            ProductStore(con).add(p, QStringLiteral("admin"), {});
            // The bills fall on the day before the month starts, on today and on the day after it
            // ends. For example, if today is 15 March, they are dated the last day of February, 15
            // March and 1 April, so only the middle one is inside the default range.
            const auto [first, last] = ReportFilter::monthOf(QDate::currentDate());
            for (const QDate& day : {first.addDays(-1), QDate::currentDate(), last.addDays(1)}) {
                Bill b;
                b.header.kind = BillKind::StockIn;
                b.header.date = day;
                b.header.warehouse = QStringLiteral("A仓");
                BillLine l;
                l.sh = 1;
                l.spCode = p.code;
                l.spName = p.name;
                // The quantity is the day of the month, so the default-range totals equal today's
                // day. On the 15th that gives 数量=15.0000.
                l.qty = Decimal::fromInt(day.day());
                b.lines = {l};
                const QString code = BillStore(con).saveNew(b, QStringLiteral("admin"), day);
                if (day == QDate::currentDate())
                    m_todayBill = code;
                // A failure throws instead of using QVERIFY, because a QVERIFY inside the lambda
                // would only return from the lambda and let initTestCase carry on.
                if (!StockPosting(con).audit(BillKind::StockIn, code, QStringLiteral("admin")).ok())
                    throw Error(QStringLiteral("audit failed"));
            }
        });
        // Confirms that the bill dated today was saved and that its code was recorded.
        QVERIFY(!m_todayBill.isEmpty());
    }

    // The whole result under the column captions, and the totals over it as the last line.
    void csv_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("header"); // the first captions
        // The number of data rows, not counting the captions line and the totals line.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("line");   // one whole row, or empty
        QTest::addColumn<QString>("totals"); // "caption=value;…" of the totals line
        // A single month, so only the January bills of the fixture count.
        const QStringList january{"--from", "2026-01-01", "--to", "2026-01-31"};
        // Covers December to February, so the rows from the 2026-01-15, 2026-01-31 and 2026-02-01
        // bills expected below all fall inside.
        const QStringList span{"--from", "2025-12-01", "--to", "2026-02-28"};
        QTest::newRow("in-stats by partner")
            << (QStringList{"report", "in-stats", "--group", "partner"} + january) << "单位编码,单位名称,商品编码,货品名称"
            << 4 << "K001,华东贸易,P01,可乐,500ml,瓶,红,甲牌,6901,10.0000,25.0000" << "入库数量=17.0000;入库金额=40.1999";
        QTest::newRow("out-stats by employee, all states")
            << (QStringList{"report", "out-stats", "--group", "employee", "--state", "all"} + span)
            << "经手人,商品编码,商品名称" << 7 << "李四,P02,橙汁,1L,盒,橙,乙牌,6902,5.0000,25.0000"
            << "出库数量=21.0000;出库金额=78.0000";
        // A trailing "单价=" asserts that the unit price cell of the totals line is empty, because
        // the check compares "caption=" with the cell text.
        QTest::newRow("partner ledger of one partner")
            << (QStringList{"report", "partner-ledger", "--partner", "城南超市"} + span) << "仓库名称,单据编号,往来单位编码"
            << 6
            << "B仓,CK.20260201-00001,K002,城南超市,DD-CK-D,CK-D,2026-02-01,李四,出库单,已审核,admin,-2.0000,P02,橙汁,"
               "5.0000,1.0000,5.0000,-10.0000,第1行,1L,盒,橙,乙牌,6902"
            << "数量=-15.0000;金额=-57.0000;单价=";
        QTest::newRow("unaudited ledger")
            << (QStringList{"report", "inout-ledger", "--state", "unaudited"} + span) << "仓库名称,单据编号,经手人" << 5
            << "A仓,RK.20260115-00001,张三,入库单,100.0000,P01,可乐,500ml,瓶,红,甲牌,6901,未审核,2026-01-15"
            << "数量变动=100.0000";
        QTest::newRow("transfers into B仓")
            << (QStringList{"report", "transfer-detail", "--state", "all", "--in-warehouse", "B仓"} + span)
            << "单据编号,业务日期" << 1
            << "DB.20260131-00001,2026-01-31,张三,DB-A 摘要,已审核,未打印,admin,2026-01-31 09:09:00,2026-01-31 09:09:00,"
               "admin,DB-A,A仓,B仓,12.5000,5.0000,P01,可乐,500ml,瓶,甲牌,红,6901,2.5000,5.0000,12.5000,1,第1行"
            << "数量=";
        // An empty line means that only the captions, the row count and the totals are checked.
        QTest::newRow("stock-in lines of one class")
            << (QStringList{"report", "in-detail", "--state", "all", "--class", QString::number(m_food)} + span)
            << "单据编码" << 1 << "" << "数量=2.5000;金额=2.5003";
        QTest::newRow("summary of one colour")
            << (QStringList{"report", "inout-sum", "--color", "蓝"} + span) << "商品编码,商品名称" << 1
            << "P01,可乐,500ml,瓶,蓝,甲牌,6901,A仓,2.0000,5.2000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,"
               "2.0000,5.2000,0.0000,0.0000,2.0000,7.0000"
            << "本期入库总数量=2.0000;现有库存数量=7.0000";
        // No dates are passed: the stock view refuses --from, as one of the refusal cases shows.
        QTest::newRow("stock in use, without zero")
            << QStringList{"report", "stock", "--hide-zero", "--only-in-use"} << "拼音简码,仓库名称" << 5
            << "LS,B仓,银,丁牌,0.0000,100.0000,6904,AX1,螺丝,M6,个,3.0000,1.3333,3.9999,启用,"
            << "库存数量=37.0000;库存金额=111.3968;平均成本=";
        // Without --exact, A_1 matches the code AX1, so the search is a pattern in which the
        // underscore stands for any single character. The lower-case field name is accepted as
        // well.
        QTest::newRow("stock search as a pattern")
            << QStringList{"report", "stock", "--search-field", "spcode", "--search", "A_1"} << "拼音简码" << 2
            << "LS,A仓,银,丁牌,0.0000,100.0000,6904,AX1,螺丝,M6,个,-4.0000,,,启用," << "库存数量=-1.0000;库存金额=3.9999";
        // With --exact nothing matches, yet the output still has its captions and a totals line,
        // so there are 0 + 2 records and the quantity total is empty.
        QTest::newRow("stock search exact")
            << QStringList{"report", "stock", "--search-field", "SPCODE", "--search", "A_1", "--exact"} << "拼音简码" << 0
            << "" << "库存数量=";
        QTest::newRow("stock warnings") << QStringList{"stock", "warnings"} << "仓库名称,商品编码" << 2
                                        << "B仓,P02,橙汁,1L,盒,橙,乙牌,6902,5.0000,20.0000,0.0000" << "库存数量=";
        // No dates and a different account set: the range defaults to the current month, so only
        // today's bill is listed.
        QTest::newRow("this month by default")
            << QStringList{"report", "in-detail", "--accountset", "今日"} << "单据编码" << 1 << ""
            << QStringLiteral("数量=%1.0000").arg(QDate::currentDate().day());
    }
    void csv()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, header);
        QFETCH(int, rows);
        QFETCH(QString, line);
        QFETCH(QString, totals);
        const Outcome o = run(arguments);
        QVERIFY2(o.status == 0, qPrintable(o.err));
        // The first record holds the captions and the last one holds the totals.
        const QList<QStringList> records = parseCsv(o.out);
        QVERIFY2(!records.isEmpty(), qPrintable(o.out));
        const QStringList captions = records.first();
        QVERIFY2(captions.join(',').startsWith(header), qPrintable(captions.join(',')));
        // Two more than the data rows: one for the captions and one for the totals.
        QCOMPARE(records.size(), rows + 2);
        // Each record, the totals included, must have as many cells as there are captions.
        for (const QStringList& r : records)
            QCOMPARE(r.size(), captions.size());
        if (!line.isEmpty())
            QVERIFY2(o.out.split(QStringLiteral("\r\n")).contains(line), qPrintable(o.out));
        const QStringList last = records.last();
        QCOMPARE(last.first(), QStringLiteral("合计"));
        // Each check "caption=value" is rebuilt from the totals cell under that caption. For
        // example, "入库数量=17.0000" looks up 入库数量 and compares it with "入库数量=" plus that cell.
        for (const QString& check : totals.split(';', Qt::SkipEmptyParts)) {
            const QString caption = check.section('=', 0, 0);
            // Checked first, because indexOf would return -1 for a missing caption.
            QVERIFY2(captions.contains(caption), qPrintable(caption));
            QCOMPARE(caption + '=' + last.at(captions.indexOf(caption)), check);
        }
        // Only the default-range case knows which bill must come first.
        if (QTest::currentDataTag() == QByteArray("this month by default"))
            QCOMPARE(records.at(1).first(), m_todayBill);
    }

    // The stock view of one class takes the classes below it too.
    void classesTakeSubclasses()
    {
        // Passes only the 饮料 id; the rows that come back show that its subclasses are included
        // too.
        const Outcome o = run({"report", "stock", "--classes", QString::number(m_drinks)});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        const QList<QStringList> records = parseCsv(o.out);
        // Four stock records, plus the captions and the totals line.
        QCOMPARE(records.size(), 4 + 2);
        QStringList codes;
        // Cell 1 is the warehouse and cell 7 is the product code, the same layout as the stock
        // rows in csv_data.
        for (const QStringList& r : records.mid(1, 4))
            codes << r.at(1) + '/' + r.at(7);
        QCOMPARE(codes, (QStringList{"A仓/P01", "A仓/P02", "B仓/P01", "B仓/P02"}));
        // In the totals line, cell 11 is the quantity total and cell 13 is the amount total; cell
        // 12, the average cost, sits between them.
        QCOMPARE(records.last().at(11), QStringLiteral("38.0000"));
        QCOMPARE(records.last().at(13), QStringLiteral("107.3969"));
    }

    void json()
    {
        const Outcome o = run({"report", "in-stats", "--from", "2026-01-01", "--to", "2026-01-31", "--format", "json"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        // A JSON array of objects keyed by caption, so there is no captions row: four data rows
        // plus the totals.
        const QJsonArray rows = QJsonDocument::fromJson(o.out.toUtf8()).array();
        QCOMPARE(rows.size(), 5);
        // Values come back as strings with four decimals, not as JSON numbers.
        QCOMPARE(rows.at(1).toObject().value("入库数量").toString(), QStringLiteral("10.0000"));
        // The totals object carries 合计 under the first caption.
        QCOMPARE(rows.last().toObject().value("单位编码").toString(), QStringLiteral("合计"));
        QCOMPARE(rows.last().toObject().value("入库金额").toString(), QStringLiteral("40.1999"));
    }

    // --out writes what stdout would show; xlsx goes only to a file.
    void files()
    {
        const QStringList args{"report", "inout-ledger", "--from", "2026-01-01", "--to", "2026-01-31"};
        const Outcome shown = run(args);
        QVERIFY2(shown.status == 0, qPrintable(shown.err));
        const QString csv = m_files.filePath("ledger.csv");
        // With --out, stdout only carries a short confirmation, which is checked here only for
        // containing 15.
        const Outcome written = run(args + QStringList{"--out", csv});
        QVERIFY2(written.status == 0, qPrintable(written.err));
        QVERIFY2(written.out.contains("15"), qPrintable(written.out));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must hold exactly the text the same command printed without --out.
        QCOMPARE(QString::fromUtf8(file.readAll()), shown.out);

        const QString xlsx = m_files.filePath("ledger.xlsx");
        const Outcome sheet = run(args + QStringList{"--format", "xlsx", "--out", xlsx});
        QVERIFY2(sheet.status == 0, qPrintable(sheet.err));
        QFile book(xlsx);
        QVERIFY(book.open(QIODevice::ReadOnly));
        // An xlsx file is a zip container, so it must start with "PK"; the size bound rules out an
        // empty or stub file.
        QVERIFY(book.size() > 1000);
        QCOMPARE(book.read(2), QByteArray("PK"));
    }

    void list()
    {
        const Outcome o = run({"report", "list"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        // Built from the catalogue itself, so the listing must keep the catalogue's order, under a
        // "name,caption" header.
        QList<QStringList> expected{{"name", "caption"}};
        for (const qv::ReportDefinition& r : qv::ReportCatalogue::all())
            expected << QStringList{r.name, r.caption};
        QCOMPARE(parseCsv(o.out), expected);
        // Also pins two known entries, so an empty catalogue cannot pass by matching an empty
        // listing.
        QVERIFY(expected.contains(QStringList{"inout-sum", "进出存汇总"}));
        QVERIFY(expected.contains(QStringList{"stock-warnings", "库存警报簿"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Usage errors exit with 2; only the missing-class case below exits with 1.
        QTest::newRow("option of another report") << QStringList{"report", "in-stats", "--in-warehouse", "A仓"} << 2
                                                  << "报表 in-stats 不接受选项 --in-warehouse。";
        QTest::newRow("state of the summary") << QStringList{"report", "inout-sum", "--state", "all"} << 2
                                              << "报表 inout-sum 不接受选项 --state。";
        QTest::newRow("dates of the stock view") << QStringList{"report", "stock", "--from", "2026-01-01"} << 2
                                                 << "报表 stock 不接受选项 --from。";
        QTest::newRow("stock view switch elsewhere") << QStringList{"report", "in-detail", "--hide-zero"} << 2
                                                     << "报表 in-detail 不接受选项 --hide-zero。";
        QTest::newRow("grouping of a detail") << QStringList{"report", "out-detail", "--group", "partner"} << 2
                                              << "报表 out-detail 不接受选项 --group。";
        // The unknown-report message lists every catalogue name, in catalogue order, joined by ",
        // ".
        QStringList names;
        for (const qv::ReportDefinition& r : qv::ReportCatalogue::all())
            names << r.name;
        QVERIFY(names.contains("transfer-detail"));
        QTest::newRow("unknown report") << QStringList{"report", "nope"} << 2
                                        << "没有报表 nope。可用的报表：" + names.join(QStringLiteral(", "));
        QTest::newRow("no report") << QStringList{"report"} << 2 << "参数不足。";
        QTest::newRow("bad date") << QStringList{"report", "in-detail", "--from", "2026-13-01"} << 2
                                  << "选项 --from 需要 yyyy-MM-dd 形式的日期：2026-13-01";
        QTest::newRow("reversed dates") << QStringList{"report", "in-detail", "--from", "2026-02-01", "--to", "2026-01-01"}
                                        << 2 << "--from 不能晚于 --to。";
        QTest::newRow("unknown state") << QStringList{"report", "in-detail", "--state", "done"} << 2
                                       << "选项 --state 只能是 audited|unaudited|all。";
        QTest::newRow("unknown grouping") << QStringList{"report", "in-stats", "--group", "warehouse"} << 2
                                          << "选项 --group 只能是 partner|employee|product。";
        QTest::newRow("search without field") << QStringList{"report", "stock", "--search", "A"} << 2
                                              << "--search 与 --search-field 须一起给出。";
        QTest::newRow("unknown search field") << QStringList{"report", "stock", "--search-field", "SPQTY", "--search", "1"}
                                              << 2 << "--search-field 只能是 SPCODE|SPNAME|SPKG|SPDW|SPPINPAI|SPCOLOR|SPSN|SPNOTE|IMCODE。";
        QTest::newRow("switch with a value") << QStringList{"report", "stock", "--hide-zero=yes"} << 2
                                             << "选项 --hide-zero 不带值。";
        QTest::newRow("audit word") << QStringList{"report", "month-sale", "--audit", "已审核"} << 2
                                    << "选项 --audit 只能是 audited|unaudited。";
        QTest::newRow("class not a number") << QStringList{"report", "in-detail", "--class", "abc"} << 2
                                            << "选项 --class 需要类别编号（正整数）：abc";
        // 99999 passes the number check but fails the lookup, so it is a run-time failure with
        // status 1 rather than a usage error.
        QTest::newRow("missing class") << QStringList{"report", "stock", "--classes", "99999"} << 1
                                       << "商品类别不存在：99999";
        QTest::newRow("xlsx to stdout") << QStringList{"report", "in-detail", "--format", "xlsx"} << 2
                                        << "--format xlsx 需要用 --out 指定文件。";
        QTest::newRow("list with a filter") << QStringList{"report", "list", "--partner", "X"} << 2
                                            << "report list 只接受 --format。";
        // stock warnings rejects an option it does not know with its own wording, not the report's
        // "不接受选项" message.
        QTest::newRow("warnings with a date") << QStringList{"stock", "warnings", "--from", "2026-01-01"} << 2
                                              << "未知的选项：--from";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Outcome o = run(arguments);
        QCOMPARE(o.status, status);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        // A refused command must write nothing to stdout; the whole message goes to stderr.
        QCOMPARE(o.out, QString());
    }

    // Spoiled quantities come back from the audited bills, only for the records asked for; a record
    // without audited bills keeps its quantity.
    void recalc()
    {
        withSession(QStringLiteral("我的账套"), [](qv::db::Connection& con) {
            // Adds 100 to every stock quantity, counting a null as 0, so any record that
            // recalculation skips keeps a value 100 too high.
            con.exec(QStringLiteral("UPDATE STOCKINFO SET SPQTY = COALESCE(SPQTY, 0) + 100"));
        });
        // Only A仓/P01 is restored to 7. A仓/P02 stays at 124 (its audited 24 plus 100), and B仓/P01
        // stays at 107 (7 plus 100).
        Outcome o = run({"stock", "recalc", "--warehouse", "A仓", "--code", "P01"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QCOMPARE(o.out.trimmed(), QStringLiteral("已重算 1 条库存记录（符合条件 1 条，没有已审核单据的记录数量不变）。"));
        QCOMPARE(stock("A仓", "P01"), QStringLiteral("7.0000"));
        QCOMPARE(stock("A仓", "P02"), QStringLiteral("124.0000"));
        QCOMPARE(stock("B仓", "P01"), QStringLiteral("107.0000"));

        // Without --warehouse the code matches its record in both warehouses, so two records are
        // recalculated.
        o = run({"stock", "recalc", "--code", "P01"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QVERIFY2(o.out.startsWith(QStringLiteral("已重算 2 条库存记录（符合条件 2 条")), qPrintable(o.out));
        QCOMPARE(stock("B仓", "P01"), QStringLiteral("7.0000"));
        QCOMPARE(stock("A仓", "P02"), QStringLiteral("124.0000"));

        // All eight records match but only seven are recalculated, because one has no audited
        // bills and keeps its quantity, as the message states.
        o = run({"stock", "recalc"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        QVERIFY2(o.out.startsWith(QStringLiteral("已重算 7 条库存记录（符合条件 8 条")), qPrintable(o.out));
        const QStringList expected{"A仓/AX1=-4.0000", "A仓/P02=24.0000", "A仓/P03=2.5000", "B仓/AX1=3.0000",
                                   "B仓/P02=0.0000", "B仓/P03=100.0000"};
        for (const QString& e : expected) {
            const QString key = e.section('=', 0, 0);
            // Each key "warehouse/code" is split to read the stored quantity, then rebuilt as
            // "key=quantity" for the comparison.
            QCOMPARE(key + '=' + stock(key.section('/', 0, 0), key.section('/', 1)), e);
        }
    }
};

QTEST_GUILESS_MAIN(TestQvkcReports)
#include "tst_qvkc_reports.moc"

/*
 * These tests run catalogue reports through ReportRunner on a database session whose bills are set
 * up by ReportFixture. initTestCase must open the session and build the fixture before any test
 * runs, because filterOf and every runner use con() and the fixture. filterOf turns a compact
 * "key=value;…" spec into a ReportFilter. rowLine and totalsLine render the fetched rows and the
 * footer as CSV text, which golden() compares line by line with stored files and also checks
 * against footers summed from the rows and against a stripped copy of the definition. The
 * remaining tests check that pages join up, that a page's own sums are right, that a text saved
 * longer after measuring still shows, and which filters are refused with which messages.
 */
#include "ReportFixture.h"
#include "SessionFixture.h"

#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"

#include <QFile>
#include <QTest>

using namespace qv;

// Every report of the catalogue over one account set of known bills: the whole result and the totals are
// compared with golden CSV files (tests/services/reports/golden/<case>.csv). QV_REGENERATE_GOLDEN=1 writes
// the files anew instead, and the test then fails so that a regeneration is never taken for a pass.
class TestStockReports : public QObject, qvtest::SessionFixture
{
    Q_OBJECT

    std::unique_ptr<qvtest::ReportFixture> m_fixture;

    // An unknown name throws, so a misspelt report fails its own data row instead of dereferencing
    // a null pointer.
    static const ReportDefinition& definition(const QString& name)
    {
        const ReportDefinition* r = ReportCatalogue::find(name);
        if (!r)
            throw Error(QStringLiteral("no report ") + name);
        return *r;
    }

    // A filter from "key=value" words separated by ';': from, to (yyyy-MM-dd; the fixture's whole span
    // when absent), state (audited|unaudited|all), group, classes (@class name: that class and the ones
    // below it), search (COLUMN:TEXT), exact, hideZero, onlyInUse, and any ReportField by its name
    // (Partner=城南超市, Class=@食品 …).
    ReportFilter filterOf(const QString& spec)
    {
        // Maps each filter word a spec may use onto the ReportField it sets.
        static const QHash<QString, ReportField> fields{
            {"Partner", ReportField::Partner},         {"Employee", ReportField::Employee},
            {"MoneyType", ReportField::MoneyType},     {"BillType", ReportField::BillType},
            {"Code", ReportField::Code},               {"Name", ReportField::Name},
            {"Spec", ReportField::Spec},               {"Brand", ReportField::Brand},
            {"Color", ReportField::Color},             {"Barcode", ReportField::Barcode},
            {"Warehouse", ReportField::Warehouse},     {"InWarehouse", ReportField::InWarehouse},
            {"OutWarehouse", ReportField::OutWarehouse}, {"Class", ReportField::Class},
            {"Audit", ReportField::Audit}};
        ReportFilter f;
        // Without from or to words, the filter covers the fixture's whole span.
        f.from = qvtest::ReportFixture::first();
        f.to = qvtest::ReportFixture::last();
        // A value starting with '@' is a class name resolved through the fixture; any other value
        // is parsed as a number, and non-numeric text becomes 0 through toLongLong.
        auto classOf = [&](const QString& v) {
            return v.startsWith('@') ? m_fixture->classId(v.mid(1)) : v.toLongLong();
        };
        for (const QString& word : spec.split(';', Qt::SkipEmptyParts)) {
            // section('=', 1) keeps everything after the first '=', so a value may itself contain
            // '='. A word without '=' yields an empty value, which is how flags such as "exact"
            // work. "from=" yields an invalid date.
            const QString key = word.section('=', 0, 0);
            const QString value = word.section('=', 1);
            if (key == "from")
                f.from = QDate::fromString(value, Qt::ISODate);
            else if (key == "to")
                f.to = QDate::fromString(value, Qt::ISODate);
            else if (key == "state")
                f.state = value == "all" ? AuditState::All : value == "unaudited" ? AuditState::Unaudited
                                                                                   : AuditState::Audited;
            else if (key == "group")
                f.grouping = value;
            else if (key == "classes")
                f.classIds = {classOf(value)};
            else if (key == "search") {
                f.searchColumn = value.section(':', 0, 0);
                f.searchText = value.section(':', 1);
            } else if (key == "exact")
                f.exactSearch = true;
            else if (key == "hideZero")
                f.hideZero = true;
            else if (key == "onlyInUse")
                f.onlyInUse = true;
            else if (fields.contains(key))
                f.set(fields.value(key), key == "Class" ? QString::number(classOf(value)) : value);
            else
                throw Error(QStringLiteral("unknown filter word ") + word);
        }
        // The stock view's class ids are the class and every class below it, as the window hands them over.
        if (!f.classIds.isEmpty())
            f.classIds = ClassTreeService(con()).descendantsAndSelf(ClassTreeService::Tree::Product, f.classIds.first());
        return f;
    }

    static QString csvField(const QString& v)
    {
        // A value is quoted only if it holds a comma, a quote or a line break. Inner quotes are
        // doubled, so a"b becomes "a""b".
        if (!v.contains(',') && !v.contains('"') && !v.contains('\n') && !v.contains('\r'))
            return v;
        return '"' + QString(v).replace('"', QStringLiteral("\"\"")) + '"';
    }

    // One line per row: its number, then each column's value exactly as fetched.
    static QString rowLine(const QString& first, const QList<GridColumn>& columns, const db::Row& row)
    {
        QStringList cells{first};
        for (const GridColumn& c : columns) {
            // A column the row lacks yields a marker text that golden() rejects, so a grid column
            // missing from the select fails the test.
            const int i = row.indexOf(c.field);
            cells << (i < 0 ? QStringLiteral("<no column %1>").arg(c.field) : csvField(row.at(i).toText()));
        }
        return cells.join(',');
    }

    static QString totalsLine(const QList<GridColumn>& columns, const ReportTotals& totals)
    {
        QStringList cells{QStringLiteral("合计")};
        for (const GridColumn& c : columns) {
            const std::optional<Decimal> sum = totals.sum(c.field);
            // A cell stays empty when the column has no footer sum or the totals have no value for
            // it.
            cells << (c.footerSum && sum ? sum->toString() : QString());
        }
        return cells.join(',');
    }

    static QString goldenDir()
    {
        const QString source = qEnvironmentVariable("QV_TEST_SOURCE_DIR");
        // An empty result means the variable is unset, which golden() checks before building any
        // path.
        return source.isEmpty() ? QString() : source + QStringLiteral("/services/reports/golden/");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fixture is built on the same connection the session opened, and the tests below use
        // both.
        openSession(QStringLiteral("reports"));
        m_fixture = std::make_unique<qvtest::ReportFixture>(con());
    }
    void cleanupTestCase() { closeSession(); }

    void golden_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("filter");
        // This date range is reused by several rows and is appended to other words where needed.
        const QString january = QStringLiteral("from=2026-01-01;to=2026-01-31");
        QTest::newRow("stock") << "stock" << "";
        QTest::newRow("stock-hide-zero") << "stock" << "hideZero";
        QTest::newRow("stock-hide-zero-in-use") << "stock" << "hideZero;onlyInUse";
        QTest::newRow("stock-search-pattern") << "stock" << "search=b.SPCODE:A_1";
        QTest::newRow("stock-search-exact") << "stock" << "search=b.SPNAME:橙汁;exact";
        QTest::newRow("stock-classes") << "stock" << "classes=@饮料";
        QTest::newRow("stock-warehouse") << "stock" << "Warehouse=B仓";
        QTest::newRow("stock-warnings") << "stock-warnings" << "";
        QTest::newRow("inout-sum") << "inout-sum" << "";
        QTest::newRow("inout-sum-january") << "inout-sum" << january;
        QTest::newRow("inout-sum-color") << "inout-sum" << "Color=蓝";
        // One warehouse: what is transferred in differs from what is transferred out.
        QTest::newRow("inout-sum-warehouse") << "inout-sum" << "Warehouse=B仓";
        QTest::newRow("inout-ledger-january") << "inout-ledger" << january;
        QTest::newRow("inout-ledger-unaudited") << "inout-ledger" << "state=unaudited";
        QTest::newRow("inout-ledger-all") << "inout-ledger" << "state=all";
        QTest::newRow("inout-ledger-warehouse") << "inout-ledger" << "state=all;Warehouse=B仓";
        QTest::newRow("partner-ledger-all") << "partner-ledger" << "state=all";
        QTest::newRow("partner-ledger-partner") << "partner-ledger" << "Partner=城南超市";
        QTest::newRow("out-detail") << "out-detail" << "";
        QTest::newRow("out-detail-all") << "out-detail" << "state=all";
        QTest::newRow("out-detail-employee-settlement") << "out-detail" << "state=all;Employee=张三;MoneyType=转账";
        QTest::newRow("in-detail-all") << "in-detail" << "state=all";
        QTest::newRow("in-detail-warehouse") << "in-detail" << "state=all;Warehouse=B仓";
        QTest::newRow("in-detail-class") << "in-detail" << "state=all;Class=@食品";
        QTest::newRow("count-detail-all") << "count-detail" << "state=all";
        QTest::newRow("transfer-detail-all") << "transfer-detail" << "state=all";
        QTest::newRow("transfer-detail-in") << "transfer-detail" << "state=all;InWarehouse=B仓";
        QTest::newRow("in-stats-partner-january") << "in-stats" << january + ";group=partner";
        // addRow formats each tag, for example in-stats-employee, and that tag is also the golden
        // file's name.
        for (const char* group : {"partner", "employee", "product"}) {
            QTest::addRow("in-stats-%s", group) << "in-stats" << QStringLiteral("group=") + group;
            QTest::addRow("out-stats-%s", group) << "out-stats" << QStringLiteral("state=all;group=") + group;
        }
        // Money and sales. The fixture's span runs from December 2025 to February 2026.
        const QString years = QStringLiteral("from=2025-01-01;to=2026-12-31");
        QTest::newRow("receivables") << "receivables" << "";
        QTest::newRow("receivables-january") << "receivables" << january;
        QTest::newRow("receivables-partner") << "receivables" << "Partner=城南超市";
        // 城南百货: CK-G without a recorded settlement adds nothing to the open amount, CK-H adds 1.5.
        QTest::newRow("receivables-unrecorded-settlement") << "receivables" << "from=2026-02-01;to=2027-12-31";
        QTest::newRow("payables") << "payables" << "";
        QTest::newRow("day-sale") << "day-sale" << "";
        QTest::newRow("day-sale-audited") << "day-sale" << "Audit=已审核";
        QTest::newRow("day-sale-class") << "day-sale" << "Class=@饮料";
        QTest::newRow("month-sale") << "month-sale" << "";
        QTest::newRow("month-sale-january") << "month-sale" << january;
        QTest::newRow("year-sale") << "year-sale" << years;
        QTest::newRow("day-sale-bill") << "day-sale-bill" << "";
        QTest::newRow("day-sale-bill-unaudited") << "day-sale-bill" << "Audit=未审核";
        QTest::newRow("month-sale-bill") << "month-sale-bill" << "";
        QTest::newRow("year-sale-bill") << "year-sale-bill" << years;
        QTest::newRow("year-sale-bill-audited") << "year-sale-bill" << years + ";Audit=已审核";
        QTest::newRow("partner-sales") << "partner-sales" << "";
        QTest::newRow("partner-sales-unaudited") << "partner-sales" << "state=unaudited";
        QTest::newRow("partner-sales-all") << "partner-sales" << "state=all";
        QTest::newRow("employee-sales") << "employee-sales" << "";
        QTest::newRow("employee-sales-all-january") << "employee-sales" << january + ";state=all";
        QTest::newRow("line-profit") << "line-profit" << "";
        QTest::newRow("line-profit-employee") << "line-profit" << "Employee=张三";
        QTest::newRow("bill-profit") << "bill-profit" << "";
        QTest::newRow("bill-profit-partner") << "bill-profit" << "Partner=城南超市";
    }
    void golden()
    {
        QFETCH(QString, report);
        QFETCH(QString, filter);
        const ReportRunner runner(con(), definition(report), filterOf(filter));
        const QList<GridColumn> columns = runner.columns();
        const db::Rows rows = runner.all();
        const ReportTotals totals = runner.totals();

        // The header is "#" followed by each column's field name, in the grid's order.
        QStringList header{QStringLiteral("#")};
        for (const GridColumn& c : columns)
            header << c.field;
        QStringList lines{header.join(',')};
        for (int i = 0; i < rows.size(); ++i)
            lines << rowLine(QString::number(i + 1), columns, rows.at(i));
        lines << totalsLine(columns, totals);
        // The trailing newline makes both the golden file and this text split into a final empty
        // entry, so their line counts match.
        const QString text = lines.join('\n') + '\n';
        // On failure, the whole text is printed to show which column is missing.
        QVERIFY2(!text.contains(QStringLiteral("<no column")), qPrintable(text));

        // The footer over the whole result is the sum of every row.
        const ReportTotals summed = ReportRunner::sumRows(columns, rows);
        for (const GridColumn& c : columns)
            if (c.footerSum)
                QVERIFY2(totals.sum(c.field) == summed.sum(c.field), qPrintable(c.field));

        // The report's own footer select and keyed pages give what the row select gives when summed and
        // windowed as it stands (a value counted once per key is checked against the rows above instead).
        ReportDefinition plain = definition(report);
        // The stripped copy drops the footer select, keyed pages, measured text widths and the
        // narrowing and decorated totals, so its runner falls back to summing and windowing the
        // row select.
        plain.totals = {};
        plain.keyedTables.clear();
        plain.page = {};
        plain.textWidths = {};
        plain.narrowed = {};
        plain.decoratedTotals = {};
        const ReportRunner plainRunner(con(), plain, filterOf(filter));
        const ReportTotals plainTotals = plainRunner.totals();
        for (const GridColumn& c : columns)
            if (c.footerSum && c.sumOncePer.isEmpty())
                QVERIFY2(totals.sum(c.field) == plainTotals.sum(c.field), qPrintable(c.field));
        // The first two pages of three rows must hold the same rows from both runners, compared
        // through the same CSV rendering.
        for (int pageIndex : {0, 1}) {
            const db::Rows keyed = runner.page(pageIndex, 3).rows;
            const db::Rows windowed = plainRunner.page(pageIndex, 3).rows;
            QCOMPARE(keyed.size(), windowed.size());
            for (int i = 0; i < keyed.size(); ++i)
                QCOMPARE(rowLine({}, columns, keyed.at(i)), rowLine({}, columns, windowed.at(i)));
        }

        QVERIFY2(!goldenDir().isEmpty(), "QV_TEST_SOURCE_DIR is not set");
        // The data tag names the file, so renaming a row also needs a new golden file.
        const QString path = goldenDir() + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".csv");
        if (qEnvironmentVariable("QV_REGENERATE_GOLDEN") == QLatin1String("1")) {
            QFile out(path);
            QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
            out.write(text.toUtf8());
            out.close();
            // The test fails after regenerating, so a freshly written file is never reported as a
            // pass.
            QFAIL(qPrintable(QStringLiteral("golden file regenerated, check it and run again: ") + path));
        }
        QFile in(path);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("no golden file ") + path));
        // A missing line is shown as "<end>", so a length difference is reported at the first line
        // where the two texts part.
        const QStringList expected = QString::fromUtf8(in.readAll()).split('\n');
        const QStringList actual = text.split('\n');
        for (int i = 0; i < std::max(expected.size(), actual.size()); ++i) {
            const QString e = expected.value(i, QStringLiteral("<end>"));
            const QString a = actual.value(i, QStringLiteral("<end>"));
            // Line numbers in the message count from 1.
            QVERIFY2(e == a, qPrintable(QStringLiteral("line %1\nexpected: %2\nactual:   %3").arg(i + 1).arg(e, a)));
        }
    }

    // Two pages of a report are the first rows of the whole result, in the same order.
    void pagesJoinUp_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("stock") << "stock" << "" << 3;
        QTest::newRow("inout-sum") << "inout-sum" << "" << 3;
        QTest::newRow("inout-ledger") << "inout-ledger" << "state=all" << 5;
        QTest::newRow("partner-ledger") << "partner-ledger" << "state=all" << 4;
        QTest::newRow("out-detail") << "out-detail" << "state=all" << 2;
        QTest::newRow("in-detail") << "in-detail" << "state=all" << 3;
        QTest::newRow("in-stats") << "in-stats" << "group=employee" << 2;
        QTest::newRow("line-profit") << "line-profit" << "" << 3;
    }
    void pagesJoinUp()
    {
        QFETCH(QString, report);
        QFETCH(QString, filter);
        QFETCH(int, pageSize);
        const ReportRunner runner(con(), definition(report), filterOf(filter));
        const QList<GridColumn> columns = runner.columns();
        const db::Rows all = runner.all();
        // More than two pages' worth of rows is needed so that both pages are full and rows follow
        // them.
        QVERIFY2(all.size() > 2 * pageSize, qPrintable(QString::number(all.size())));
        const PagedQuery::Page first = runner.page(0, pageSize);
        const PagedQuery::Page second = runner.page(1, pageSize);
        QVERIFY(first.full);
        QVERIFY(second.full);
        // Joined, the two pages must equal the first 2 × pageSize rows of the whole result, row by
        // row.
        const db::Rows paged = first.rows + second.rows;
        QCOMPARE(paged.size(), 2 * pageSize);
        for (int i = 0; i < paged.size(); ++i)
            QCOMPARE(rowLine({}, columns, paged.at(i)), rowLine({}, columns, all.at(i)));
    }

    // The footer of the page shown sums that page's rows only; empty values are skipped.
    void sumOfPage_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sum");
        // A仓: AX1 −4 (no cost), P01 7 × 2.6067 = 18.2469, P02 24 × 3 = 72.
        QTest::newRow("stock quantity") << "stock" << "" << 0 << "SPQTY" << "27.0000";
        QTest::newRow("stock value") << "stock" << "" << 0 << "SPMONEY" << "90.2469";
        // A仓: P03 2.5 × 1.0001 = 2.50025 → 2.5002; B仓: AX1 3 × 1.3333 = 3.9999, P01 7 × 2.45 = 17.15.
        QTest::newRow("stock value page 2") << "stock" << "" << 1 << "SPMONEY" << "23.6501";
        // 2025-12-31: CK-E's P02 −2 and RK-A's P01 10, P02 27 fill the first page; then RK-A's P03 2.5 and
        // CK-A's P01 −4 and P02 −3 of 2026-01-01.
        QTest::newRow("ledger") << "inout-ledger" << "state=all" << 1 << "SPQTY" << "-4.5000";
    }
    void sumOfPage()
    {
        QFETCH(QString, report);
        QFETCH(QString, filter);
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, sum);
        const ReportRunner runner(con(), definition(report), filterOf(filter));
        // The page size is fixed at 3, so page index 1 holds rows four to six of the result.
        const db::Rows rows = runner.page(page, 3).rows;
        // The sum is taken over that page's rows only, not the whole result.
        const std::optional<Decimal> total = ReportRunner::sumRows(runner.columns(), rows).sum(field);
        QVERIFY(total);
        QCOMPARE(total->toString(), sum);
    }

    // A grouped report measures its texts' widths once; a text saved longer afterwards still shows, through
    // the select at the declared widths. Runs on the fixture and puts the product name back.
    void textLongerThanMeasured()
    {
        // The runner is built once and reused after the update, so any widths it measured on the
        // first page call are not measured again.
        const ReportRunner runner(con(), definition(QStringLiteral("out-stats")), filterOf(QStringLiteral("state=all;group=product")));
        const db::Rows before = runner.page(0, 50).rows;
        QVERIFY(!before.isEmpty());
        const QString longer = QStringLiteral("橙汁（一升装，新包装，名称比原来长得多）");
        con().exec(QStringLiteral("UPDATE BUSBILL_2 SET SPNAME = ? WHERE SPCODE = 'P02'"), {longer});
        const db::Rows page = runner.page(0, 50).rows;
        const db::Rows all = runner.all();
        // The old name is restored before any check, because a failing QCOMPARE returns from the
        // function and would leave the fixture changed for later tests.
        con().exec(QStringLiteral("UPDATE BUSBILL_2 SET SPNAME = ? WHERE SPCODE = 'P02'"), {QStringLiteral("橙汁")});
        for (const db::Rows& rows : {page, all}) {
            QCOMPARE(rows.size(), before.size());
            bool seen = false;
            for (const db::Row& row : rows)
                seen = seen || row.value(QStringLiteral("商品名称")).toText() == longer;
            QVERIFY(seen);
        }
    }

    // Filters that cannot be run are refused before the database sees them.
    void refusals_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("message");
        QTest::newRow("no dates") << "in-detail" << "from=" << "请选择开始日期和结束日期。";
        QTest::newRow("reversed dates") << "inout-sum" << "from=2026-02-01;to=2026-01-31" << "开始日期不能晚于结束日期。";
        QTest::newRow("class not a number") << "in-detail" << "Class=abc" << "商品类别无效：abc";
        QTest::newRow("unknown grouping") << "in-stats" << "group=warehouse" << "统计类型无效：warehouse";
        QTest::newRow("unknown search column") << "stock" << "search=b.SPQTY:1" << "查询字段无效：b.SPQTY";
    }
    void refusals()
    {
        QFETCH(QString, report);
        QFETCH(QString, filter);
        QFETCH(QString, message);
        // For Class words, filterOf would have turned non-numeric text into 0, so the raw text is
        // set again to reach the runner's own check.
        ReportFilter f = filterOf(filter);
        if (filter.startsWith("Class="))
            f.set(ReportField::Class, filter.mid(6));
        // The runner is built outside the try, so these filters must be refused only when the
        // report runs, not when the runner is constructed.
        const ReportRunner runner(con(), definition(report), f);
        try {
            runner.all();
            QFAIL("the report ran");
        } catch (const Error& e) {
            // Both the error kind and the exact user-facing message are compared.
            QCOMPARE(e.kind(), Error::Kind::Invalid);
            QCOMPARE(e.message(), message);
        }
    }
};

// No GUI application object is created for these report tests.
QTEST_GUILESS_MAIN(TestStockReports)
#include "tst_stockreports.moc"

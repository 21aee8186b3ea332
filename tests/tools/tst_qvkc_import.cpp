// qvkc import and export, run through its command layer in this process: a workbook imported with --map, a refusal that stores
// nothing, and export → import into a second account set giving the same lists, for every kind.
#include "QvkcRunner.h"
#include "TestSupport.h"

#include "services/import/BaseDataImport.h"

#include <QTest>
#include <xlsxwriter.h>

using namespace qv;

using Outcome = qvtest::QvkcOutcome;

class TestQvkcImport : public QObject
{
    Q_OBJECT

    qvtest::TempHome m_home;
    // Keyed by account set and kind, as in "first/products"; the default set is the empty string,
    // so its keys start with the slash, as "/products".
    QHash<QString, QString> m_classes; // "set/kind" → class id

    Outcome run(const QStringList& arguments) const
    {
        return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
    }
    // qFail marks the test failed but does not leave it, so the output is still handed back;
    // callers that must stop check QTest::currentTestFailed afterwards.
    QString runOk(const QStringList& arguments) const
    {
        const Outcome o = run(arguments);
        if (o.status != 0)
            QTest::qFail(qPrintable(arguments.join(' ') + " → " + QString::number(o.status) + " " + o.err), __FILE__,
                         __LINE__);
        return o.out;
    }
    // Maps an import kind to its command group so list can call product, partner or employee list;
    // anything that is not products or partners falls through to employee.
    static QString group(const QString& kind) { return kind == "products" ? "product" : kind == "partners" ? "partner" : "employee"; }
    static QString classTable(const QString& kind)
    {
        return kind == "products" ? "ZlSpClass" : kind == "partners" ? "ZlCustomClass" : "ZlEmployeeClass";
    }
    static ImportKind importKind(const QString& kind)
    {
        return kind == "products" ? ImportKind::Products : kind == "partners" ? ImportKind::Partners : ImportKind::Employees;
    }
    // A page size of 1000 keeps every row on one page, so two listings compare whole.
    QString list(const QString& kind, const QString& set)
    {
        return runOk({group(kind), "list", "--page-size", "1000", "--accountset", set});
    }
    // A workbook whose header holds the captions of every column field, with three rows.
    void writeSeed(const QString& kind, const QString& path)
    {
        // Only Column fields get a column, so c counts written columns, not fields. Row one's code
        // is written as text to test leading zeros; rows two and three get numbers, e.g.
        // 6901234567892 for row two.
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        int c = 0;
        for (const ImportField& f : BaseDataImport::fields(importKind(kind))) {
            if (f.source != ImportField::Source::Column)
                continue;
            worksheet_write_string(ws, 0, c, f.label.toUtf8().constData(), nullptr);
            // Prices and quantities get r × 12.25 + c, so no two cells share a value: row 1 in
            // column 3 gives 15.25. The note is left empty on row two to carry an empty cell
            // through the round trip.
            for (int r = 1; r <= 3; ++r) {
                if (f.key == "code" && r == 1)
                    worksheet_write_string(ws, r, c, "00123", nullptr);
                else if (f.key == "code")
                    worksheet_write_number(ws, r, c, 6901234567890.0 + r, nullptr);
                else if (f.type == ImportField::Type::Price || f.type == ImportField::Type::Quantity)
                    worksheet_write_number(ws, r, c, r * 12.25 + c, nullptr); // a value of its own per column
                else if (f.type == ImportField::Type::Date) {
                    // Year, month and day all grow with the row, so each row's date differs; the
                    // date format makes the cell a real date, not text.
                    lxw_datetime d{2020 + r, r, 10 + r, 0, 0, 0};
                    worksheet_write_datetime(ws, r, c, &d, date);
                } else if (!(f.key == "note" && r == 2))
                    worksheet_write_string(ws, r, c, QStringLiteral("%1 %2号").arg(f.label).arg(r).toUtf8().constData(), nullptr);
            }
            ++c;
        }
        // The workbook is written to disk on close, so a failure here leaves nothing for the
        // import to read.
        QCOMPARE_EQ(workbook_close(wb), LXW_NO_ERROR);
    }

private Q_SLOTS:
    void initTestCase()
    {
        runOk({"init"});
        runOk({"accountset", "create", "first"});
        runOk({"accountset", "create", "second"});
        // The default set and the two made above each get one class per kind, whose ids later go
        // to --class; the round trip needs a class in both target sets.
        for (const QString& set : {QString(), QStringLiteral("first"), QStringLiteral("second")})
            for (const char* kind : {"products", "partners", "employees"}) {
                QStringList args{"class", "add", classTable(kind), "类别"};
                if (!set.isEmpty())
                    args << "--accountset" << set;
                m_classes.insert(set + "/" + kind, runOk(args).trimmed());
            }
        // runOk only marks failures, so this stops the run if any setup command failed.
        QVERIFY(!QTest::currentTestFailed());
    }

    void importWithMap()
    {
        const QString path = m_home.file("mapped.xlsx");
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "资料");
        worksheet_write_string(ws, 0, 0, "编号", nullptr);
        worksheet_write_string(ws, 0, 1, "品名", nullptr);
        worksheet_write_string(ws, 0, 2, "进价", nullptr);
        worksheet_write_number(ws, 1, 0, 777, nullptr);
        worksheet_write_string(ws, 1, 1, "螺丝刀", nullptr);
        worksheet_write_number(ws, 1, 2, 3.456, nullptr);
        QCOMPARE_EQ(workbook_close(wb), LXW_NO_ERROR);
        // The sheet's captions differ from the field captions, so each field is tied to its column
        // by --map; the in-price mapping uses the --map=value spelling, and --state sets the
        // stored state.
        const QString out = runOk({"import", "products", path, "--sheet", "资料", "--class", m_classes["/products"],
                                   "--map", "code=编号", "--map", "name=品名", "--map=in-price=进价", "--state", "停用"});
        QCOMPARE(out.trimmed(), "本次导入操作已完成。共计已导入 1 条记录");
        const QString listed = runOk({"product", "list", "--search", "777", "--field", "SPCODE", "--match", "equals"});
        // 3.456 is listed rounded to 3.46, and the state given shows as false.
        QVERIFY2(listed.contains("777,螺丝刀,") && listed.contains(",3.46,") && listed.contains(",false,LSD,"), qPrintable(listed));

        // The same row again: refused with the duplicate message, nothing more stored.
        const Outcome again = run({"import", "products", path, "--class", m_classes["/products"], "--map",
                                   "code=编号", "--map", "name=品名"});
        QCOMPARE(again.status, 1);
        QVERIFY2(again.err.startsWith("qvkc：导入资料失败, 商品编码有重复值："), qPrintable(again.err));
        // Still two lines, so the refused import added no row beyond the one stored above.
        QCOMPARE(runOk({"product", "list"}).count('\n'), 2);
        // A missing class is the window's message.
        const Outcome noClass = run({"import", "products", path, "--map", "code=编号", "--map", "name=品名"});
        QCOMPARE(noClass.status, 1);
        QCOMPARE(noClass.err.trimmed(), "qvkc：请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。");
        // An unknown field name in --map is an argument error, status 2, unlike the refusals with
        // status 1 above.
        const Outcome badMap = run({"import", "products", path, "--class", "1", "--map", "colour=编号"});
        QCOMPARE(badMap.status, 2);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("products") << "products";
        QTest::newRow("partners") << "partners";
        QTest::newRow("employees") << "employees";
    }
    void roundTrip()
    {
        QFETCH(QString, kind);
        const QString seed = m_home.file(kind + "-seed.xlsx");
        writeSeed(kind, seed);
        // The seed goes into first and its export into second under second's own class, so equal
        // listings show that export writes back every column field that import reads.
        runOk({"import", kind, seed, "--class", m_classes["first/" + kind], "--accountset", "first"});
        const QString exported = m_home.file(kind + "-export.xlsx");
        QVERIFY(runOk({"export", kind, exported, "--accountset", "first"}).contains(exported));
        runOk({"import", kind, exported, "--class", m_classes["second/" + kind], "--accountset", "second"});
        // runOk only marks failures; stop here rather than compare listings after a failed
        // command.
        QVERIFY(!QTest::currentTestFailed());
        const QString first = list(kind, "first");
        QCOMPARE(list(kind, "second"), first);
        // 00123 shows that a code written as text keeps its leading zeros through import and
        // export; 6901234567892 shows that row two's numeric code comes back as plain digits.
        QVERIFY2(first.contains("00123") && first.contains("6901234567892"), qPrintable(first));
        // Four lines: the three seeded rows plus one further line of the listing.
        QCOMPARE(first.count('\n'), 4);
    }
};

QTEST_GUILESS_MAIN(TestQvkcImport)
#include "tst_qvkc_import.moc"

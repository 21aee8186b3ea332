// Hostile text through the stores and searches of the library: every text field of the base data, the bill
// headers and lines, every list search, the report filters and the stock view's field search. Every text is
// kept and found back as plain text, or refused with a clear message; no statement changes its meaning
// (the tables and their row counts stay as the action alone would leave them).
#include "HostileText.h"
#include "SessionFixture.h"

#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/EmployeeStore.h"
#include "services/basedata/LookupStore.h"
#include "services/basedata/PartnerStore.h"
#include "services/basedata/ProductPicker.h"
#include "services/basedata/ProductStore.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillListQuery.h"
#include "services/bills/BillStore.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"
#include "services/reports/StockViewReport.h"

#include <QTest>

using namespace qv;
using qvtest::clearMessage;
using qvtest::storedForm;

// Data-driven test that sends each hostile text through the library's stores, searches and report
// filters; SessionFixture supplies the open connection con() and the acting user, and corpus()
// turns every slot ending in _data into one row per text.
class TestHostileStores : public QObject, public qvtest::SessionFixture
{
    Q_OBJECT

    qint64 productClass = 0;
    // Class ids returned by initTestCase and used as classId for each partner and employee added
    // later.
    qint64 partnerClass = 0;
    qint64 employeeClass = 0;
    // Shared by nextCode and the warehouse names, so no code or warehouse key repeats across all
    // rows of one run.
    int serial = 0;

    // Pre-increments the serial, so with serial at 4 nextCode("H") gives "H5" and leaves serial at
    // 5.
    QString nextCode(const char* prefix) { return QLatin1String(prefix) + QString::number(++serial); }

    // Row counts of every table of the account set.
    QMap<QString, qint64> counts()
    {
        // Maps each table name to its row count, so a before and an after snapshot can be compared
        // table by table.
        QMap<QString, qint64> out;
        // Ordinary tables only: system relations and views are excluded; TRIM strips the blank
        // padding of the fixed-width relation names so they can be used in the next statement.
        const db::Rows tables = con().query(QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0)=0 "
            "AND RDB$VIEW_BLR IS NULL"));
        for (const db::Row& t : tables) {
            const QString name = t.at(0).toText();
            // The table name comes from the system table, not from a hostile text, so
            // concatenating it into the statement is the only way to count an arbitrary table
            // here.
            out.insert(name, con().queryOne(QStringLiteral("SELECT COUNT(*) FROM ") + name)->at(0).toInteger());
        }
        return out;
    }

    // Compares the counts after an action with those before: `grown` tables by the given rows, the operation
    // log by anything, every other table unchanged and no table gone.
    void checkCounts(const QMap<QString, qint64>& before, const QMap<QString, qint64>& grown)
    {
        const QMap<QString, qint64> after = counts();
        // Equal key lists mean that no table was created or dropped by the action.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == QLatin1String("TABLE_EX2"))
                continue;
            // grown.value gives 0 for a table it does not name, so a table left out of `grown`
            // must keep its count; e.g. ZLSPINFO at 3 with grown 1 must read 4.
            QVERIFY2(after.value(it.key()) == it.value() + grown.value(it.key()), qPrintable(it.key()));
        }
    }

    // Runs `save`; a refusal must be clear and is reported as false.
    template <typename F>
    bool keptOrRefusedClearly(const qvtest::HostileText& h, F&& save)
    {
        // Only an Error counts as a refusal; any other exception escapes and fails the test.
        try {
            save();
        } catch (const Error& e) {
            // Logged separately so the unclear message appears in the output, even though the
            // check below fails as well.
            if (!clearMessage(e.message()))
                qWarning("unclear refusal: %s", qPrintable(e.message()));
            // QVERIFY returns from the function it sits in, so it is wrapped in a lambda: a
            // failure marks the test failed, and this function still goes on to return false.
            [&] { QVERIFY2(clearMessage(e.message()), qPrintable(e.message())); }();
            return false;
        }
        // A text that was kept must fit the columns and be storable; a tooLong or unstorable text
        // that was saved without error fails here.
        [&] { QVERIFY2(!h.tooLong, "text longer than any column was kept"); }();
        [&] { QVERIFY2(qvtest::storable(h.text), "text the database cannot keep was taken"); }();
        return true;
    }

    // Each row carries only the index, so the slot fetches the text itself from hostileTexts() and
    // the row name is the text's tag.
    static void corpus()
    {
        QTest::addColumn<int>("index");
        const auto texts = qvtest::hostileTexts();
        for (int i = 0; i < texts.size(); ++i)
            QTest::newRow(texts[i].tag) << i;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The session and the acting user must be in place before any store is used.
        openSession();
        actAs(QStringLiteral("admin"));
        ClassTreeService classes(con());
        // The three class trees get one root class each; the returned ids are what the tests put
        // in classId.
        productClass = classes.addClass(ClassTreeService::Tree::Product, 0, QStringLiteral("水果"));
        partnerClass = classes.addClass(ClassTreeService::Tree::Partner, 0, QStringLiteral("客户"));
        employeeClass = classes.addClass(ClassTreeService::Tree::Employee, 0, QStringLiteral("门店"));
        // The warehouse 总仓 and product P0 are used later: the picker searches 总仓, and every bill
        // is stocked into 总仓 with a line for P0.
        Warehouse w;
        w.name = QStringLiteral("总仓");
        w.keeper = QStringLiteral("张三");
        WarehouseStore(con()).add(w, QStringLiteral("admin"));
        Product p;
        p.code = QStringLiteral("P0");
        p.name = QStringLiteral("苹果");
        p.classId = productClass;
        ProductStore(con()).add(p, QStringLiteral("admin"), {});
    }

    void products_data() { corpus(); }
    void products()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const auto before = counts();
        Product p;
        p.code = nextCode("H");
        // The same text goes into every text field, so each text search field below has a column
        // in which the row can be found.
        p.name = p.model = p.unit = p.brand = p.color = p.barcode = p.note = h.text;
        p.classId = productClass;
        ProductStore store(con());
        const bool kept = keptOrRefusedClearly(h, [&] { store.add(p, QStringLiteral("admin"), {}); });
        // A kept product's unit joins the unit list.
        checkCounts(before, {{QStringLiteral("ZLSPINFO"), kept ? 1 : 0}, {QStringLiteral("ZLTYPE"), kept ? 1 : 0}});
        if (!kept)
            return;
        // Lookup list 6 is where the new unit is expected; it is compared with storedForm because
        // the kept value, not the raw input, is what the store holds.
        QVERIFY(LookupStore(con()).contains(6, storedForm(h.text)));
        const std::optional<Product> back = store.find(p.code);
        QVERIFY(back);
        for (const QString& v : {back->name, back->model, back->unit, back->brand, back->color, back->barcode, back->note})
            QCOMPARE(v, storedForm(h.text));
        // Found by every search field, as "contains" and as "equals".
        for (const QString& field : ProductStore::searchFields()) {
            // The code column holds "H<n>", not the text, and IMCODE is also skipped, so neither
            // can be expected to find the row.
            if (field == QLatin1String("IMCODE") || field == QLatin1String("SPCODE"))
                continue;
            // false asks for a "contains" search and true for an "equals" search.
            for (bool exact : {false, true}) {
                ProductFilter f;
                f.field = field;
                f.value = h.text;
                f.exact = exact;
                const ProductPage page = store.list(f, 0, 100);
                QStringList codes;
                for (const Product& r : page.rows)
                    codes << r.code;
                QVERIFY2(codes.contains(p.code), qPrintable(field + (exact ? " equals" : " contains")));
            }
        }
        // The picker's text search finds it too.
        ProductPicker picker(con());
        // A non-empty page from the picker's statement for warehouse 总仓, given the text as its
        // search, is enough to show the text did not break the statement.
        QVERIFY(!picker.page(ProductPicker::statement(QStringLiteral("总仓"), {}, h.text), 0, 50).isEmpty());
        // The counts after all the searches must still show only the add's two rows, so no search
        // wrote anything.
        checkCounts(before, {{QStringLiteral("ZLSPINFO"), 1}, {QStringLiteral("ZLTYPE"), 1}});
    }

    void searchesRefuseTooLongText()
    {
        // Longer than any column: a clear refusal rather than a failing statement.
        ProductFilter f;
        f.field = QStringLiteral("SPNAME");
        // 1001 characters, which the existing comment treats as longer than any column.
        f.value = QString(1001, QLatin1Char('x'));
        // Both match modes must refuse; reaching QFAIL means list returned rows instead of
        // throwing.
        for (bool exact : {false, true}) {
            f.exact = exact;
            try {
                ProductStore(con()).list(f, 0, 10);
                QFAIL("a search text beyond every column was taken");
            } catch (const Error& e) {
                QVERIFY2(clearMessage(e.message()), qPrintable(e.message()));
            }
        }
    }

    void partners_data() { corpus(); }
    void partners()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const auto before = counts();
        Partner p;
        p.code = nextCode("K");
        // Every text field of the partner holds the text, so every text search field below can
        // find it.
        p.name = p.contact = p.phone = p.addr = p.fax = p.email = p.url = p.bank = p.accNo = p.taxNo = p.note = h.text;
        p.classId = partnerClass;
        PartnerStore store(con());
        const bool kept = keptOrRefusedClearly(h, [&] { store.add(p, QStringLiteral("admin")); });
        checkCounts(before, {{QStringLiteral("ZLCUSTOM"), kept ? 1 : 0}});
        if (!kept)
            return;
        const std::optional<Partner> back = store.find(p.code);
        QVERIFY(back);
        for (const QString& v : {back->name, back->contact, back->phone, back->addr, back->fax, back->email, back->url,
                                 back->bank, back->accNo, back->taxNo, back->note})
            QCOMPARE(v, storedForm(h.text));
        for (const QString& field : PartnerStore::searchFields()) {
            if (field == QLatin1String("IMCODE") || field == QLatin1String("CUSCODE"))
                continue;
            // No exact flag is set here, so each partner search runs in the filter's default mode.
            PartnerFilter f;
            f.field = field;
            f.value = h.text;
            QStringList codes;
            for (const Partner& r : store.list(f, 0, 100).rows)
                codes << r.code;
            QVERIFY2(codes.contains(p.code), qPrintable(field));
        }
    }

    void employees_data() { corpus(); }
    void employees()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const auto before = counts();
        Employee e;
        e.code = nextCode("E");
        e.name = e.phone = e.addr = e.note = h.text;
        e.sex = QStringLiteral("男性");
        e.classId = employeeClass;
        EmployeeStore store(con());
        const bool kept = keptOrRefusedClearly(h, [&] { store.add(e, QStringLiteral("admin")); });
        checkCounts(before, {{QStringLiteral("ZLEMPLOYEE"), kept ? 1 : 0}});
        if (!kept)
            return;
        const std::optional<Employee> back = store.find(e.code);
        QVERIFY(back);
        for (const QString& v : {back->name, back->phone, back->addr, back->note})
            QCOMPARE(v, storedForm(h.text));
        for (const QString& field : EmployeeStore::searchFields()) {
            // The code, date, sex, state and IMCODE fields are skipped; sex always holds 男性, not
            // the text.
            if (field == QLatin1String("IMCODE") || field == QLatin1String("EMPCODE") || field.contains("DATE") ||
                field == QLatin1String("EMPSEX") || field == QLatin1String("EMPSTATE"))
                continue;
            EmployeeFilter f;
            f.field = field;
            f.value = h.text;
            QStringList codes;
            for (const Employee& r : store.list(f, 0, 100).rows)
                codes << r.code;
            QVERIFY2(codes.contains(e.code), qPrintable(field));
        }
    }

    void warehousesAndLookups_data() { corpus(); }
    void warehousesAndLookups()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const auto before = counts();
        Warehouse w;
        w.name = h.text + QString::number(++serial); // the name is the key: one per row
        w.addr = w.keeper = w.phone = w.note = h.text;
        WarehouseStore warehouses(con());
        const bool kept = keptOrRefusedClearly(h, [&] { warehouses.add(w, QStringLiteral("admin")); });
        if (kept) {
            // The warehouse is looked up by the stored form of its name, since that is the key the
            // store kept.
            const std::optional<Warehouse> back = warehouses.find(storedForm(w.name));
            QVERIFY(back);
            for (const QString& v : {back->addr, back->keeper, back->phone, back->note})
                QCOMPARE(v, storedForm(h.text));
        }
        LookupStore lookups(con());
        // Lookup list 1 takes the raw text, independent of whether the warehouse was kept.
        const bool keptLookup = keptOrRefusedClearly(h, [&] { lookups.add(1, h.text); });
        if (keptLookup) {
            // contains is given the raw input, while the list entries are compared with the stored
            // form below.
            QVERIFY(lookups.contains(1, h.text));
            bool found = false;
            for (const LookupEntry& e : lookups.list(1))
                found = found || e.name == storedForm(h.text);
            QVERIFY(found);
        }
        // Warehouse and lookup outcomes are counted separately, so one kept and one refused is
        // also checked.
        checkCounts(before, {{QStringLiteral("ZLCKINFO"), kept ? 1 : 0}, {QStringLiteral("ZLTYPE"), keptLookup ? 1 : 0}});
    }

    void reportFilters_data() { corpus(); }
    void reportFilters()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const auto before = counts();
        int runs = 0;
        // Every report of the catalogue, and each of its filters except Class and Audit, is run
        // with the text as that filter's value.
        for (const ReportDefinition& report : ReportCatalogue::all()) {
            for (const ReportFilterSpec& spec : report.filters) {
                if (spec.field == ReportField::Class || spec.field == ReportField::Audit)
                    continue;
                ReportFilter f;
                // A one-year window ending today and every audit state, so the text filter is the
                // only narrowing.
                f.from = QDate::currentDate().addYears(-1);
                f.to = QDate::currentDate();
                f.state = AuditState::All;
                f.set(spec.field, h.text);
                try {
                    // Building the runner or fetching a page may throw; either counts as a
                    // refusal.
                    const ReportRunner runner(con(), report, f);
                    const auto page = runner.page(0, 50);
                    (void)runner.totals();
                    // No bill holds the text yet (bills() runs later): an injected condition would bring rows.
                    if (h.text == QLatin1String("' OR '1'='1"))
                        QVERIFY2(page.rows.isEmpty(), qPrintable(report.name));
                    // Counts runs that returned without a refusal.
                    ++runs;
                } catch (const Error& e) {
                    // A refusal is allowed only for a text that is too long or unstorable, and it
                    // must still be clear.
                    QVERIFY2((h.tooLong || !qvtest::storable(h.text)) && clearMessage(e.message()), qPrintable(report.name + ": " + e.message()));
                }
            }
        }
        // At least one filter must have run unless the text may be refused everywhere.
        QVERIFY(runs > 0 || h.tooLong || !qvtest::storable(h.text));
        // An empty `grown` map means every table must keep its count: running reports writes
        // nothing.
        checkCounts(before, {});
    }

    void stockViewSearch_data() { corpus(); }
    void stockViewSearch()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const auto before = counts();
        // Bound once to a named local so it outlives every runner built in the loop.
        const ReportDefinition stock = StockViewReport::stock(); // the runner keeps a reference
        // Each stock search field is tried as "contains" and as "equals", the same field and text
        // for both.
        for (const StockSearchField& field : StockViewReport::searchFields()) {
            for (bool exact : {false, true}) {
                ReportFilter f;
                f.searchColumn = field.column;
                f.searchText = h.text;
                f.exactSearch = exact;
                try {
                    const ReportRunner runner(con(), stock, f);
                    const auto page = runner.page(0, 50);
                    if (h.text == QLatin1String("' OR '1'='1"))
                        QVERIFY(page.rows.isEmpty());
                } catch (const Error& e) {
                    QVERIFY2((h.tooLong || !qvtest::storable(h.text)) && clearMessage(e.message()), qPrintable(field.column + ": " + e.message()));
                }
            }
        }
        checkCounts(before, {});
    }
    void bills_data() { corpus(); }
    void bills()
    {
        QFETCH(int, index);
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const auto before = counts();
        Bill b;
        BillHeader& hd = b.header;
        // Stock-in with today's date, so BillSearch::monthOf below covers the bill's date.
        hd.kind = BillKind::StockIn;
        hd.date = QDate::currentDate();
        hd.warehouse = QStringLiteral("总仓");
        // Every text field of the header holds the text.
        hd.myBillCode = hd.billMan = hd.note = hd.cusCode = hd.cusName = hd.cusAddr = hd.cusPhone = hd.cusMan =
            hd.shType = hd.moneyType = hd.dBillCode = hd.fpCode = h.text;
        BillLine l;
        l.sh = 1;
        l.spCode = QStringLiteral("P0");
        l.spName = l.spKg = l.spDw = l.spSn = l.spPinpai = l.spColor = l.note = h.text;
        // Quantity 2 at price 3 gives amount 6; the header totals repeat the single line's values
        // so the bill is self-consistent.
        l.qty = Decimal::fromInt(2);
        l.price = l.discPrice = Decimal::fromInt(3);
        l.amount = Decimal::fromInt(6);
        b.lines << l;
        hd.billQty = l.qty;
        hd.billMoney = hd.ysMoney = l.amount;
        QString code;
        // code is written inside the lambda; it stays empty when saveNew throws.
        const bool kept = keptOrRefusedClearly(h, [&] { code = BillStore(con()).saveNew(b, QStringLiteral("admin")); });
        // A kept bill adds exactly one header row and one line row.
        checkCounts(before, {{QStringLiteral("BUSBILL"), kept ? 1 : 0}, {QStringLiteral("BUSBILL_2"), kept ? 1 : 0}});
        if (!kept)
            return;
        // The bill is loaded back by kind and the code saveNew returned.
        const std::optional<Bill> back = BillStore(con()).load(BillKind::StockIn, code);
        QVERIFY(back);
        const BillHeader& r = back->header;
        for (const QString& v : {r.myBillCode, r.billMan, r.note, r.cusCode, r.cusName, r.cusAddr, r.cusPhone, r.cusMan,
                                 r.shType, r.moneyType, r.dBillCode, r.fpCode})
            QCOMPARE(v, storedForm(h.text));
        QCOMPARE(back->lines.size(), 1);
        const BillLine& rl = back->lines.first();
        for (const QString& v : {rl.spName, rl.spKg, rl.spDw, rl.spSn, rl.spPinpai, rl.spColor, rl.note})
            QCOMPARE(v, storedForm(h.text));
        // Found by the bill list's searches of every text column, as "contains" and as "equals".
        BillListQuery list(con(), BillKind::StockIn);
        // Only the search fields offered for stock-in bills are tried.
        for (const BillSearchField& field : BillListQuery::searchFields(BillKind::StockIn)) {
            // Every searchable column but the warehouse and the code holds the text.
            if (field.column == QLatin1String("CKNAME") || field.column == QLatin1String("BillCode"))
                continue;
            // true asks for "contains" and false for "equals".
            for (bool like : {true, false}) {
                // monthOf limits the search to the current month, which holds the bill's date.
                BillSearch s = BillSearch::monthOf(hd.date);
                s.fieldName = field.column;
                s.fieldValue = h.text;
                s.like = like;
                QStringList codes;
                // Up to 500 rows per search, and the new bill's code must be among them.
                for (const db::Row& row : list.page(s, 0, 500).rows)
                    codes << row.text(QStringLiteral("BILLCODE"));
                QVERIFY2(codes.contains(code), qPrintable(field.column + (like ? " contains" : " equals")));
            }
        }
    }

};

QTEST_GUILESS_MAIN(TestHostileStores)
#include "tst_hostile_stores.moc"

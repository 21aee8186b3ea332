/*
 * Tests that BaseDataQuery builds list statements from a store's list table and a ListFilter, by
 * running them against a real temporary account set. initTestCase creates the account set, opens a
 * local session and inserts four products once. Every test reads those shared rows and none
 * changes them. Each filter case builds a ListFilter, gets a ListStatement from
 * BaseDataQuery::listStatement, runs its sql and params through the session connection, and
 * compares the returned codes in order.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/basedata/BaseDataQuery.h"
#include "services/basedata/EmployeeStore.h"
#include "services/basedata/ProductStore.h"
#include "services/basedata/WarehouseStore.h"
#include "services/session/Session.h"

#include <QTest>

using namespace qv;

// The statements of the base-data list pages, run on a real account set.
class TestBaseDataQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    std::unique_ptr<Session> session;
    db::Connection& con() { return session->connection(); }

    // Runs the statement with its bound params and collects the trimmed text of the key column in
    // row order, so the expected lists check the ordering as well as the membership.
    QStringList codes(const ListStatement& st, const QString& key)
    {
        QStringList out;
        for (const db::Row& r : con().query(st.sql, st.params))
            out << r.text(key).trimmed();
        return out;
    }
    // Inserts directly into ZLSPINFO without going through ProductStore. The date is stored as ISO
    // text such as 2026-03-01, and inUse is bound as a bool into SPSTATE.
    void product(const QString& code, const QString& name, qint64 classId, bool inUse, const QDate& input)
    {
        con().exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE, INPUTDATE) VALUES (?, ?, ?, ?, ?)",
            {code, name, classId, inUse, input.toString(Qt::ISODate)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
        // The rows are inserted out of code order, so the "everything" case shows the list is
        // sorted by code. The underscore in this name lets the filter cases tell a literal
        // underscore from a LIKE wildcard.
        product("P03", "螺丝_大", 7, true, QDate(2026, 3, 1));
        product("P01", "螺丝", 5, true, QDate(2026, 3, 2));
        product("P02", "螺母", 5, false, QDate(2026, 3, 2));
        product("P10", "垫片", 2000, true, QDate(2026, 3, 3));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QList<qint64>>("classes");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QStringList>("expected");
        const QList<qint64> none;
        QTest::newRow("everything, by code")
            << ""
            << "" << false << none << false << QStringList{"P01", "P02", "P03", "P10"};
        // The field is given in mixed case, yet it still matches SPNAME.
        QTest::newRow("contains") << "SpName"
                                  << "螺" << false << none << false << QStringList{"P01", "P02", "P03"};
        // If the underscore acted as a LIKE wildcard, it would match every name. Getting only P03
        // shows the value is matched literally.
        QTest::newRow("underscore is itself") << "SPNAME"
                                              << "_" << false << none << false << QStringList{"P03"};
        // An exact match returns P01 only, even though P03's name begins with the same text.
        QTest::newRow("exact") << "SPNAME"
                               << "螺丝" << true << none << false << QStringList{"P01"};
        // A value made only of spaces counts as no search, so all four rows come back.
        QTest::newRow("blank value searches nothing")
            << "SPNAME"
            << "  " << false << none << false << QStringList{"P01", "P02", "P03", "P10"};
        // P02 was stored with SPSTATE false, so it drops out.
        QTest::newRow("only in use") << "SPNAME"
                                     << "螺" << false << none << true << QStringList{"P01", "P03"};
        QTest::newRow("classes") << ""
                                 << "" << false << QList<qint64>{5, 2000} << false
                                 << QStringList{"P01", "P02", "P10"};
        // more ids than one IN list takes
        QList<qint64> many;
        // The ids run 10, 20, … 16000, which includes 2000 (id 200 × 10) but not 5. Appending 7
        // makes 1601 ids, which selects P03 and P10.
        for (qint64 id = 1; id <= 1600; ++id)
            many << id * 10;
        many << 7;
        QTest::newRow("1601 classes") << ""
                                      << "" << false << many << false << QStringList{"P03", "P10"};
    }
    void filters()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QList<qint64>, classes);
        QFETCH(bool, inUse);
        QFETCH(QStringList, expected);
        ListFilter f;
        f.field = field;
        f.value = value;
        f.exact = exact;
        f.classIds = classes;
        f.onlyInUse = inUse;
        QCOMPARE(codes(BaseDataQuery::listStatement(ProductStore::listTable(), f), "SPCODE"), expected);
    }

    // A copy of the product list table gets INPUTDATE as an extra search field, so the field is
    // accepted. With day set, the filter matches the whole calendar day.
    void dayOfADateField()
    {
        BaseDataQuery::ListTable table = ProductStore::listTable();
        table.searchFields << "INPUTDATE";
        ListFilter f;
        f.field = "InputDate";
        f.value = "2026-03-02";
        f.day = true;
        QCOMPARE(codes(BaseDataQuery::listStatement(table, f), "SPCODE"), (QStringList{"P01", "P02"}));
        // February 30 does not exist. listStatement throws an Invalid Error, whose message names
        // the 2011-01-01 format, instead of returning a statement.
        f.value = "2026-02-30";
        try {
            BaseDataQuery::listStatement(table, f);
            QFAIL("accepted a day that does not exist");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
            QCOMPARE(e.kind(), Error::Kind::Invalid);
        }
    }

    // Only the list's own search fields reach the statement.
    void foreignFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("day");
        QTest::newRow("another column") << "SPINPRICE" << false;
        // Text that is not a column is refused rather than placed into the SQL.
        QTest::newRow("text that is no column") << "1=1 OR SPCODE" << false;
        // Day mode is refused as well for a column outside the list's search fields.
        QTest::newRow("day on another column") << "LASTDATE" << true;
    }
    void foreignFieldsAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(bool, day);
        ListFilter f;
        f.field = field;
        f.value = "2026-03-02";
        f.day = day;
        QVERIFY_THROWS_EXCEPTION(Error, BaseDataQuery::listStatement(ProductStore::listTable(), f));
    }

    void storedRowAndWarehouseOrder()
    {
        // storedRow trims the code, so " P02 " finds P02. "P0" finds nothing, which shows the
        // lookup is not a prefix match.
        const auto row = BaseDataQuery::storedRow(con(), ProductStore::listTable(), " P02 ");
        QVERIFY(row);
        QCOMPARE(row->text("SPNAME"), QStringLiteral("螺母"));
        QVERIFY(!BaseDataQuery::storedRow(con(), ProductStore::listTable(), "P0"));
        // The warehouse list with an empty filter gets no ORDER BY, while the employee list source
        // sorts by EMPCODE.
        const ListStatement st = BaseDataQuery::listStatement(WarehouseStore::listTable(), {});
        QCOMPARE(st.sql, QStringLiteral("SELECT * FROM ZLCKINFO WHERE 1=1"));
        const ListSource source = BaseDataQuery::source(EmployeeStore::listTable());
        QCOMPARE(source.statement({}).sql,
                 QStringLiteral("SELECT * FROM ZLEMPLOYEE WHERE 1=1 ORDER BY EMPCODE ASC"));
    }
};

QTEST_GUILESS_MAIN(TestBaseDataQuery)
#include "tst_basedataquery.moc"

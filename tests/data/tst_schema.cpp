/*
 * Creates a fresh account set in a temporary home and reads each user column's type code,
 * character length, precision and scale from the system tables once. It checks these against
 * Schema's table definitions and against a list of columns other code depends on. initTestCase
 * fills the fields map that the type checks read. The later cases use the same open connection to
 * exercise unique keys, generated ids and the rows a new account set starts with.
 */
#include "TestSupport.h"
#include "services/accountsets/AccountSetFactory.h"
#include "core/Decimal.h"
#include "data/DatabaseBuilder.h"
#include "data/ModuleCatalogue.h"
#include "data/Schema.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QTest>

using namespace qv;
using namespace qv::db;

// Reads an account set's structure back from Firebird's system tables and checks it against the
// program's schema definition and against the column types the program relies on.
class TestSchema : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    // Only database is set, to a file in the temporary home. The factory creates that file, and
    // con stays open for every case.
    ConnectionParams params;
    Connection con;

    // One column's stored definition. Precision and scale are compared only for decimal columns,
    // and charLength only for text columns.
    struct FieldInfo
    {
        int type;       // RDB$FIELD_TYPE
        int charLength; // characters, for text
        int precision;
        int scale;
    };
    QHash<QString, QHash<QString, FieldInfo>> fields; // table -> column -> info

private Q_SLOTS:
    void initTestCase()
    {
        params.database = home.file("set.FDB");
        qv::AccountSetFactory::create(params);
        con.open(params);
        // RDB$FIELD_SOURCE links each column to its definition in RDB$FIELDS. The RDB$RELATIONS
        // join with SYSTEM_FLAG 0 (null counted as 0) keeps only user tables. Names are trimmed
        // because the system tables pad them with blanks, and the map is keyed by the trimmed
        // names.
        const Rows rows = con.query(
            "SELECT TRIM(rf.RDB$RELATION_NAME) AS T, TRIM(rf.RDB$FIELD_NAME) AS C, f.RDB$FIELD_TYPE AS TY, "
            "f.RDB$CHARACTER_LENGTH AS CL, f.RDB$FIELD_PRECISION AS PR, f.RDB$FIELD_SCALE AS SC "
            "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0");
        for (const Row& r : rows)
            fields[r.text("T")][r.text("C")] = {int(r.integer("TY")), int(r.integer("CL")), int(r.integer("PR")),
                                                int(r.integer("SC"))};
    }

    void everyTableOfTheAccountSetExists()
    {
        const QStringList expected = {"ZLSPINFO",  "ZLSPCLASS", "ZLCUSTOM",     "ZLCUSTOMCLASS", "ZLEMPLOYEE",
                                      "ZLEMPLOYEECLASS", "ZLCKINFO", "ZLTYPE",  "BUSBILL",       "BUSBILL_2",
                                      "DBBILL",    "DBBILL_2",  "PDBILL",       "PDBILL_2",      "STOCKINFO",
                                      "ZLUSERINFO", "ZLUSERMODULE", "ZLFUNMODULE", "ZLCOMPANY",  "SYSFIELDINFO",
                                      "REPORTS",   "TABLE_EX2"};
        // Both lists are sorted before comparing, so order does not matter, but any extra or
        // missing table fails. A table appears in fields only if it has at least one column.
        QStringList actual = fields.keys();
        actual.sort();
        QStringList want = expected;
        want.sort();
        QCOMPARE(actual, want);
    }

    void definitionMatchesDatabase()
    {
        for (const TableDef& t : Schema::accountSetTables()) {
            // fields.value gives an empty map for a table missing from the database, so the size
            // check then fails. Equal sizes plus a contains check per column mean the database
            // holds exactly the defined columns.
            const auto& cols = fields.value(t.name);
            QCOMPARE(cols.size(), t.columns.size());
            for (const ColumnDef& c : t.columns) {
                QVERIFY2(cols.contains(c.name), qPrintable(t.name + "." + c.name));
                const FieldInfo f = cols.value(c.name);
                // Each definition type must read back as one stored type code. Integer and
                // Identity share a code, so identity generation cannot be seen here; the inserts
                // in uniqueKeysAndGeneratedIds test it.
                switch (c.type) {
                case ColumnDef::Type::Text:
                    QCOMPARE(f.type, 37); // VARCHAR
                    QCOMPARE(f.charLength, c.length);
                    break;
                case ColumnDef::Type::Decimal:
                    // All decimal columns use 18 digits at scale -4, so a stored integer 1 means
                    // 0.0001.
                    QCOMPARE(f.type, 16); // INT64
                    QCOMPARE(f.precision, 18);
                    QCOMPARE(f.scale, -4);
                    break;
                case ColumnDef::Type::Integer:
                case ColumnDef::Type::Identity:
                    QCOMPARE(f.type, 8);
                    break;
                case ColumnDef::Type::Boolean:
                    QCOMPARE(f.type, 23);
                    break;
                case ColumnDef::Type::Date:
                    QCOMPARE(f.type, 12);
                    break;
                case ColumnDef::Type::Blob:
                    QCOMPARE(f.type, 261);
                    break;
                }
            }
        }
    }

    // Columns the rest of the program relies on, by name and type (as the user-visible data model states).
    void knownColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        // A charLength of 0 marks rows whose length is not checked, which are the non-text rows.
        QTest::addColumn<int>("charLength");
        QTest::newRow("product code") << "ZLSPINFO" << "SPCODE" << 37 << 1000;
        QTest::newRow("product spare") << "ZLSPINFO" << "SPFIELD5" << 37 << 200;
        QTest::newRow("product state") << "ZLSPINFO" << "SPSTATE" << 23 << 0;
        QTest::newRow("low limit") << "ZLSPINFO" << "SPLOW" << 16 << 0;
        QTest::newRow("employee sex") << "ZLEMPLOYEE" << "EMPSEX" << 37 << 10;
        QTest::newRow("joining date") << "ZLEMPLOYEE" << "EMPINDATE" << 12 << 0;
        QTest::newRow("warehouse") << "ZLCKINFO" << "CKNAME" << 37 << 500;
        QTest::newRow("bill warehouse") << "BUSBILL" << "CKNAME" << 37 << 200;
        QTest::newRow("bill discount") << "BUSBILL" << "YHMONEY" << 16 << 0;
        QTest::newRow("line cost") << "BUSBILL_2" << "SPINMONEY" << 16 << 0;
        QTest::newRow("line number") << "BUSBILL_2" << "SH" << 8 << 0;
        QTest::newRow("transfer code") << "DBBILL" << "BILLCODE" << 37 << 50;
        QTest::newRow("transfer out") << "DBBILL" << "OUTCK" << 37 << 200;
        QTest::newRow("count system qty") << "PDBILL_2" << "SPSYSQTY" << 16 << 0;
        QTest::newRow("stock qty") << "STOCKINFO" << "SPQTY" << 16 << 0;
        QTest::newRow("stock product") << "STOCKINFO" << "SPCODE" << 37 << 500;
        QTest::newRow("user state") << "ZLUSERINFO" << "USESTATE" << 8 << 0;
        QTest::newRow("template") << "REPORTS" << "REPORTOBJ" << 261 << 0;
        QTest::newRow("log text") << "TABLE_EX2" << "FIELD04" << 37 << 500;
    }
    void knownColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(int, charLength);
        // Checked first so that a missing column fails with its table.column name, rather than by
        // comparing an empty FieldInfo.
        QVERIFY2(fields.value(table).contains(column), qPrintable(table + "." + column));
        const FieldInfo f = fields.value(table).value(column);
        QCOMPARE(f.type, type);
        if (charLength)
            QCOMPARE(f.charLength, charLength);
        // Every column with code 16 must also carry scale -4, the same check
        // definitionMatchesDatabase makes for decimal definitions.
        if (type == 16)
            QCOMPARE(f.scale, -4);
    }

    void uniqueKeysAndGeneratedIds()
    {
        // All writes run in one transaction that is rolled back at the end. builtInRows runs later
        // and expects only the rows the factory made, including exact counts in ZLTYPE and
        // ZLSPCLASS.
        Transaction t(con);
        t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES (?, ?)", {"S00001", "苹果"});
        // A second product with the same SPCODE must be refused.
        QVERIFY_THROWS_EXCEPTION(qv::Error, t.exec("INSERT INTO ZLSPINFO (SPCODE) VALUES (?)", {"S00001"}));
        t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES (?, ?, ?)", {"主仓库", "S00001", Decimal()});
        t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES (?, ?, ?)", {"二仓", "S00001", Decimal()});
        // Stock rows are unique per warehouse and product pair. The same product in two warehouses
        // is allowed, but repeating one pair throws UniqueViolation.
        try {
            t.exec("INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES (?, ?)", {"主仓库", "S00001"});
            QFAIL("a second stock row for one warehouse and product");
        } catch (const qv::Error& e) {
            QCOMPARE(e.kind(), qv::Error::Kind::UniqueViolation);
        }
        // RETURNING ID hands back the generated key, which becomes the child's PARENTID. A larger
        // child id shows the generator gave the later row the higher value.
        const auto parent = Statement(t, "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, ?) RETURNING ID")
                                .executeReturning({"水果"});
        QVERIFY(parent);
        const auto child = Statement(t, "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (?, ?) RETURNING ID")
                               .executeReturning({parent->integer("ID"), "苹果类"});
        QVERIFY(child->integer("ID") > parent->integer("ID"));
        // ZLTYPE.ID and TABLE_EX2.FIELD01 are left out of the inserts, so positive values show the
        // database filled them in itself.
        t.exec("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?)", {"个", 6});
        QVERIFY(t.queryOne("SELECT ID FROM ZLTYPE WHERE TYPENAME=?", {"个"})->integer("ID") > 0);
        t.exec("INSERT INTO TABLE_EX2 (FIELD02) VALUES (?)", {"admin"});
        QVERIFY(t.queryOne("SELECT FIELD01 FROM TABLE_EX2")->integer("FIELD01") > 0);
        t.rollback();
    }

    void builtInRows()
    {
        // The factory creates an admin user with an empty password and USESTATE 1, plus exactly
        // one company row.
        const auto admin = con.queryOne("SELECT * FROM ZLUSERINFO WHERE USERCODE=?", {"admin"});
        QVERIFY(admin);
        QCOMPARE(admin->text("USERNAME"), QStringLiteral("admin"));
        QCOMPARE(admin->text("USERPASSWORD"), QString());
        QCOMPARE(admin->integer("USESTATE"), qint64(1));
        QCOMPARE(con.query("SELECT * FROM ZLCOMPANY").size(), 1);

        // The common pick-list entries and one class below each root, so the first bill needs no set-up.
        QStringList lookups;
        // Sorting by TYPE and then ID fixes both the set of entries and their order within each
        // type.
        for (const Row& r : con.query("SELECT TYPE, TYPENAME FROM ZLTYPE ORDER BY TYPE, ID"))
            lookups << QStringLiteral("%1 %2").arg(r.integer("TYPE")).arg(r.text("TYPENAME"));
        QCOMPARE(lookups, (QStringList{"6 个", "6 件", "6 箱", "6 瓶", "6 包", "6 千克", "7 现金", "7 转账",
                                       "7 微信", "7 支付宝", "7 月结", "10 采购入库", "10 退货入库",
                                       "10 其他入库", "11 销售出库", "11 领用出库", "11 其他出库"}));
        // Each class table starts with a single root row (PARENTID 0). Only the employee table's
        // root has a different name.
        for (const char* table : {"ZLSPCLASS", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"}) {
            const Rows classes = con.query(QStringLiteral("SELECT PARENTID, CLASSNAME FROM %1").arg(table));
            QCOMPARE(classes.size(), 1);
            QCOMPARE(classes.first().integer("PARENTID"), qint64(0));
            QCOMPARE(classes.first().text("CLASSNAME"),
                     QLatin1String(table) == QLatin1String("ZLEMPLOYEECLASS") ? QStringLiteral("默认部门")
                                                                              : QStringLiteral("默认类别"));
        }

        const Rows modules = con.query("SELECT * FROM ZLFUNMODULE ORDER BY MAINKEY");
        // There is one module row per ModuleCatalogue entry.
        QCOMPARE(modules.size(), ModuleCatalogue::entries().size());
        QSet<QString> menuNames;
        // Only rows with IFFORM 1 go into the menu name set. Every name in the list below must be
        // among them, but extra names are allowed.
        for (const Row& r : modules)
            if (r.integer("IFFORM") == 1)
                menuNames.insert(r.text("MODULEENNAME"));
        const QStringList mainMenu = {
            "mmSysSet", "mmOperMan", "mmModWenTi", "mmModPas", "mmBackup", "mmRest", "mmSQL", "mmClean", "mmClose",
            "N9", "mmLock", "mmOut", "mmSpInfo", "mmCustom", "mmEmp", "mmCkInfo", "mmColor", "mmPinPai", "mmSpKG",
            "mmDW", "mmMoneyType", "mmOutType", "mmInType", "mmCKJH", "mmSXCH", "mmCKPD", "mmCKDB", "mmViewStock",
            "mmJXCSUM", "mmJXCDetail", "mmInOutDetailByUnit", "mmSXCHDetail", "mmCKJHDetail", "mmKCPDDetail",
            "mmCKDBDetail", "mmCKCount", "mmXSCount", "mmYs", "mmYf", "mmSpLR", "mmBillLR", "mmDaySaleReport",
            "mmMonthSaleReport", "mmYearSaleReport", "mmkhsum", "mmEmpSum", "mmHelp", "N11", "mmAbout"};
        for (const QString& m : mainMenu)
            QVERIFY2(menuNames.contains(m), qPrintable(m));
        // Buttons are children of their module's menu entry.
        const auto del = con.queryOne("SELECT f.UPKEY, m.MODULEENNAME AS PARENTNAME FROM ZLFUNMODULE f "
                                      "JOIN ZLFUNMODULE m ON m.MAINKEY = f.UPKEY "
                                      "WHERE f.MODULEENNAME = ? AND m.MODULEENNAME = ?",
                                      {"btnSh", "mmSXCH"});
        QVERIFY(del);

        const auto rights = con.queryOne("SELECT COUNT(*) AS N, MIN(CANPOP) AS LO FROM ZLUSERMODULE WHERE USERCODE=?",
                                         {"admin"});
        // admin has one rights row per module, and a minimum CANPOP of 1 means none of those rows
        // holds a value below 1.
        QCOMPARE(rights->integer("N"), qint64(modules.size()));
        QCOMPARE(rights->integer("LO"), qint64(1));
    }
};

// Slots run in declaration order, so the fields map is filled before any case reads it.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"

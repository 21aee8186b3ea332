/*
 * Tests that EmployeeStore refuses invalid employees, trims and derives stored values, handles
 * renames and deletions, and filters lists, state searches and quick codes. init gives every test
 * function a fresh account set, a session and one employee department, dept. cleanup tears them
 * down before the next test. Employees are added through EmployeeStore and read back with find,
 * with list, or with raw SQL counts on the session connection. Refusals arrive as Error objects
 * carrying a message and, for checks, a field name. refusalOf turns them into text that can be
 * compared.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/EmployeeStore.h"
#include "services/session/Session.h"

#include <QTest>

using namespace qv;
using namespace qv::db;

class TestEmployeeStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    std::unique_ptr<Session> session;
    // Id of the department created in init. employee() puts every new employee in this class.
    qint64 dept = 0;
    Connection& con() { return session->connection(); }

    // Fixes the sex, the department and the in-date 2024-03-05. Code and name pass through
    // untouched, so tests can hand in padded or empty values.
    Employee employee(const QString& code, const QString& name)
    {
        Employee e;
        e.code = code;
        e.name = name;
        e.sex = "男性";
        e.classId = dept;
        e.inDate = QDate(2024, 3, 5);
        return e;
    }
    // Returns the first column of the single row, which suits the COUNT(*) queries it is used
    // with.
    int count(const QString& sql, const Params& ps = {})
    {
        return int(con().queryOne(sql, ps)->at(0).toInteger());
    }
    // Returns an empty QString when f does not throw, which the data rows treat as "accepted".
    // Only Error is caught, so any other exception fails the test.
    QString refusalOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    static QStringList codes(const EmployeePage& page)
    {
        QStringList out;
        for (const Employee& e : page.rows)
            out << e.code;
        return out;
    }

private Q_SLOTS:
    // Runs before each test function rather than once. Every function therefore starts with an
    // empty ZLEMPLOYEE table and a new department.
    void init()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
        dept = ClassTreeService(con()).addClass(ClassTreeService::Tree::Employee, 0, "销售部");
    }
    // The session is reset before the home, so the connection closes before its temporary
    // directory goes away.
    void cleanup()
    {
        session.reset();
        home.reset();
    }

    void addChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("withClass");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("field"); // named in the refusal for the dialog to move to
        QTest::newRow("blank number")
            << " "
            << "李四"
            << "男性" << true << QStringLiteral("工号不能为空。") << QStringLiteral("code");
        QTest::newRow("blank name") << "E2"
                                    << ""
                                    << "男性" << true << QStringLiteral("姓名不能为空。")
                                    << QStringLiteral("name");
        QTest::newRow("blank sex") << "E2"
                                   << "李四"
                                   << " " << true << QStringLiteral("请选择性别。") << QStringLiteral("sex");
        QTest::newRow("no department")
            << "E2"
            << "李四"
            << "女性" << false << QStringLiteral("请选择所属部门。") << QStringLiteral("class");
        // A padded " E1 " still clashes with the stored E1, so the code is trimmed before the
        // duplicate check.
        QTest::newRow("number taken")
            << " E1 "
            << "李四"
            << "女性" << true << QStringLiteral("系统已存在相同的工号。") << QStringLiteral("code");
        // An empty refusal and an empty field mean both check and add accept the employee.
        QTest::newRow("new") << "E2"
                             << "李四"
                             << "女性" << true << QString() << QStringLiteral("");
    }
    void addChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(bool, withClass);
        QFETCH(QString, refusal);
        QFETCH(QString, field);
        // E1 is stored first in every row, so the "number taken" case has something to clash with.
        EmployeeStore(con()).add(employee("E1", "张三"), "tester");
        Employee e = employee(code, name);
        e.sex = sex;
        if (!withClass)
            e.classId.reset();
        try {
            // check is called with std::nullopt as its second argument. It must refuse with the
            // same message and field that add reports below.
            EmployeeStore(con()).check(e, std::nullopt);
            // Reaching this line means check accepted the employee, which only the "new" row
            // expects.
            QVERIFY(field.isEmpty());
        } catch (const Error& err) {
            QCOMPARE(err.message(), refusal);
            QCOMPARE(err.field(), field);
        }
        QCOMPARE(refusalOf([&] { EmployeeStore(con()).add(e, "tester"); }), refusal);
        // A refused add writes nothing, so the table holds just E1. An accepted one adds a second
        // row.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLEMPLOYEE"), refusal.isEmpty() ? 2 : 1);
    }

    void storedValues()
    {
        // The padded code, name, phone and operator are stored trimmed. The quick code is derived
        // from the name, giving WXM for this one.
        Employee e = employee(" E5 ", " 王小明 ");
        e.inService = false;
        e.phone = " 123 ";
        EmployeeStore(con()).add(e, " 管理员 ");
        const Employee got = *EmployeeStore(con()).find("E5");
        QCOMPARE(got.name, QStringLiteral("王小明"));
        QCOMPARE(got.imCode, QStringLiteral("WXM"));
        QCOMPARE(got.phone, QStringLiteral("123"));
        QCOMPARE(got.inDate, QDate(2024, 3, 5));
        QCOMPARE(got.inService, false);
        QCOMPARE(got.operMan, QStringLiteral("管理员"));
        QCOMPARE(*got.classId, dept);
        // An empty code with true as the third argument makes add assign a code. The test checks
        // only that the code starts with E and can be found.
        const Employee a = EmployeeStore(con()).add(employee({}, "自动"), "tester", true);
        QVERIFY(a.code.startsWith('E'));
        QVERIFY(EmployeeStore(con()).find(a.code));
    }

    void changeOfNumber()
    {
        EmployeeStore store(con());
        store.add(employee("E1", "张三"), "tester");
        store.add(employee("E2", "李四"), "tester");
        // These bill and warehouse rows refer to 张三 by name, not by code.
        con().exec("INSERT INTO BUSBILL (BILLCODE, BILLMAN) VALUES ('CK.1', '张三')");
        con().exec("INSERT INTO ZLCKINFO (CKNAME, CKMAN) VALUES ('一号库', '张三')");
        Employee e = *store.find("E1");
        e.code = "E2";
        // Renaming E1 to the existing E2 is refused, and E1 stays stored.
        QCOMPARE(refusalOf([&] { store.update("E1", e, "tester"); }),
                 QStringLiteral("系统已存在相同工号，请重新输入。"));
        QVERIFY(store.find("E1"));
        e.code = "E9";
        e.name = "张三丰";
        // The rename to E9 removes E1, and the quick code is recomputed from the new name as ZSF.
        store.update("E1", e, "tester");
        QVERIFY(!store.find("E1"));
        QCOMPARE(store.find("E9")->name, QStringLiteral("张三丰"));
        QCOMPARE(store.find("E9")->imCode, QStringLiteral("ZSF"));
        // Bills and warehouses keep the names they were saved with.
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE BILLMAN='张三'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCKINFO WHERE CKMAN='张三'"), 1);
        // An employee named on bills can be deleted; the bills keep the name.
        store.remove("E9");
        QVERIFY(!store.find("E9"));
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE BILLMAN='张三'"), 1);
    }

    void listAndQuickCodes()
    {
        EmployeeStore store(con());
        // sub lies under dept, while other is a separate top-level class.
        const qint64 sub = ClassTreeService(con()).addClass(ClassTreeService::Tree::Employee, dept, "一组");
        const qint64 other = ClassTreeService(con()).addClass(ClassTreeService::Tree::Employee, 0, "仓储部");
        store.add(employee("E1", "张三"), "tester");
        Employee left = employee("E2", "李_四");
        left.inService = false;
        left.classId = sub;
        store.add(left, "tester");
        Employee third = employee("E3", "李X四");
        third.classId = other;
        store.add(third, "tester");
        EmployeeFilter f;
        f.onlyInService = true;
        // E2 is not in service, so it is left out.
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList({"E1", "E3"}));
        f = {};
        f.field = "EMPNAME";
        // E3's name has an X where E2's has the underscore, so matching only E2 shows the
        // underscore is matched literally.
        f.value = "李_";
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList({"E2"}));
        f = {};
        f.classId = dept;
        // Filtering by dept also returns E2 from its child class sub, but not E3 from other.
        QCOMPARE(codes(store.list(f, 0, 20)), QStringList({"E1", "E2"}));
        // Gives every employee the same placeholder quick code, so the test can see which ones get
        // regenerated.
        con().exec("UPDATE ZLEMPLOYEE SET IMCODE='?'");
        // Only the listed code is rebuilt and counted. E3 keeps the placeholder.
        QCOMPARE(store.regenerateQuickCodes({"E1"}), 1);
        QCOMPARE(store.find("E1")->imCode, QStringLiteral("ZS"));
        QCOMPARE(store.find("E3")->imCode, QStringLiteral("?"));
    }

    // The state column is searched by the words the list shows, by 是/否 and by 1/0; an empty state
    // shows as "离职" and is found as such; a word that means neither finds nothing instead of failing.
    void stateSearch_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("在职") << "在职" << false << QStringList{"E1"};
        // E3's empty state counts as 离职 here, so both E2 and E3 match exactly.
        QTest::newRow("离职 exact") << "离职" << true << QStringList{"E2", "E3"};
        QTest::newRow("1 exact") << "1" << true << QStringList{"E1"};
        QTest::newRow("0") << "0" << false << QStringList{"E2", "E3"};
        // The padded value is trimmed before it is compared with 是.
        QTest::newRow("是") << " 是 " << true << QStringList{"E1"};
        QTest::newRow("part of one word") << "在" << false << QStringList{"E1"};
        // 职 occurs in both state words, so every row matches, including E3 with its NULL state.
        QTest::newRow("part of both words") << "职" << false << QStringList{"E1", "E2", "E3"};
        QTest::newRow("part is no exact word") << "在" << true << QStringList{};
        QTest::newRow("no state") << "休假" << false << QStringList{};
    }
    void stateSearch()
    {
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, expected);
        EmployeeStore store(con());
        store.add(employee("E1", "张三"), "tester");
        Employee left = employee("E2", "李四");
        left.inService = false;
        store.add(left, "tester");
        store.add(employee("E3", "王五"), "tester");
        // Raw SQL gives E3 an empty state, because add only takes the inService bool.
        con().exec("UPDATE ZLEMPLOYEE SET EMPSTATE=NULL WHERE EMPCODE='E3'");
        EmployeeFilter f;
        f.field = "EMPSTATE";
        f.value = value;
        f.exact = exact;
        QCOMPARE(codes(store.list(f, 0, 20)), expected);
    }

    void missingClassIsRefused()
    {
        EmployeeStore store(con());
        Employee e = employee("E1", "张三");
        // An id that should have no class in this fresh account set, since init made only dept.
        e.classId = dept + 100;
        QCOMPARE(refusalOf([&] { store.add(e, "tester"); }), QStringLiteral("所属分类不存在，请重新选择。"));
        store.add(employee("E1", "张三"), "tester");
        QCOMPARE(refusalOf([&] { store.update("E1", e, "tester"); }),
                 QStringLiteral("所属分类不存在，请重新选择。"));
        // The refused update leaves the stored class unchanged.
        QCOMPARE(store.find("E1")->classId, dept);
    }
};

QTEST_GUILESS_MAIN(TestEmployeeStore)
#include "tst_employeestore.moc"

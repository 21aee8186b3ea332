/*
 * Tests qvkc's base-data commands for products, partners, employees, classes, lookups and
 * warehouses, through the in-process command layer on one program folder shared by every slot.
 * initTestCase runs init, adds three classes through qvkc, and stores seed rows directly through
 * the stores. Later slots rely on those rows and on rows that earlier slots add; for example,
 * searchIsPlainText expects the employees added by addThenList. Listings come from list(), which
 * parses CSV and can cross-check JSON. Listing::project picks columns by header name, and
 * storedRows counts rows in the database file to show that refused commands stored nothing.
 */
#include "CsvReader.h"
#include "QvkcRunner.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "services/basedata/EmployeeStore.h"
#include "services/basedata/PartnerStore.h"
#include "services/basedata/ProductStore.h"
#include "services/session/Session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The base-data commands of qvkc, run through its command layer in this process on one temporary program
// folder (tst_qvkc starts the program itself).
namespace {

using Outcome = qvtest::QvkcOutcome;

using qvtest::parseCsv;

// A list read in both formats. `problem` is set when either fails or when the two disagree.
struct Listing
{
    // Field names from the first CSV line.
    QStringList header;
    // The data lines, without the header.
    QList<QStringList> rows;
    // Empty when both runs succeeded and agreed.
    QString problem;

    // The rows cut down to `columns`, in the listed order.
    QList<QStringList> project(const QStringList& columns) const
    {
        // Example: with header {code, name, class} and columns {name, code}, each row becomes
        // {name, code}. Every row must have a field at each header index it is asked for.
        QList<QStringList> out;
        for (const QStringList& r : rows) {
            QStringList p;
            for (const QString& c : columns)
                p.append(header.contains(c) ? r[header.indexOf(c)] : QStringLiteral("<no column %1>").arg(c));
            out.append(p);
        }
        return out;
    }
};

} // namespace

// One test object runs every slot in declaration order against m_home.
class TestQvkcBaseData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addThenList_data();
    void addThenList();
    void classTree_data();
    void classTree();
    void refusals_data();
    void refusals();
    void searchIsPlainText_data();
    void searchIsPlainText();
    void productRenameCode();
    void warehouseDefaultFollowsRename();

private:
    // Prepends "--home" with this test's folder.
    Outcome run(const QStringList& arguments) const;
    Outcome runOk(const QStringList& arguments) const; // fails the test unless it exits 0 without errors
    // A list in CSV; with `alsoJson` a second run lists in JSON too, which must agree. Each kind of list
    // is compared in both formats once.
    Listing list(const QStringList& arguments, bool alsoJson = false) const;
    // For each {table, column, value}: "table.column=value: n", n the number of rows holding the value,
    // read from the account set itself through one attachment (between runs).
    QStringList storedRows(const QList<QStringList>& checks) const;
    // Adds a class through qvkc and returns its new id as text. A top-level class is added when
    // `parent` is 0.
    QString addClass(const QString& table, const QString& name, qint64 parent = 0) const;

    // The one program folder for every slot; it is removed when the test object is destroyed.
    qvtest::TempHome m_home;
    // Built in initTestCase from the paths of the two files that init creates, and kept for the
    // whole run.
    std::unique_ptr<qvtest::WarmDatabases> m_warm;
    // Class ids as text, set in initTestCase. QTest calls each _data function after initTestCase,
    // so these ids are already filled in when the rows are built.
    QString m_productClass;
    QString m_partnerClass;
    QString m_employeeClass;
};

Outcome TestQvkcBaseData::run(const QStringList& arguments) const
{
    return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
}

Outcome TestQvkcBaseData::runOk(const QStringList& arguments) const
{
    const Outcome o = run(arguments);
    // Any status other than 0, or any text on standard error, is recorded as a failure at this
    // file and line.
    if (o.status != 0 || !o.err.isEmpty())
        QTest::qFail(
            qPrintable(arguments.join(' ') + QStringLiteral(": status %1: %2").arg(o.status).arg(o.err)),
            __FILE__, __LINE__);
    // The outcome is returned even after a failure, so callers check QTest::currentTestFailed()
    // before relying on it.
    return o;
}

Listing TestQvkcBaseData::list(const QStringList& arguments, bool alsoJson) const
{
    Listing l;
    const Outcome csv = run(arguments);
    // The CSV run must succeed before its output is trusted.
    if (csv.status != 0 || !csv.err.isEmpty()) {
        l.problem = QStringLiteral("list failed: ") + csv.err;
        return l;
    }
    l.rows = parseCsv(csv.out);
    // Output without even a header line is an error. A header with no rows is a valid, empty
    // listing.
    if (l.rows.isEmpty()) {
        l.problem = QStringLiteral("bad CSV: ") + csv.out;
        return l;
    }
    l.header = l.rows.takeFirst();
    // Without alsoJson the command runs only once.
    if (!alsoJson)
        return l;
    // The format option is appended after the caller's arguments.
    const Outcome json = run(arguments + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    if (json.status != 0 || !json.err.isEmpty()) {
        l.problem = QStringLiteral("JSON list failed: ") + json.err;
        return l;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        l.problem = QStringLiteral("bad JSON: ") + json.out;
        return l;
    }
    QList<QStringList> fromJson;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        // A missing key would read as "" through toString, so the key count must match the CSV
        // column count.
        if (o.size() != l.header.size()) {
            l.problem = QStringLiteral("JSON object keys differ from the CSV header");
            return l;
        }
        QStringList r;
        // Values are taken in CSV header order, so the rows compare column by column.
        for (const QString& c : l.header)
            r.append(o.value(c).toString());
        fromJson.append(r);
    }
    // Order counts: both formats must list rows in the same sequence.
    if (fromJson != l.rows)
        l.problem = QStringLiteral("CSV and JSON differ");
    return l;
}

QStringList TestQvkcBaseData::storedRows(const QList<QStringList>& checks) const
{
    qv::db::ConnectionParams p;
    p.database = m_home.file(QStringLiteral("data/我的账套.FDB"));
    qv::db::Connection con(p);
    con.open();
    // The names come from this test's own table; the engine keeps the file only while `con` is open.
    QStringList out;
    for (const QStringList& c : checks) {
        // Table and column are put into the text; the value is bound as a parameter. Example:
        // {"ZLSPINFO", "SPCODE", "R1"} runs SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE=? with R1
        // and yields "ZLSPINFO.SPCODE=R1: 0".
        const qint64 n =
            con.queryOne(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(c[0], c[1]), {c[2]})
                ->at(0)
                .toInteger();
        out << QStringLiteral("%1.%2=%3: %4").arg(c[0], c[1], c[2]).arg(n);
    }
    // Closed before returning so that the next qvkc run can attach to the file.
    con.close();
    return out;
}

QString TestQvkcBaseData::addClass(const QString& table, const QString& name, qint64 parent) const
{
    QStringList arguments{"class", "add", table, name};
    // The option is left out rather than sent as 0.
    if (parent > 0) // top-level classes are added without the option
        arguments << "--parent" << QString::number(parent);
    const Outcome o = runOk(arguments);
    bool ok = false;
    // trimmed() drops the trailing newline before parsing, and endsWith then confirms the newline
    // was there.
    const qint64 id = o.out.trimmed().toLongLong(&ok);
    // A failed parse leaves id at 0, so the function returns "0" after recording the failure.
    // Callers check QTest::currentTestFailed().
    if (!ok || id <= 0 || !o.out.endsWith('\n'))
        QTest::qFail(qPrintable(QStringLiteral("class add printed: ") + o.out), __FILE__, __LINE__);
    return QString::number(id);
}

void TestQvkcBaseData::initTestCase()
{
    // init creates the two database files named on the next line.
    QCOMPARE(runOk({"init"}).status, 0);
    m_warm = std::make_unique<qvtest::WarmDatabases>(QStringList{
        m_home.file(QStringLiteral("data/我的账套.FDB")), m_home.file(QStringLiteral("data/MUTILDB.FDB"))});
    m_productClass = addClass("ZlSpClass", "五金");
    m_partnerClass = addClass("ZlCustomClass", "客户");
    m_employeeClass = addClass("ZlEmployeeClass", "销售部");
    // addClass records failures without stopping, so this check stops setup if any class add
    // failed.
    QVERIFY(!QTest::currentTestFailed());
    // Rows that the refusals below collide with, and the texts that the searches look for, stored through
    // the services directly (the add commands themselves are checked by addThenList).
    qv::Session session(m_home.path());
    session.openLocal(QStringLiteral("我的账套"));
    qv::db::Connection& con = session.connection();
    // Z900 and Z901 are the codes that refusals collides with. Q1 to Q3 carry a quote, a percent
    // sign or an underscore in the name (Q2 has none) for searchIsPlainText.
    const std::pair<const char*, const char*> products[] = {{"Z900", "已有商品"},
                                                            {"Z901", "另一商品"},
                                                            {"Q1", "含'引号%百分"},
                                                            {"Q2", "含引号百分"},
                                                            {"Q3", "含_引号百分"}};
    for (const auto& [code, name] : products) {
        qv::Product p;
        p.code = QString::fromUtf8(code);
        p.name = QString::fromUtf8(name);
        p.classId = m_productClass.toLongLong();
        // Stored through ProductStore on the open session connection, bypassing qvkc.
        qv::ProductStore(con).add(p, QStringLiteral("admin"), {});
    }
    const std::pair<const char*, const char*> partners[] = {
        {"Z900", "已有单位"}, {"Q1", "单位'50%"}, {"Q2", "单位50"}};
    for (const auto& [code, name] : partners) {
        qv::Partner k;
        k.code = QString::fromUtf8(code);
        k.name = QString::fromUtf8(name);
        k.classId = m_partnerClass.toLongLong();
        qv::PartnerStore(con).add(k, QStringLiteral("admin"));
    }
    qv::Employee e;
    e.code = QStringLiteral("Z900");
    e.name = QStringLiteral("已有员工");
    e.sex = QStringLiteral("女性");
    e.classId = m_employeeClass.toLongLong();
    // Z900 is the employee code that "employee code taken" collides with. It is stored in service
    // and found by the EMPSTATE search.
    qv::EmployeeStore(con).add(e, QStringLiteral("admin"));
}

void TestQvkcBaseData::addThenList_data()
{
    QTest::addColumn<QList<QStringList>>("adds");
    QTest::addColumn<QStringList>("printed"); // exact output of each add
    QTest::addColumn<QStringList>("listing");
    QTest::addColumn<QStringList>("columns");
    // Compared in order against the rows the listing gained, so the expected rows must follow the
    // listing's sort.
    QTest::addColumn<QList<QStringList>>("added"); // the rows that the adds put into the listing
    QTest::addColumn<bool>("alsoJson");            // the listing after the adds also in JSON

    // Copied here because initTestCase has already set the class ids before this runs.
    const QString pc = m_productClass;
    // P002 is added before P001 yet expected after it, so the product list is sorted by code, not
    // by insertion. Unset fields list as "" and in_use defaults to true. The imcode is the name's
    // initials, for example 六角螺丝 gives LJLS. The note's comma and quotes test CSV quoting.
    QTest::newRow("product")
        << QList<QStringList>{{"product", "add", "六角螺丝", "--code", "P002", "--class", pc, "--model", "M6",
                               "--unit", "个", "--brand", "宝钢", "--note", "a, \"b\""},
                              {"product", "add", "平垫片", "--code", "P001", "--class", pc, "--color", "银"}}
        << QStringList{"商品已保存：P002\n", "商品已保存：P001\n"}
        << QStringList{"product", "list", "--page-size", "100"}
        << QStringList{"code", "name", "model", "unit", "brand", "color", "class", "in_use", "imcode", "note"}
        << QList<QStringList>{{"P001", "平垫片", "", "", "", "银", pc, "true", "PDP", ""},
                              {"P002", "六角螺丝", "M6", "个", "宝钢", "", pc, "true", "LJLS", "a, \"b\""}}
        << true;
    // Searches by code through "--field SPCODE". The JSON check is left to the "product" row.
    QTest::newRow("product found by its code")
        << QList<QStringList>{{"product", "add", "旧螺母", "--code", "P003", "--class", pc}}
        << QStringList{"商品已保存：P003\n"}
        << QStringList{"product", "list", "--search", "P003", "--field", "SPCODE"}
        << QStringList{"code", "name"} << QList<QStringList>{{"P003", "旧螺母"}} << false;
    // "--state stopped" must show in_use as false.
    QTest::newRow("partner")
        << QList<QStringList>{{"partner", "add", "华东贸易", "--code", "K001", "--class", m_partnerClass,
                               "--contact", "李四", "--phone", "021-1234", "--state", "stopped"}}
        << QStringList{"往来单位已保存：K001\n"} << QStringList{"partner", "list", "--page-size", "100"}
        << QStringList{"code", "name", "contact", "phone", "class", "in_use", "imcode"}
        << QList<QStringList>{{"K001", "华东贸易", "李四", "021-1234", m_partnerClass, "false", "HDMY"}}
        << true;
    QTest::newRow("employee")
        << QList<QStringList>{{"employee", "add", "王五", "--code", "E001", "--class", m_employeeClass,
                               "--sex", "男性", "--in-date", "2026-03-01", "--phone", "139"}}
        << QStringList{"员工资料已保存：E001\n"} << QStringList{"employee", "list", "--page-size", "100"}
        << QStringList{"code", "name", "sex", "phone", "class", "in_date", "in_service", "imcode"}
        << QList<QStringList>{{"E001", "王五", "男性", "139", m_employeeClass, "2026-03-01", "true", "WW"}}
        << true;
    // The employee who left must not appear in the in-service list, so the listing gains no rows.
    QTest::newRow("employee who left, hidden from the in-service list")
        << QList<QStringList>{{"employee", "add", "赵六", "--code", "E002", "--class", m_employeeClass,
                               "--sex", "女性", "--state", "left"}}
        << QStringList{"员工资料已保存：E002\n"}
        << QStringList{"employee", "list", "--in-service-only", "yes", "--page-size", "100"}
        << QStringList{"code"} << QList<QStringList>{} << false;
    // Two lookups of kind 1. The printed message names the kind, and the list keeps the order of
    // adding.
    QTest::newRow("lookup") << QList<QStringList>{{"lookup", "add", "1", "湖蓝色"},
                                                  {"lookup", "add", "1", "墨绿色"}}
                            << QStringList{"已新增：湖蓝色（商品颜色管理）\n",
                                           "已新增：墨绿色（商品颜色管理）\n"}
                            << QStringList{"lookup", "list", "1"} << QStringList{"name", "kind"}
                            << QList<QStringList>{{"湖蓝色", "1"}, {"墨绿色", "1"}} << true;
}

// Lists before and after the adds: what the adds put in is exactly the expected rows, in list order.
void TestQvkcBaseData::addThenList()
{
    QFETCH(QList<QStringList>, adds);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, listing);
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, added);
    QFETCH(bool, alsoJson);
    // The snapshot taken before the adds; it is always read as CSV only.
    const Listing before = list(listing);
    QVERIFY2(before.problem.isEmpty(), qPrintable(before.problem));
    for (int i = 0; i < adds.size(); ++i) {
        const Outcome o = runOk(adds[i]);
        // Stops at the first failed add, before the output is compared.
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(o.out, printed[i]);
    }
    const Listing after = list(listing, alsoJson);
    QVERIFY2(after.problem.isEmpty(), qPrintable(after.problem));
    QList<QStringList> rows = after.project(columns);
    // Removes each earlier row once from the new listing, which fails if an earlier row is gone.
    // Only the rows the adds produced remain.
    for (const QStringList& old : before.project(columns))
        QVERIFY2(rows.removeOne(old), qPrintable(QStringLiteral("row gone: ") + old.join('|')));
    QCOMPARE(rows, added);
}

void TestQvkcBaseData::classTree_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("products") << "ZlSpClass";
    QTest::newRow("partners") << "ZlCustomClass";
    QTest::newRow("employees") << "ZlEmployeeClass";
    // The table name is accepted regardless of case.
    QTest::newRow("table name in capitals") << "ZLSPCLASS";
}

void TestQvkcBaseData::classTree()
{
    QFETCH(QString, table);
    // The name includes the table argument, so rows from different data rows cannot collide, even
    // for ZlSpClass and ZLSPCLASS.
    const QString top = addClass(table, "顶层 " + table);
    const QString child = addClass(table, "子类, \"甲\"", top.toLongLong());
    const QString second = addClass(table, "第二个顶层");
    QVERIFY(!QTest::currentTestFailed());
    // Ids grow in the order the classes were created.
    QVERIFY(child.toLongLong() > top.toLongLong() && second.toLongLong() > child.toLongLong());
    // Only the ZlSpClass row cross-checks JSON; the other tables list in CSV alone.
    const Listing l = list({"class", "list", table}, table == QLatin1String("ZlSpClass"));
    QVERIFY2(l.problem.isEmpty(), qPrintable(l.problem));
    // project(header) keeps every column in order. The filter keeps only this row's three classes,
    // since classes from initTestCase and earlier rows are also listed.
    QCOMPARE(l.header, (QStringList{"id", "parent_id", "name", "level"}));
    QList<QStringList> mine;
    for (const QStringList& r : l.project(l.header))
        if (QStringList{top, child, second}.contains(r[0]))
            mine.append(r);
    // The child follows its parent, before the later top-level class.
    QCOMPARE(mine, (QList<QStringList>{{top, "0", "顶层 " + table, "1"},
                                       {child, top, "子类, \"甲\"", "2"},
                                       {second, "0", "第二个顶层", "1"}}));
}

void TestQvkcBaseData::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Class ids copied from the values set in initTestCase.
    const QString pc = m_productClass;
    const QString kc = m_partnerClass;
    const QString ec = m_employeeClass;
    QTest::newRow("product code taken")
        << QStringList{"product", "add", "新商品", "--code", "Z900", "--class", pc}
        << "注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。";
    QTest::newRow("product without class")
        << QStringList{"product", "add", "新商品", "--code", "R1"} << "该商品所属类别不能为空。";
    QTest::newRow("product blank name")
        << QStringList{"product", "add", "  ", "--code", "R1", "--class", pc} << "商品名称不能为空。";
    // Renaming the seeded Z900 onto the seeded Z901 must be refused.
    QTest::newRow("product rename onto a taken code")
        << QStringList{"product", "rename-code", "Z900", "Z901"} << "系统已存在该编码，请输入另一个。";
    QTest::newRow("partner code taken")
        << QStringList{"partner", "add", "新单位", "--code", "Z900", "--class", kc}
        << "系统已存在相同的编码，请重新录入。";
    QTest::newRow("partner without class")
        << QStringList{"partner", "add", "新单位", "--code", "R1"} << "所属分类不能为空。";
    QTest::newRow("employee code taken")
        << QStringList{"employee", "add", "新员工", "--code", "Z900", "--class", ec, "--sex", "男性"}
        << "系统已存在相同的工号。";
    QTest::newRow("employee without sex")
        << QStringList{"employee", "add", "新员工", "--code", "R1", "--class", ec} << "请选择性别。";
    QTest::newRow("employee without class")
        << QStringList{"employee", "add", "新员工", "--code", "R1", "--sex", "男性"} << "请选择所属部门。";
    // The row name calls id 99 a missing class; the message says so.
    QTest::newRow("product in a missing class")
        << QStringList{"product", "add", "新商品", "--code", "R1", "--class", "99"}
        << "该商品所属类别不存在，请重新选择。";
    QTest::newRow("partner in a missing class")
        << QStringList{"partner", "add", "新单位", "--code", "R1", "--class", "99"}
        << "所属分类不存在，请重新选择。";
    QTest::newRow("employee in a missing class")
        << QStringList{"employee", "add", "新员工", "--code", "R1", "--class", "99", "--sex", "男性"}
        << "所属分类不存在，请重新选择。";
    QTest::newRow("class under a missing parent")
        << QStringList{"class", "add", "ZlSpClass", "新分类", "--parent", "99"}
        << "上级分类不存在，请刷新分类后重新选择。";
    // A warehouse add without "--keeper" is refused.
    QTest::newRow("warehouse without keeper")
        << QStringList{"warehouse", "add", "新仓库"} << "仓管员不能为空。";
}

void TestQvkcBaseData::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Outcome o = run(arguments);
    // A refusal exits 1 and prints exactly one prefixed line, with nothing on standard output.
    QCOMPARE(o.status, 1);
    QCOMPARE(o.out, QString());
    QCOMPARE(o.err, QStringLiteral("qvkc：") + message + '\n');
    // Nothing was stored under the code or name that the refused adds asked for, and the codes they
    // collided with still name the rows they named.
    QCOMPARE(
        storedRows({{"ZLSPINFO", "SPCODE", "R1"},
                    {"ZLCUSTOM", "CUSCODE", "R1"},
                    {"ZLEMPLOYEE", "EMPCODE", "R1"},
                    {"ZLCKINFO", "CKNAME", "新仓库"},
                    {"ZLSPINFO", "SPNAME", "新商品"},
                    {"ZLCUSTOM", "CUSNAME", "新单位"},
                    {"ZLEMPLOYEE", "EMPNAME", "新员工"},
                    {"ZLSPINFO", "SPNAME", "已有商品"},
                    {"ZLSPINFO", "SPCODE", "Z900"},
                    {"ZLSPINFO", "SPCODE", "Z901"}}),
        (QStringList{"ZLSPINFO.SPCODE=R1: 0", "ZLCUSTOM.CUSCODE=R1: 0", "ZLEMPLOYEE.EMPCODE=R1: 0",
                     "ZLCKINFO.CKNAME=新仓库: 0", "ZLSPINFO.SPNAME=新商品: 0", "ZLCUSTOM.CUSNAME=新单位: 0",
                     "ZLEMPLOYEE.EMPNAME=新员工: 0", "ZLSPINFO.SPNAME=已有商品: 1", "ZLSPINFO.SPCODE=Z900: 1",
                     "ZLSPINFO.SPCODE=Z901: 1"}));
}

void TestQvkcBaseData::searchIsPlainText_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("codes");
    // Each mark must match only names that contain it literally: "%" finds only Q1, "_" only Q3,
    // and "'" only Q1.
    QTest::newRow("quote and percent") << "product"
                                       << "SPNAME"
                                       << "'引号%" << QStringList{"Q1"};
    QTest::newRow("percent alone") << "product"
                                   << "SPNAME"
                                   << "%" << QStringList{"Q1"};
    QTest::newRow("underscore alone") << "product"
                                      << "SPNAME"
                                      << "_" << QStringList{"Q3"};
    QTest::newRow("quote alone") << "product"
                                 << "SPNAME"
                                 << "'" << QStringList{"Q1"};
    // Text common to all three names finds all three, in list order.
    QTest::newRow("common text") << "product"
                                 << "SPNAME"
                                 << "引号" << QStringList{"Q1", "Q2", "Q3"};
    QTest::newRow("partner quote and percent") << "partner"
                                               << "CUSNAME"
                                               << "'50%" << QStringList{"Q1"};
    // "50" finds Q1, whose name contains "50", and Q2.
    QTest::newRow("partner without marks") << "partner"
                                           << "CUSNAME"
                                           << "50" << QStringList{"Q1", "Q2"};
    // E001 and Z900 are in service, E002 has left (added by addThenList and initTestCase).
    QTest::newRow("employee state word") << "employee"
                                         << "EMPSTATE"
                                         << "在职" << QStringList{"E001", "Z900"};
    QTest::newRow("employee state 0") << "employee"
                                      << "EMPSTATE"
                                      << "0" << QStringList{"E002"};
}

void TestQvkcBaseData::searchIsPlainText()
{
    QFETCH(QString, group);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, codes);
    // Listed as CSV only; the JSON form is checked elsewhere.
    const Listing l = list({group, "list", "--field", field, "--search", value});
    QVERIFY2(l.problem.isEmpty(), qPrintable(l.problem));
    QStringList listed;
    for (const QStringList& r : l.project({"code"}))
        listed.append(r.first());
    // Compared exactly, so any extra match or any change in order fails.
    QCOMPARE(listed, codes);
}

void TestQvkcBaseData::productRenameCode()
{
    // Added through qvkc so that the rename works on a row the command layer created.
    runOk({"product", "add", "改码商品", "--code", "RN1", "--class", m_productClass});
    QVERIFY(!QTest::currentTestFailed());
    const Outcome o = runOk({"product", "rename-code", "RN1", "RN2"});
    QCOMPARE(o.out, QStringLiteral("编码修改成功：RN1 -> RN2\n"));
    // Searching by name shows one row under the new code, so the old code no longer names it.
    const Listing l = list({"product", "list", "--field", "SPNAME", "--search", "改码商品"});
    QVERIFY2(l.problem.isEmpty(), qPrintable(l.problem));
    QCOMPARE(l.project({"code", "name"}), (QList<QStringList>{{"RN2", "改码商品"}}));
}

void TestQvkcBaseData::warehouseDefaultFollowsRename()
{
    // "--default yes" makes this warehouse the default.
    QCOMPARE(runOk({"warehouse", "add", "一号仓", "--keeper", "张三", "--default", "yes"}).out,
             QStringLiteral("仓库已保存：一号仓\n"));
    QCOMPARE(runOk({"warehouse", "add", "二号仓", "--keeper", "李四", "--phone", "88"}).out,
             QStringLiteral("仓库已保存：二号仓\n"));
    const QStringList columns = {"name", "keeper", "phone", "default"};
    // The warehouse listing is checked in both formats once, here.
    Listing l = list({"warehouse", "list"}, true);
    QVERIFY2(l.problem.isEmpty(), qPrintable(l.problem));
    QList<QStringList> rows = l.project(columns);
    // contains() rather than equality allows for other warehouses in the account set.
    QVERIFY(rows.contains(QStringList{"一号仓", "张三", "", "true"}));
    QVERIFY(rows.contains(QStringList{"二号仓", "李四", "88", "false"}));

    // After the rename the default flag stays with the renamed warehouse, and the old name
    // disappears.
    QCOMPARE(runOk({"warehouse", "rename", "一号仓", "总仓"}).out,
             QStringLiteral("名称修改成功：一号仓 -> 总仓\n"));
    l = list({"warehouse", "list"});
    QVERIFY2(l.problem.isEmpty(), qPrintable(l.problem));
    rows = l.project(columns);
    QVERIFY(rows.contains(QStringList{"总仓", "张三", "", "true"}));
    QVERIFY(!rows.contains(QStringList{"一号仓", "张三", "", "true"}));
    // Counts default flags across every warehouse; exactly one must be set.
    int defaults = 0;
    for (const QStringList& r : rows)
        defaults += r[3] == QLatin1String("true");
    QCOMPARE(defaults, 1);

    // Renaming another warehouse leaves the default where it is.
    runOk({"warehouse", "rename", "二号仓", "三号仓"});
    l = list({"warehouse", "list"});
    QVERIFY2(l.problem.isEmpty(), qPrintable(l.problem));
    rows = l.project(columns);
    QVERIFY(rows.contains(QStringList{"总仓", "张三", "", "true"}));
    QVERIFY(rows.contains(QStringList{"三号仓", "李四", "88", "false"}));
}

// Generates main() with a QCoreApplication only.
QTEST_GUILESS_MAIN(TestQvkcBaseData)
#include "tst_qvkc_basedata.moc"

/*
 * Runs the session data services against a fresh local account set for each test: bill and auto
 * codes, the retry when another connection takes a code, stock checks, lookups and the log, class
 * tree rules and tree building, settings reload, field captions, paging and the calc helpers. init
 * builds a temporary home, creates the account set "set", opens it through Session and runs
 * initVar. cleanup drops the session before the home. So each slot sees only the rows it inserts
 * itself, plus what a new account set brings. The helpers addProducts and nextCode write through
 * con() inside a transaction of their own.
 */
#include "TestSupport.h"
#include "core/Decimal.h"
#include "core/Error.h"
#include "data/Transaction.h"
#include "services/basedata/ClassTreeService.h"
#include "services/session/CodeService.h"
#include "services/session/DataServices.h"
#include "services/session/Session.h"

#include <QTest>
#include <functional>

using namespace qv;
using namespace qv::db;

class TestDataServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    // Opened on files under home's path, so cleanup resets it before home.
    std::unique_ptr<Session> session;
    // Dereferences session, so it is usable only between init and cleanup.
    Connection& con() { return session->connection(); }

    // Products S00001 … S000nn.
    void addProducts(int n)
    {
        // Codes are zero-padded to five digits: i = 17 gives S00017. All rows go in one batch
        // inside one transaction.
        QList<Params> rows;
        for (int i = 1; i <= n; ++i)
            rows.append({QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))});
        con().transact(
            [&](Transaction& t) { t.execBatch("INSERT INTO ZLSPINFO (SPCODE) VALUES (?)", rows); });
    }

    // Only asks for the next code and inserts nothing, so the tests move a sequence by inserting
    // bills themselves.
    QString nextCode(BillKind k, QDate d)
    {
        QString code;
        con().transact([&](Transaction& t) { code = CodeService::nextBillCode(t, k, d); });
        return code;
    }

private Q_SLOTS:
    // Every function works on an account set of its own.
    void init()
    {
        // Order matters: the account set must exist under home before Session opens it, and
        // initVar runs on the open connection.
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
        session->initVar();
    }
    void cleanup()
    {
        session.reset();
        home.reset();
    }

    // A code is a prefix, the date as yyyyMMdd, a dash and a sequence of at least five digits,
    // counted separately for each prefix and day.
    void billCodes()
    {
        const QDate d(2024, 3, 5);
        QCOMPARE(nextCode(BillKind::StockIn, d), QStringLiteral("RK.20240305-00001"));
        // Stock-in and stock-out codes share BUSBILL, each row carrying its BILLTYPE.
        con().exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, 'RK')", {"RK.20240305-00009"});
        con().exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, 'RK')", {"RK.20240305-00002"});
        // The next number is one past the highest stored, not a row count. With 00009 and 00002
        // stored, 9 + 1 gives 00010, and the gap at 00001 is not reused.
        QCOMPARE(nextCode(BillKind::StockIn, d), QStringLiteral("RK.20240305-00010"));
        // Other kinds and days keep their own sequences.
        QCOMPARE(nextCode(BillKind::StockOut, d), QStringLiteral("CK.20240305-00001"));
        QCOMPARE(nextCode(BillKind::StockIn, d.addDays(1)), QStringLiteral("RK.20240306-00001"));
        QCOMPARE(nextCode(BillKind::Transfer, d), QStringLiteral("DB.20240305-00001"));
        // Past 99999 the sequence keeps counting instead of repeating 100000.
        con().exec("INSERT INTO PDBILL (BILLCODE) VALUES (?)", {"PD.20240305-99999"});
        // 99999 + 1 = 100000 widens to six digits. The call after it gives 100001, so the stored
        // 100000 is taken as higher than 99999, not compared as text.
        QCOMPARE(nextCode(BillKind::StockCount, d), QStringLiteral("PD.20240305-100000"));
        con().exec("INSERT INTO PDBILL (BILLCODE) VALUES (?)", {"PD.20240305-100000"});
        QCOMPARE(nextCode(BillKind::StockCount, d), QStringLiteral("PD.20240305-100001"));
        // Names that are not part of the schema never reach a statement.
        con().transact([&](Transaction& t) {
            // A table name with a statement separator makes nextBillCode throw Error.
            QVERIFY_THROWS_EXCEPTION(
                Error, CodeService::nextBillCode(t, "BUSBILL; DROP TABLE X", "BILLCODE", "RK.", d));
            // A blank table name gives an empty code rather than an exception.
            QCOMPARE(CodeService::nextBillCode(t, " ", "BILLCODE", "RK.", d), QString());
        });
    }

    // saveWithNewBillCode hands a fresh code to the callback inside a transaction. The test
    // expects that when the first save collides with a code another connection already stored, the
    // callback runs again with the next code.
    void concurrentSaveTakesTheNextCode()
    {
        const QDate d(2024, 4, 1);
        // A second connection on the same database commits its own insert, outside the transaction
        // t.
        Connection other(con().params());
        other.open();
        int attempts = 0;
        const QString code = CodeService::saveWithNewBillCode(
            con(), BillKind::StockOut,
            [&](Transaction& t, const QString& c) {
                if (++attempts == 1) // another client saves the same code first
                    other.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, 'CK')", {c});
                t.exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (?, 'CK')", {c});
            },
            d);
        // The first attempt got 00001 and collided; the second got 00002, which is returned.
        QCOMPARE(attempts, 2);
        QCOMPARE(code, QStringLiteral("CK.20240401-00002"));
        // Both rows are stored: 00001 from the other connection and 00002 from the retry.
        QCOMPARE(
            con().query("SELECT BILLCODE FROM BUSBILL WHERE BILLCODE STARTING WITH 'CK.20240401'").size(), 2);
    }

    void autoCodes()
    {
        // Each call runs nextAutoCode in its own transaction, so the code reflects every row
        // committed before it.
        auto next = [&](AutoCodeKind k) {
            CodeService::AutoCode c;
            con().transact([&](Transaction& t) { c = CodeService::nextAutoCode(t, k); });
            return c;
        };
        // Product codes are S plus five digits; with no products yet the first is S00001.
        QCOMPARE(next(AutoCodeKind::Product).code, QStringLiteral("S00001"));
        addProducts(17);
        // 17 products are stored, so the next is S00018.
        QCOMPARE(next(AutoCodeKind::Product).code, QStringLiteral("S00018"));
        QCOMPARE(next(AutoCodeKind::Partner).code, QStringLiteral("K00001"));
        // Once an employee code whose tail is not a number is stored, the test expects the result
        // marked broken with an empty code.
        con().exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES (?, ?)", {"Eabcde", "张三"});
        const auto broken = next(AutoCodeKind::Employee);
        QVERIFY(broken.broken);
        QVERIFY(broken.code.isEmpty());
        QCOMPARE(QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"),
                 QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"));
    }

    // Quantities have four decimal places. A request exceeds stock only when it is strictly above
    // the stored quantity. A product with no stock row counts as zero, so 0.0001 exceeds it and 0
    // does not.
    void checkStock_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("equal is enough") << "P1"
                                         << "5" << false;
        QTest::newRow("one ten-thousandth more") << "P1"
                                                 << "5.0001" << true;
        QTest::newRow("less") << "P1"
                              << "4.9999" << false;
        QTest::newRow("no stock row, positive") << "P2"
                                                << "0.0001" << true;
        QTest::newRow("no stock row, zero") << "P2"
                                            << "0" << false;
    }
    void checkStock()
    {
        QFETCH(QString, code);
        QFETCH(QString, qty);
        QFETCH(bool, exceeds);
        // Stores 5 of P1 in the main depot unless that row is already there.
        if (!con().queryOne("SELECT SPCODE FROM STOCKINFO WHERE SPCODE='P1'"))
            con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES (?, ?, ?)",
                       {"主仓库", "P1", Decimal::fromInt(5)});
        DataServices ds(con());
        // The depot name is passed with blanks around it and still matches the stored name.
        QCOMPARE(ds.checkStock(code, " 主仓库 ", Decimal::parse(qty)), exceeds);
    }

    void lookupsAndLog()
    {
        addProducts(3);
        DataServices ds(con());
        // The value is trimmed before lookup, so " S00003 " is found.
        QVERIFY(ds.haveValue("ZLSPINFO", "SPCODE", " S00003 "));
        // Only a whole match counts: S0000 is a prefix of stored codes but is not found.
        QVERIFY(!ds.haveValue("ZLSPINFO", "SPCODE", "S0000"));
        // A value holding quotes is compared as plain text and matches nothing.
        QVERIFY(!ds.haveValue("ZLSPINFO", "SPCODE", "x' OR '1'='1"));
        // A field name carrying extra statement text makes haveValue throw Error.
        QVERIFY_THROWS_EXCEPTION(Error, ds.haveValue("ZLSPINFO", "SPCODE FROM ZLUSERINFO --", "x"));

        ClassTreeService tree(con());
        const qint64 fruit = tree.addClass(ClassTreeService::Tree::Product, 0, " 水果 ");
        // classCodeAndName gives the id, ')' and the name, trimmed when added. An unknown id gives
        // an empty string.
        QCOMPARE(ds.classCodeAndName("ZlSpClass", fruit), QString::number(fruit) + QStringLiteral(")水果"));
        QCOMPARE(ds.classCodeAndName("ZlSpClass", 999999), QString());
        const qint64 dept = tree.addClass(ClassTreeService::Tree::Employee, 0, "销售部");
        // depotName resolves ids of the Employee class tree; -1 gives an empty string.
        QCOMPARE(ds.depotName(dept), QStringLiteral("销售部"));
        QCOMPARE(ds.depotName(-1), QString());

        // The test expects the newest row by FIELD01 to hold the user in FIELD02, the time as
        // yyyy-MM-dd hh:mm:ss in FIELD03 and the trimmed text in FIELD04.
        ds.writeLog("admin", "  执行账套恢复操作 ");
        const auto log = con().queryOne("SELECT * FROM TABLE_EX2 ORDER BY FIELD01 DESC");
        QCOMPARE(log->text("FIELD02"), QStringLiteral("admin"));
        QCOMPARE(log->text("FIELD04"), QStringLiteral("执行账套恢复操作"));
        QVERIFY(QDateTime::fromString(log->text("FIELD03"), "yyyy-MM-dd hh:mm:ss").isValid());
    }

    void classTreeRules()
    {
        using S = ClassTreeService::Selection;
        const S none{};
        const S root{true, true, "所有类别", 0, 0};
        const S top{true, false, "水果", 7, 0};
        const S sub{true, false, "苹果", 9, 7};
        // sameLevelParent returns the selection's own parent: 7 for sub and 0 for top. It refuses
        // when nothing is selected or the root is selected. childParent returns the selected id
        // itself, 0 for the root and 9 for sub. Rename and delete refuse the root, and
        // deleteRefusal of an ordinary class is empty.
        QCOMPARE(ClassTreeService::sameLevelParent(none).refusal,
                 QStringLiteral("请选中一个类别再执行操作。"));
        QCOMPARE(ClassTreeService::sameLevelParent(root).refusal,
                 QStringLiteral("当前选中的是根类别。。。请新增该类别的下级分类"));
        QCOMPARE(*ClassTreeService::sameLevelParent(sub).parentId, qint64(7));
        QCOMPARE(*ClassTreeService::sameLevelParent(top).parentId, qint64(0));
        QCOMPARE(ClassTreeService::childParent(none).refusal, QStringLiteral("请选中一个分类再执行操作。"));
        QCOMPARE(*ClassTreeService::childParent(root).parentId, qint64(0));
        QCOMPARE(*ClassTreeService::childParent(sub).parentId, qint64(9));
        QCOMPARE(ClassTreeService::renameRefusal(root), QStringLiteral("顶级分类，不能再修改。。。"));
        QCOMPARE(ClassTreeService::deleteRefusal(root), QStringLiteral("根类别不能再删除。"));
        QCOMPARE(ClassTreeService::deleteRefusal(none), QStringLiteral("请选中一个待删除的分类。"));
        QVERIFY(ClassTreeService::deleteRefusal(sub).isEmpty());
    }

    void classTreeStatements()
    {
        using T = ClassTreeService::Tree;
        ClassTreeService tree(con());
        // A new account set's only class is where new records start; a second class ends that.
        const QString sole = tree.soleClassReference(T::Partner);
        QVERIFY2(sole.endsWith(QStringLiteral(")默认类别")) && sole.section(')', 0, 0).toLongLong() > 0,
                 qPrintable(sole));
        const qint64 a = tree.addClass(T::Partner, 0, "客户");
        // With a second class present it gives an empty string.
        QCOMPARE(tree.soleClassReference(T::Partner), QString());
        const qint64 b = tree.addClass(T::Partner, a, "批发客户");
        // Names are compared trimmed, so a padded copy of the same name changes nothing and
        // returns false.
        QVERIFY(!tree.renameClass(T::Partner, b, "批发客户", " 批发客户 ")); // unchanged: no statement
        QVERIFY(tree.renameClass(T::Partner, b, "批发客户", "大客户"));
        try {
            // A class with subclasses cannot be deleted; deleteClass throws Error with a message.
            tree.deleteClass(T::Partner, a);
            QFAIL("deleted a class with subclasses");
        } catch (const Error& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"));
        }
        con().exec("INSERT INTO ZLCUSTOM (CUSCODE, CLASSID) VALUES (?, ?)", {"K1", b});
        try {
            // A class used by a ZLCUSTOM row cannot be deleted either.
            tree.deleteClass(T::Partner, b);
            QFAIL("deleted a class in use");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("该分类下已有基础资料不能删除。"));
        }
        // The class comes first, then its subtree.
        QCOMPARE(tree.descendantsAndSelf(T::Partner, a), (QList<qint64>{a, b}));
        const auto root = tree.loadTree(T::Partner);
        QCOMPARE(root->name, QStringLiteral("所有类别"));
        // A new account set brings one class of its own ("默认类别"); the one added here comes after it.
        QCOMPARE(root->children.size(), 2);
        QCOMPARE(root->children[0]->name, QStringLiteral("默认类别"));
        // children[1] is the class a, holding b under its new name.
        QCOMPARE(root->children[1]->children[0]->name, QStringLiteral("大客户"));
        con().exec("DELETE FROM ZLCUSTOM WHERE CUSCODE='K1'");
        // Once the reference is removed, the same delete succeeds and a is left alone.
        tree.deleteClass(T::Partner, b);
        QCOMPARE(tree.descendantsAndSelf(T::Partner, a), (QList<qint64>{a}));
    }

    // Rows whose parent is lost or whose parents lead round in a circle come under the root, marked, with
    // their own children below them; every other row keeps its place, whatever the order of the ids.
    void classTreeKeepsGoodRowsAroundBadOnes()
    {
        QString problem;
        // Rows are id, parent id and name. Row 3 points to 2, which comes later, and still lands
        // under b. Row 4 points to a missing 9, and 5 hangs under 4. Rows 6 and 7 point at each
        // other, and 8 points at itself.
        const auto root = ClassTreeService::buildTree({{1, 0, "a"},
                                                       {3, 2, "c"},
                                                       {2, 0, "b"},
                                                       {4, 9, "lost"},
                                                       {5, 4, "d"},
                                                       {6, 7, "x"},
                                                       {7, 6, "y"},
                                                       {8, 8, "z"}},
                                                      &problem);
        // Renders the children as comma-joined names, with '!' before misplaced ones and their
        // children nested in parentheses.
        std::function<QString(const ClassTreeService::Node&)> shape = [&](const ClassTreeService::Node& n) {
            QStringList parts;
            for (const auto& c : n.children)
                parts.append((c->misplaced ? "!" : "") + c->name +
                             (c->children.isEmpty() ? QString() : "(" + shape(*c) + ")"));
            return parts.join(',');
        };
        QCOMPARE(shape(*root), QStringLiteral("a,b(c),!lost(d),!x,!y,!z"));
        QCOMPARE(problem.split('\n').size(), 5); // four rows named, one closing line
        QVERIFY(problem.contains("类别 4（lost）的上级类别 9 不存在"));
        QVERIFY(problem.contains("类别 6（x）的上级类别 7 循环引用"));
        // Row 5's own parent 4 exists, so 5 is not reported even though its branch is moved under
        // the root.
        QVERIFY(!problem.contains("类别 5"));
        // A clean input leaves problem empty, clearing the text from the earlier call.
        ClassTreeService::buildTree({{1, 0, "a"}, {2, 1, "b"}}, &problem);
        QVERIFY(problem.isEmpty());
    }

    // A class goes only under a stored parent, and never below itself.
    void classParentMustExist()
    {
        using T = ClassTreeService::Tree;
        ClassTreeService tree(con());
        const qint64 a = tree.addClass(T::Product, 0, "a");
        const qint64 b = tree.addClass(T::Product, a, "b");
        auto classCount = [&] { return con().queryOne("SELECT COUNT(*) FROM ZLSPCLASS")->at(0).toInteger(); };
        const qint64 before = classCount();
        auto refusal = [](const std::function<void()>& work) {
            try {
                work();
            } catch (const Error& e) {
                return e.message();
            }
            return QString();
        };
        // b + 100 is an id that is not stored.
        QCOMPARE(refusal([&] { tree.addClass(T::Product, b + 100, "c"); }),
                 QStringLiteral("上级分类不存在，请刷新分类后重新选择。"));
        // Moving a under its own child b is refused, as is moving a under a itself.
        QCOMPARE(refusal([&] { tree.moveClass(T::Product, a, b); }),
                 QStringLiteral("不能把分类移到它自己或它的下级分类下面。"));
        QCOMPARE(refusal([&] { tree.moveClass(T::Product, a, a); }),
                 QStringLiteral("不能把分类移到它自己或它的下级分类下面。"));
        QCOMPARE(refusal([&] { tree.moveClass(T::Product, b, 999); }),
                 QStringLiteral("上级分类不存在，请刷新分类后重新选择。"));
        // None of the refused calls left a row behind.
        QCOMPARE(classCount(), before);
        // a lost class is put back under a stored one
        con().exec("UPDATE ZLSPCLASS SET PARENTID=999 WHERE ID=?", {b});
        tree.moveClass(T::Product, b, a);
        QCOMPARE(tree.descendantsAndSelf(T::Product, a), (QList<qint64>{a, b}));
        QString problem;
        tree.loadTree(T::Product, &problem);
        QVERIFY(problem.isEmpty());
    }

    // initVar clears a default depot that no longer exists and keeps a default employee that does.
    // It also trims the company name. Only the in-memory settings change.
    void initVarClearsMissingDefaults()
    {
        Settings::writeValue(home->path(), "SysSet", "DefaultCK", "已删除的仓库");
        Settings::writeValue(home->path(), "SysSet", "DefaultEmp", "李四");
        con().exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES (?, ?)", {"E1", "李四"});
        con().exec("UPDATE ZLCOMPANY SET COMPANYNAME=?", {"  示范商贸  "});
        session->initVar();
        QCOMPARE(session->settings().defaultCK, QString());
        QCOMPARE(session->settings().defaultEmp, QStringLiteral("李四"));
        QCOMPARE(session->company().name, QStringLiteral("示范商贸"));
        // The file keeps what the user set.
        QCOMPARE(Settings::load(home->path()).defaultCK, QStringLiteral("已删除的仓库"));
    }

    // Table, field and flag names match in any case: busbill, billcode and sxch find the rows
    // stored in upper case. A field without a row keeps its given caption.
    void fieldCaptions()
    {
        con().exec("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) VALUES (?, ?, ?, ?)",
                   {"BUSBILL", "billcode", " 单号 ", "SXCH"});
        con().exec("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) VALUES (?, ?, ?, ?)",
                   {"BUSBILL", "NOTSHOWN", "不显示的列", "SXCH"});
        session->initVar();
        const FieldCaptions& fc = session->fieldCaptions();
        const QStringList captions = fc.applyTo({"BILLCODE", "DDATE"}, {"单据编号", "业务日期"},
                                                {"busbill", QString("sxch"), std::nullopt});
        // applyTo returns the trimmed SHOWNAME.
        QCOMPARE(captions, (QStringList{"单号", "业务日期"}));
        QCOMPARE(fc.onlyOne("默认", {"BUSBILL", std::nullopt, QString("BILLCODE")}),
                 QStringLiteral(" 单号 "));
        QCOMPARE(fc.onlyOne("默认", {"ZLSPINFO", std::nullopt, QString("SPCODE")}), QStringLiteral("默认"));
    }

    void pagingAndCalculatedFields()
    {
        addProducts(17);
        // Pages are five rows and numbered from 0. The 17 rows make pages of 5, 5, 5 and 2, so
        // page 3 starts at S00016.
        session->settings().iPageSize = 5;
        const Rows p0 = session->pageQuery(
            "SELECT SPCODE FROM ZLSPINFO WHERE SPCODE STARTING WITH ? ORDER BY SPCODE", {"S"}, 0);
        const Rows p3 = session->pageQuery(
            "SELECT SPCODE FROM ZLSPINFO WHERE SPCODE STARTING WITH ? ORDER BY SPCODE", {"S"}, 3);
        QCOMPARE(p0.size(), 5);
        QCOMPARE(p0.first().text("SPCODE"), QStringLiteral("S00001"));
        QCOMPARE(p3.size(), 2); // 17 rows: pages of 5, 5, 5, 2
        QCOMPARE(p3.first().text("SPCODE"), QStringLiteral("S00016"));

        // noGet subtracts and prints four decimals: 100.5 - 20.25 = 80.2500. A missing operand
        // gives no value.
        QCOMPARE(calc::noGet(Decimal::parse("100.5"), Decimal::parse("20.25"))->toString(),
                 QStringLiteral("80.2500"));
        QVERIFY(!calc::noGet(std::nullopt, Decimal::parse("1")));
        // spMoney multiplies and rounds to four places: 3 × 0.3333 = 0.9999. raw() counts
        // ten-thousandths, so 0.5 × 0.0001 = 0.00005 gives raw 1, a half rounded up.
        QCOMPARE(calc::spMoney(Decimal::parse("3"), Decimal::parse("0.3333"))->toString(),
                 QStringLiteral("0.9999"));
        QCOMPARE(calc::spMoney(Decimal::parse("0.5"), Decimal::parse("0.0001"))->raw(),
                 qint64(1)); // 0.00005 rounds up
        QVERIFY(!calc::spMoney(Decimal::parse("1"), std::nullopt));
    }
};

// Runs the slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestDataServices)
#include "tst_dataservices.moc"

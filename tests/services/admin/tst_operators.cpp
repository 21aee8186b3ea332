/*
 * Exercises OperatorStore, LoginService and ModuleRights on a session holding admin plus operators
 * E01 and E02, each added through admin's store with password pw1. Refusals are read through
 * messageOf as the thrown Error's message. After refusals the tests query ZLUSERINFO and
 * ZLUSERMODULE to show that nothing was written. Rights are stored per catalogue entry as CANPOP,
 * and keyOf finds an entry's MAINKEY from ModuleCatalogue, so no key is written into the tests.
 * The rules covered are admin-only changes to other rows, unique names, hashed passwords and
 * answers, and rights that operators may narrow but never widen on their own row.
 */
#include "SessionFixture.h"

#include "core/Error.h"
#include "data/ModuleCatalogue.h"
#include "services/admin/OperatorStore.h"
#include "services/reports/ReportCatalogue.h"
#include "services/session/LoginService.h"
#include "services/session/ModuleRights.h"
#include "services/session/PasswordHash.h"

#include <QTest>

using namespace qv;

namespace {

// Fills every field with values that the adds in init accept, with both password fields equal, so
// a test row changes only the field it tests.
OperatorEntry entry(const QString& code, const QString& name, const QString& password = QStringLiteral("pw1"))
{
    OperatorEntry e;
    e.code = code;
    e.name = name;
    e.password = password;
    e.passwordAgain = password;
    e.question = QStringLiteral("您的出生地是？");
    e.answer = QStringLiteral("杭州");
    e.state = QStringLiteral("使用");
    e.note = QStringLiteral("收银");
    return e;
}

// upKey limits the search to children of that parent, which is how the tests pick the btnDel below
// mmCKJH; a negative upKey matches any parent. The first match wins, and -1 means nothing matched.
int keyOf(const QString& enName, int upKey = -1)
{
    for (const db::ModuleEntry& m : db::ModuleCatalogue::entries())
        if (m.enName == enName && (upKey < 0 || m.upKey == upKey))
            return m.mainKey;
    return -1;
}

// Runs action and returns the message of an Error it throws, or an empty string when it throws
// none; exceptions of other types pass through.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestOperators : public QObject, qvtest::SessionFixture
{
    Q_OBJECT

    OperatorStore admin() { return OperatorStore(con(), QStringLiteral("admin")); }

private Q_SLOTS:
    void init()
    {
        openSession();
        // Together with the admin row, ZLUSERINFO then holds three rows; the refusal cases check
        // that count.
        admin().add(entry(QStringLiteral("E01"), QStringLiteral("李四")));
        admin().add(entry(QStringLiteral("E02"), QStringLiteral("王五")));
    }
    void cleanup() { closeSession(); }

    // A new operator gets one row per catalogue entry, all not allowed, and a hashed password that logs in.
    void newOperatorHasNoRights()
    {
        const QList<RightNode> rights = admin().rights(QStringLiteral("E01"));
        QCOMPARE(rights.size(), db::ModuleCatalogue::entries().size());
        for (const RightNode& r : rights)
            QCOMPARE(r.canPop, 0);
        const auto stored =
            con().queryOne("SELECT USERPASSWORD, USERDAAN FROM ZLUSERINFO WHERE USERCODE='E01'");
        // Neither the password nor the security answer is stored as it was entered.
        QVERIFY(PasswordHash::isHash(stored->text("USERPASSWORD")));
        QVERIFY(PasswordHash::isHash(stored->text("USERDAAN")));
        // Login checks the plain pw1 against the stored hash.
        QVERIFY(LoginService(con()).login(QStringLiteral("E01"), QStringLiteral("pw1")).ok);
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("acting");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule; acting is the operator whose store tries the add.
        QTest::newRow("not admin") << "E01"
                                   << "E09"
                                   << "赵六"
                                   << "x"
                                   << "您不是系统管理员，不能修改其它操作员信息。";
        // A code of one blank counts as empty.
        QTest::newRow("no code") << "admin"
                                 << " "
                                 << "赵六"
                                 << "x"
                                 << "操作员编码不能为空。";
        QTest::newRow("no name") << "admin"
                                 << "E09"
                                 << ""
                                 << "x"
                                 << "请选择操作员。";
        QTest::newRow("taken code") << "admin"
                                    << "E01"
                                    << "赵六"
                                    << "x"
                                    << "该操作员的编号已经存在，请选择其它职员作为操作员。";
        // The admin's built-in name cannot be given to a new operator.
        QTest::newRow("admin name") << "admin"
                                    << "E09"
                                    << "管理员"
                                    << "x"
                                    << "该名称为内置管理员账号，不能添加，请重新选择。";
        // A password of non-ASCII characters is refused.
        QTest::newRow("bad character") << "admin"
                                       << "E09"
                                       << "赵六"
                                       << "密码"
                                       << "非法的密码字符。";
    }
    void addRefusals()
    {
        QFETCH(QString, acting);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // messageOf gives an empty string when add went through, so a wrong pass shows up as a
        // message mismatch.
        QCOMPARE(messageOf([&] { OperatorStore(con(), acting).add(entry(code, name, password)); }), message);
        // Still admin, E01 and E02: no refused add left a row.
        QCOMPARE(con().queryOne("SELECT COUNT(*) AS N FROM ZLUSERINFO")->integer("N"), qint64(3));
    }

    void editAndDeleteRules()
    {
        // E01 acts on its own row, without admin rights.
        OperatorStore e01(con(), QStringLiteral("E01"));
        // Their own row: password and note change, an empty password keeps the old one; the name stays.
        OperatorEntry mine = entry(QStringLiteral("E01"), QStringLiteral("李四"), QStringLiteral("pw2"));
        mine.note = QStringLiteral("仓管");
        e01.edit(mine);
        QVERIFY(LoginService(con()).login(QStringLiteral("E01"), QStringLiteral("pw2")).ok);
        QCOMPARE(e01.find(QStringLiteral("E01"))->note, QStringLiteral("仓管"));
        // Blank password fields keep the stored hash, so the login below still takes pw2.
        mine.password = mine.passwordAgain = QString();
        e01.edit(mine);
        QVERIFY(LoginService(con()).login(QStringLiteral("E01"), QStringLiteral("pw2")).ok);
        // Editing another operator's row, deleting it and resetting its password are each
        // admin-only, each with its own message.
        QCOMPARE(messageOf([&] { e01.edit(entry(QStringLiteral("E02"), QStringLiteral("x"))); }),
                 QStringLiteral("您不是系统管理员，不能修改其它操作员信息。"));
        QCOMPARE(messageOf([&] { e01.remove(QStringLiteral("E02")); }),
                 QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"));
        QCOMPARE(messageOf([&] { e01.setPassword(QStringLiteral("E02"), QStringLiteral("new")); }),
                 QStringLiteral("只有系统管理员可以重设操作员的密码。"));
        // Admin cannot stop its own built-in account. The delete below shows that codes are
        // matched without regard to case, since "Admin" names the admin row.
        OperatorEntry stop = entry(QStringLiteral("admin"), QStringLiteral("系统管理员"), QString());
        stop.state = QStringLiteral("停用");
        QCOMPARE(messageOf([&] { admin().edit(stop); }), QStringLiteral("系统内置帐号，不能停用。"));
        QCOMPARE(messageOf([&] { admin().remove(QStringLiteral("Admin")); }),
                 QStringLiteral("系统内置的管理员帐号不能删除。"));

        // Admin may set another operator's password without the old one.
        admin().setPassword(QStringLiteral("E02"), QStringLiteral("reset.1"));
        QVERIFY(LoginService(con()).login(QStringLiteral("E02"), QStringLiteral("reset.1")).ok);
        admin().remove(QStringLiteral("E02"));
        QVERIFY(!con().queryOne("SELECT * FROM ZLUSERINFO WHERE USERCODE='E02'"));
        // Deleting an operator removes their rights rows as well.
        QVERIFY(!con().queryOne("SELECT * FROM ZLUSERMODULE WHERE USERCODE='E02'"));
    }

    // A name is one operator's, without regard to case, when adding and when renaming.
    void namesAreUnique_data()
    {
        QTest::addColumn<QString>("code"); // E09 is added, any other is renamed by admin
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("takenBy"); // empty: the name is free
        QTest::newRow("add: same name") << "E09"
                                        << "李四"
                                        << "E01";
        QTest::newRow("add: admin in capitals") << "E09"
                                                << "ADMIN"
                                                << "admin";
        QTest::newRow("add: blanks around") << "E09"
                                            << " 王五 "
                                            << "E02";
        QTest::newRow("add: a new name") << "E09"
                                         << "赵六"
                                         << "";
        QTest::newRow("rename: to another's name") << "E02"
                                                   << "李四"
                                                   << "E01";
        QTest::newRow("rename: to Admin") << "E02"
                                          << "Admin"
                                          << "admin";
        // Admin renaming itself to "ADMIN" is no clash, because a name held only by the row being
        // edited counts as free.
        QTest::newRow("rename: own name in capitals") << "admin"
                                                      << "ADMIN"
                                                      << "";
        QTest::newRow("rename: a new name") << "E02"
                                            << "Wang"
                                            << "";
    }
    void namesAreUnique()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, takenBy);
        const QString message = messageOf([&] {
            // Adds use a full entry; renames pass an empty password so that the stored one is
            // kept.
            if (code == QLatin1String("E09"))
                admin().add(entry(code, name));
            else
                admin().edit(entry(code, name, QString()));
        });
        if (takenBy.isEmpty()) {
            QCOMPARE(message, QString());
            // The stored name is trimmed, so " 王五 " would be stored as "王五".
            QCOMPARE(admin().find(code)->name, name.trimmed());
            return;
        }
        // The message quotes the trimmed name and the code holding it, for example "李四" and E01.
        QCOMPARE(message, QStringLiteral("操作员名称“%1”已被操作员 %2 使用，请换一个名称（不区分大小写）。")
                              .arg(name.trimmed(), takenBy));
        // After a clash nothing has changed: three rows, E02 still named 王五 and admin still named
        // admin.
        QCOMPARE(con().queryOne("SELECT COUNT(*) AS N FROM ZLUSERINFO")->integer("N"), qint64(3));
        QCOMPARE(admin().find(QStringLiteral("E02"))->name, QStringLiteral("王五"));
        QCOMPARE(admin().find(QStringLiteral("admin"))->name, QStringLiteral("admin"));
    }

    // An operator without rights tries to become admin: rename the own row to "admin" (or "Admin"), then
    // change "their" password. Both fail and admin's password stays what it was.
    void operatorCannotTakeOverAdmin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("admin") << "admin";
        QTest::newRow("Admin") << "Admin";
        // Even a name nobody holds is refused, because an operator without admin rights cannot
        // rename their own row at all.
        QTest::newRow("another new name") << "李四四";
    }
    void operatorCannotTakeOverAdmin()
    {
        QFETCH(QString, name);
        // Gives admin a known password and keeps its stored hash to compare after the attempts.
        admin().setPassword(QStringLiteral("admin"), QStringLiteral("boss.1"));
        const QString adminHash = con()
                                      .queryOne("SELECT USERPASSWORD FROM ZLUSERINFO WHERE USERCODE='admin'")
                                      ->text("USERPASSWORD");
        OperatorStore self(con(), QStringLiteral("E01"));
        QCOMPARE(messageOf([&] { self.edit(entry(QStringLiteral("E01"), name, QString())); }),
                 QStringLiteral("您不是系统管理员，不能修改操作员名称。"));
        QCOMPARE(self.find(QStringLiteral("E01"))->name, QStringLiteral("李四"));

        LoginService login(con());
        // Nor does the own password change admin's: the old password is checked for the code it changes.
        QCOMPARE(messageOf([&] {
                     // E01 passes admin's code together with E01's own old password pw1; the check
                     // runs against admin's hash and fails.
                     login.changePassword(QStringLiteral("admin"), QStringLiteral("pw1"),
                                          QStringLiteral("mine"), QStringLiteral("mine"));
                 }),
                 QStringLiteral("旧密码不正确。"));
        // E01 changes its own password to "mine".
        login.changePassword(QStringLiteral("E01"), QStringLiteral("pw1"), QStringLiteral("mine"),
                             QStringLiteral("mine"));
        QCOMPARE(con()
                     .queryOne("SELECT USERPASSWORD FROM ZLUSERINFO WHERE USERCODE='admin'")
                     ->text("USERPASSWORD"),
                 adminHash);
        // No login under the tried name works with "mine"; for "admin" and "Admin" that is the
        // admin account, which still takes only boss.1.
        QVERIFY(!login.loginByName(name, QStringLiteral("mine")).ok);
        QVERIFY(login.login(QStringLiteral("admin"), QStringLiteral("boss.1")).ok);
        QVERIFY(login.login(QStringLiteral("E01"), QStringLiteral("mine")).ok);
    }

    // Admin grants; the operator's rights then switch the menu and the buttons as stored.
    void grantedRightsApply()
    {
        // btnAdd and btnDel are looked up below mmCKJH.
        const int sxch = keyOf(QStringLiteral("mmSXCH"));
        const int ckjh = keyOf(QStringLiteral("mmCKJH"));
        const int stockTop = keyOf(QStringLiteral("N7"));
        const int ckjhDel = keyOf(QStringLiteral("btnDel"), ckjh);
        const int ckjhAdd = keyOf(QStringLiteral("btnAdd"), ckjh);
        // A key of -1 would mean the catalogue lacks the entry, and the grants below would miss
        // it.
        QVERIFY(sxch > 0 && ckjhDel > 0);
        // N7 and mmSXCH are set to partly, mmCKJH and its btnAdd to allowed, and its btnDel to
        // not.
        admin().saveRights(QStringLiteral("E01"),
                           {{stockTop, 2}, {ckjh, 1}, {ckjhAdd, 1}, {ckjhDel, 0}, {sxch, 2}});
        ModuleRights rights;
        rights.load(con(), QStringLiteral("E01"));
        // An allowed menu item is enabled.
        QVERIFY(rights.menuItemEnabled(QStringLiteral("mmCKJH")));
        QVERIFY(!rights.menuItemEnabled(QStringLiteral("mmSXCH"))); // partly allowed menu item: disabled
        // mmSQL was never granted, so it keeps the 0 the new operator started with.
        QVERIFY(!rights.menuItemEnabled(QStringLiteral("mmSQL")));
        // Control names come back in lower case, so btnDel appears as "btndel".
        const QSet<QString> off = rights.disabledControls(QStringLiteral("mmCKJH"));
        QVERIFY(off.contains(QStringLiteral("btndel")));
        QVERIFY(!off.contains(QStringLiteral("btnadd")));
        ModuleRights adminRights;
        adminRights.load(con(), QStringLiteral("admin"));
        // Admin's rights enable the SQL console that E01 lacks.
        QVERIFY(adminRights.menuItemEnabled(QStringLiteral("mmSQL")));
    }

    // Every report window names a main menu entry of the catalogue, and the buttons below that entry are
    // the ones its rights switch off; a name the catalogue does not hold switches off nothing.
    void reportsFindTheirModule()
    {
        ModuleRights rights; // E01 is new: every right not allowed
        rights.load(con(), QStringLiteral("E01"));
        for (const ReportDefinition& r : ReportCatalogue::all()) {
            if (r.moduleName.isEmpty()) {
                QVERIFY2(r.name.endsWith(QStringLiteral("-bill")), qPrintable(r.name)); // only these go without
                continue;
            }
            bool menuEntry = false;
            for (const db::ModuleEntry& m : db::ModuleCatalogue::entries())
                menuEntry = menuEntry || (m.ifForm == 1 && m.enName.compare(r.moduleName, Qt::CaseInsensitive) == 0);
            QVERIFY2(menuEntry, qPrintable(r.name + QStringLiteral(": ") + r.moduleName));
            const QSet<QString> off = rights.disabledControls(r.moduleName);
            // With no rights, E01 has the report's btnexcel and btnprint switched off.
            QVERIFY2(off.contains(QStringLiteral("btnexcel")) && off.contains(QStringLiteral("btnprint")),
                     qPrintable(r.name + QStringLiteral(": ") + r.moduleName));
            // n7 must not turn up among the controls below any report's entry.
            QVERIFY2(!off.contains(QStringLiteral("n7")), qPrintable(r.name));
        }
        QVERIFY(rights.disabledControls(QStringLiteral("mmInOutSum")).isEmpty());
    }

    // On their own row an operator may keep or narrow a right (allowed 1 > partly 2 > not 0), never
    // widen it; a catalogue entry they have no row for counts as not allowed.
    void ownRightMayOnlyNarrow_data()
    {
        QTest::addColumn<int>("held"); // -1: no row for the entry
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("stored");
        QTest::newRow("partly to allowed") << 2 << 1 << false;
        QTest::newRow("not to partly") << 0 << 2 << false;
        QTest::newRow("not to allowed") << 0 << 1 << false;
        // The entry's row is deleted first, and a missing row ranks as not allowed, so asking for
        // 1 widens the right.
        QTest::newRow("no row to allowed") << -1 << 1 << false;
        QTest::newRow("allowed to partly") << 1 << 2 << true;
        QTest::newRow("partly to not") << 2 << 0 << true;
        QTest::newRow("allowed to not") << 1 << 0 << true;
        QTest::newRow("partly kept") << 2 << 2 << true;
        QTest::newRow("allowed kept") << 1 << 1 << true;
    }
    void ownRightMayOnlyNarrow()
    {
        QFETCH(int, held);
        QFETCH(int, wanted);
        QFETCH(bool, stored);
        // btnSh below mmSXCH; E01 holds a row for it from the start, like every new operator holds
        // one for each entry.
        const int key = keyOf(QStringLiteral("btnSh"), keyOf(QStringLiteral("mmSXCH")));
        QVERIFY(key > 0);
        // held -1 removes the row, so E01 has no row for this key.
        if (held < 0)
            con().exec("DELETE FROM ZLUSERMODULE WHERE USERCODE='E01' AND MAINKEY=?", {key});
        else
            admin().saveRights(QStringLiteral("E01"), {{key, held}});
        const QString message = messageOf([&] {
            OperatorStore(con(), QStringLiteral("E01")).saveRights(QStringLiteral("E01"), {{key, wanted}});
        });
        // Every refusal gives the same message, whatever right is being widened.
        QCOMPARE(message,
                 stored ? QString() : QStringLiteral("您不能给自己增加权限，只有系统管理员可以分配权限。"));
        const auto row =
            con().queryOne("SELECT CANPOP FROM ZLUSERMODULE WHERE USERCODE='E01' AND MAINKEY=?", {key});
        // The row exists exactly when it existed before, so a refused save adds none.
        QCOMPARE(row.has_value(), held >= 0);
        if (row)
            QCOMPARE(int(row->integer("CANPOP")), stored ? wanted : held);
    }

    // An operator may narrow their own rights but never widen them: "全选" and save on their own row does
    // not reach the SQL console.
    void operatorCannotWidenOwnRights()
    {
        const int ckjh = keyOf(QStringLiteral("mmCKJH"));
        const int sql = keyOf(QStringLiteral("mmSQL"));
        // E01 is allowed mmCKJH, while mmSQL stays at 0.
        admin().saveRights(QStringLiteral("E01"), {{ckjh, 1}});
        OperatorStore self(con(), QStringLiteral("E01"));
        QList<std::pair<int, int>> all;
        for (const RightNode& n : self.rights(QStringLiteral("E01")))
            all.append({n.mainKey, 1});
        self.checkMaySelectAll(QStringLiteral("E01")); // the tree may be ticked...
        // The whole list is refused and nothing of it is stored, which the mmSQL check below
        // confirms.
        QCOMPARE(messageOf([&] { self.saveRights(QStringLiteral("E01"), all); }),
                 QStringLiteral("您不能给自己增加权限，只有系统管理员可以分配权限。")); // ...but not stored
        QCOMPARE(messageOf([&] {
                     // Narrowing mmCKJH cannot carry a widening of mmSQL along; the whole save is
                     // refused.
                     self.saveRights(QStringLiteral("E01"), {{ckjh, 2}, {sql, 2}});
                 }),
                 QStringLiteral("您不能给自己增加权限，只有系统管理员可以分配权限。"));
        QCOMPARE(con()
                     .queryOne("SELECT CANPOP FROM ZLUSERMODULE WHERE USERCODE='E01' AND MAINKEY=?", {sql})
                     ->integer("CANPOP"),
                 qint64(0));
        // Narrowing mmCKJH from allowed to partly is stored.
        self.saveRights(QStringLiteral("E01"), {{ckjh, 2}}); // narrowing is fine
        QCOMPARE(con()
                     .queryOne("SELECT CANPOP FROM ZLUSERMODULE WHERE USERCODE='E01' AND MAINKEY=?", {ckjh})
                     ->integer("CANPOP"),
                 qint64(2));
        // Saving rights on another operator's row is admin-only.
        QCOMPARE(messageOf([&] {
                     self.saveRights(QStringLiteral("E02"), {{ckjh, 0}});
                 }),
                 QStringLiteral("您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。"));
        // Admin's own rights cannot be changed, even by admin.
        QCOMPARE(messageOf([&] {
                     admin().saveRights(QStringLiteral("admin"), {{ckjh, 0}});
                 }),
                 QStringLiteral("当前选中的为系统管理员，不能更改权限。"));
        // Ticking everything on another operator's row is refused before any save.
        QCOMPARE(messageOf([&] { self.checkMaySelectAll(QStringLiteral("E02")); }),
                 QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。"));
        // Clearing everything is refused on the admin row, even for admin.
        QCOMPARE(messageOf([&] { admin().checkMayClearAll(QStringLiteral("admin")); }),
                 QStringLiteral("系统管理员为内置账号，不能修改权限。"));
    }
};

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"

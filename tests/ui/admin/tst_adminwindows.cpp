/*
 * Drives the admin windows through their own methods on a session from SessionFixture: the rights
 * tree of the user manager, the operator dialog, the SQL console, data clearing, system settings,
 * the exit backup and restore. m_messenger records every message and answers each question from a
 * queue; when the queue is empty the answer is 否. init opens a session as admin before each test
 * and adds the operator E01 (李四), and cleanup closes the session afterwards. useOperator must be
 * called before building a window whose state depends on rights, because it also reloads those
 * rights.
 */
#include "SessionFixture.h"
#include "UiFixture.h"

#include "data/ModuleCatalogue.h"
#include "services/admin/BackupArchive.h"
#include "services/admin/BackupService.h"
#include "services/admin/DatabaseImage.h"
#include "services/admin/OperatorStore.h"
#include "ui/admin/BackupActions.h"
#include "ui/admin/DataClearingDialog.h"
#include "ui/admin/OperatorDialog.h"
#include "ui/admin/SqlConsoleDialog.h"
#include "ui/admin/SystemSettingsDialog.h"
#include "ui/admin/UserManagerPage.h"
#include "ui/bills/StockInBillListPage.h"
#include "ui/shell/ExitDialog.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace qv;

namespace {

// Looks up a module's key by its English name. Given a parent, only an entry whose upKey is that
// parent's key matches, so a button name is resolved under one menu. Returns -1 when nothing
// matches.
int keyOf(const QString& enName, const QString& parent = {})
{
    // If the parent is not found, this stays -1, and then no child can match.
    int parentKey = -1;
    for (const db::ModuleEntry& m : db::ModuleCatalogue::entries())
        if (!parent.isEmpty() && m.enName == parent)
            parentKey = m.mainKey;
    for (const db::ModuleEntry& m : db::ModuleCatalogue::entries())
        if (m.enName == enName && (parent.isEmpty() || m.upKey == parentKey))
            return m.mainKey;
    return -1;
}

// Saves a screenshot named name.png into the folder given by QV_SHOTS, and does nothing when that
// variable is unset or empty.
void grab(QWidget* w, const QString& name)
{
    if (const QByteArray dir = qgetenv("QV_SHOTS"); !dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + '/' + name + QStringLiteral(".png"));
}

} // namespace

class TestAdminWindows : public QObject, qvtest::SessionFixture
{
    Q_OBJECT

    void useOperator(const QString& code)
    {
        actAs(code);
        // Saved rights take effect only at the next login, so they are reloaded here to act as
        // that login.
        m_session->rights.load(con(), code);
    }
    void selectRow(UserManagerPage& page, const QString& code)
    {
        // There is no break: when no row matches, the current cell is left where it was.
        for (int r = 0; r < page.grid()->rowCount(); ++r)
            if (page.grid()->item(r, 0)->text() == code)
                page.grid()->setCurrentCell(r, 0);
        // Loads the selected operator's rights into the tree explicitly, before any test changes
        // check marks.
        page.loadRights();
    }

private Q_SLOTS:
    void init()
    {
        openSession();
        useOperator(QStringLiteral("admin"));
        OperatorEntry e;
        e.code = QStringLiteral("E01");
        e.name = QStringLiteral("李四");
        e.password = e.passwordAgain = QStringLiteral("pw");
        e.question = QStringLiteral("q");
        e.answer = QStringLiteral("a");
        e.state = QStringLiteral("使用");
        OperatorStore(con(), QStringLiteral("admin")).add(e);
        // Clears whatever messages the setup itself produced, so each test sees only its own.
        qvtest::resetMessenger(m_messenger);
    }
    void cleanup() { closeSession(); }

    // Admin ticks rights in the tree and saves them; at the operator's next login the main menu, the
    // shortcuts through it and a bill list's tool bar follow them.
    void rightsSavedInTheTreeApply()
    {
        {
            UserManagerPage page(*m_session, m_messenger);
            page.resize(1000, 600);
            page.show();
            selectRow(page, QStringLiteral("E01"));
            QVERIFY(page.tree()->topLevelItemCount() > 0);
            page.itemFor(keyOf(QStringLiteral("mmCKJH")))->setCheckState(0, Qt::Checked); // with its buttons
            // Unchecking one button under a checked menu leaves the menu partly checked.
            page.itemFor(keyOf(QStringLiteral("btnDel"), QStringLiteral("mmCKJH")))
                ->setCheckState(0, Qt::Unchecked);
            QCOMPARE(page.itemFor(keyOf(QStringLiteral("mmCKJH")))->checkState(0), Qt::PartiallyChecked);
            grab(&page, QStringLiteral("usermanager"));
            // Answers yes to the question that saveRights asks before saving.
            m_messenger.answers.enqueue(true);
            page.saveRights();
            QCOMPARE(m_messenger.last(),
                     QStringLiteral("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。"));
        }
        useOperator(QStringLiteral("E01"));
        MainWindow main(*m_session, m_messenger);
        QVERIFY(!main.isMenuEntryEnabled(QStringLiteral("mmCKJH"))); // partly allowed: the item is off
        QVERIFY(!main.isMenuEntryEnabled(QStringLiteral("mmSQL")));
        QVERIFY(!main.isMenuEntryEnabled(QStringLiteral("mmBackup")));
        m_messenger.clear();
        // Running the entry anyway is refused with the standard no-right message.
        QVERIFY(!main.runMenuEntry(QStringLiteral("mmSQL")));
        QCOMPARE(m_messenger.last(), MainWindow::noRightMessage());

        // Fully allowed with one button off: the list opens with that button disabled.
        useOperator(QStringLiteral("admin"));
        // Saves only the menu entry with value 1; the list below then has 删除 disabled while 新增
        // stays enabled.
        OperatorStore(con(), QStringLiteral("admin"))
            .saveRights(QStringLiteral("E01"), {{keyOf(QStringLiteral("mmCKJH")), 1}});
        useOperator(QStringLiteral("E01"));
        StockInBillListPage list(*m_session, m_messenger);
        list.show();
        QVERIFY(!list.findChild<QWidget*>(QStringLiteral("btnDel"))->isEnabled());
        QVERIFY(list.findChild<QWidget*>(QStringLiteral("btnAdd"))->isEnabled());
    }

    // "全选" on their own row and "保存权限" does not widen an operator's rights.
    void selectAllAndSaveCannotWiden()
    {
        useOperator(QStringLiteral("E01"));
        UserManagerPage page(*m_session, m_messenger);
        selectRow(page, QStringLiteral("E01"));
        // Ticks everything, including mmSQL, which E01 does not hold.
        page.selectAll();
        QCOMPARE(page.itemFor(keyOf(QStringLiteral("mmSQL")))->checkState(0), Qt::Checked);
        m_messenger.answers.enqueue(true);
        page.saveRights();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("您不能给自己增加权限，只有系统管理员可以分配权限。"));
        // The stored right is still 0 after the refusal.
        QCOMPARE(
            con()
                .queryOne("SELECT CANPOP FROM ZLUSERMODULE WHERE USERCODE='E01' AND MODULEENNAME='mmSQL'")
                ->integer("CANPOP"),
            qint64(0));
        // After the refusal the tree is reloaded from the stored rights, so the tick is gone.
        QCOMPARE(page.itemFor(keyOf(QStringLiteral("mmSQL")))->checkState(0), Qt::Unchecked); // reloaded
        // Where the console's right is granted, the tree says what it amounts to.
        QVERIFY(page.itemFor(keyOf(QStringLiteral("mmSQL")))
                    ->text(0)
                    .contains(QStringLiteral("可改写操作员和权限")));
        QVERIFY(page.itemFor(keyOf(QStringLiteral("mmSQL")))
                    ->toolTip(0)
                    .contains(QStringLiteral("等同于系统管理员")));
        selectRow(page, QStringLiteral("admin"));
        m_messenger.clear();
        // E01 is not admin, so deleting an operator is refused.
        page.deleteOperator();
        QCOMPARE(m_messenger.last(),
                 QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"));
    }

    // In change mode only admin may pick another employee as the name; the store refuses a non-admin's
    // rename all the same.
    void onlyAdminRenamesInTheDialog()
    {
        useOperator(QStringLiteral("E01"));
        OperatorDialog own(*m_session, m_messenger);
        own.setChange(QStringLiteral("E01"));
        QVERIFY(!own.findChild<QToolButton*>(QStringLiteral("btnSelEmp"))->isEnabled());
        // Sets the employee directly, going around the disabled button, to show that saving still
        // refuses a non-admin's rename.
        own.setEmployee(QStringLiteral("E09"), QStringLiteral("admin"));
        own.save();
        QCOMPARE(m_messenger.last(), QStringLiteral("您不是系统管理员，不能修改操作员名称。"));
        // The dialog reports no save, and the stored name is unchanged.
        QVERIFY(!own.saved());
        QCOMPARE(OperatorStore(con(), QStringLiteral("admin")).find(QStringLiteral("E01"))->name,
                 QStringLiteral("李四"));
        useOperator(QStringLiteral("admin"));
        OperatorDialog byAdmin(*m_session, m_messenger);
        byAdmin.setChange(QStringLiteral("E01"));
        QVERIFY(byAdmin.findChild<QToolButton*>(QStringLiteral("btnSelEmp"))->isEnabled());
    }

    void sqlConsoleModes()
    {
        SqlConsoleDialog console(*m_session, m_messenger);
        // Update mode is the default, and an empty command is refused in any case.
        QVERIFY(console.updateMode()->isChecked());
        console.execute();
        QCOMPARE(m_messenger.last(), QStringLiteral("SQL命令不能为空。"));
        // Blank lines and indentation inside the statement do not stop it from running.
        console.editor()->setPlainText(
            QStringLiteral("UPDATE ZLUSERINFO\n\n   SET USERNOTE = '前台'\nWHERE USERCODE = 'E01'"));
        console.execute();
        QCOMPARE(m_messenger.last(), QStringLiteral("更新成功。"));
        console.queryMode()->setChecked(true);
        console.editor()->setPlainText(
            QStringLiteral("  SELECT USERCODE, USERNOTE FROM ZLUSERINFO ORDER BY USERCODE  "));
        console.execute();
        // Two rows come back: admin and E01.
        QCOMPARE(console.grid()->rowCount(), 2);
        QCOMPARE(console.grid()->item(0, 1)->text(), QStringLiteral("前台")); // "E01" sorts before "admin"
        console.resize(820, 560);
        grab(&console, QStringLiteral("sqlconsole"));
        console.editor()->setPlainText(QStringLiteral("SELECT NOTHING FROM NOWHERE"));
        console.execute();
        QVERIFY(m_messenger.last().startsWith(QStringLiteral("查询失败：")));
        console.updateMode()->setChecked(true);
        console.execute();
        QVERIFY(m_messenger.last().startsWith(QStringLiteral("更新失败：")));
        // A failed statement leaves the editor text as it was, in both modes.
        QCOMPARE(console.editor()->toPlainText(), QStringLiteral("SELECT NOTHING FROM NOWHERE"));
    }

    void clearingDialog()
    {
        DataClearingDialog dialog(*m_session, m_messenger);
        // The dialog opens compact, and toggleAdvanced switches it to the full height.
        QCOMPARE(dialog.height(), int(DataClearingDialog::CompactHeight));
        dialog.toggleAdvanced();
        QCOMPARE(dialog.height(), int(DataClearingDialog::FullHeight));
        // With no queued answer the confirmation is answered 否, so nothing runs.
        dialog.start();
        QCOMPARE(m_messenger.shown.size(), 1); // the question, answered "否"
        m_messenger.answers.enqueue(true);
        dialog.start();
        QCOMPARE(m_messenger.last(), QStringLiteral("至少要选中一个项目。"));
        // Choosing the business option ticks exactly seven rows.
        dialog.radio(QStringLiteral("rbBusiness"))->click();
        int ticked = 0;
        for (int i = 0; i < dialog.table()->rowCount(); ++i)
            ticked += dialog.isTicked(i);
        QCOMPARE(ticked, 7);
        m_messenger.answers.enqueue(true);
        dialog.start();
        // Rows 8 and 14 are marked cleared, while row 0 keeps an empty status.
        QCOMPARE(dialog.table()->item(8, 2)->text(), QStringLiteral("已清除"));
        QCOMPARE(dialog.table()->item(14, 2)->text(), QStringLiteral("已清除"));
        QCOMPARE(dialog.table()->item(0, 2)->text(), QString());
        dialog.show();
        grab(&dialog, QStringLiteral("clearing"));
    }

    void settingsPages()
    {
        SystemSettingsDialog dialog(*m_session, m_messenger);
        dialog.resize(640, 460);
        dialog.show();
        grab(&dialog, QStringLiteral("settings-company"));
        // An empty company name is refused, and the dialog stays open.
        dialog.edit(QStringLiteral("edtName"))->clear();
        dialog.save();
        QCOMPARE(m_messenger.last(), QStringLiteral("公司名称不能为空，这里将作为所有报表的标题信息打印。"));
        QVERIFY(dialog.isVisible());
        dialog.pages()->setCurrentIndex(1);
        // Index 0 of the count combo stores "0." both in the session and in the settings file on
        // disk.
        dialog.combo(QStringLiteral("cbbCnt"))->setCurrentIndex(0);
        dialog.save();
        QCOMPARE(m_messenger.last(), QStringLiteral("小数点设置成功！"));
        QCOMPARE(m_session->settings().countSet, QStringLiteral("0."));
        QCOMPARE(Settings::read(m_home->path()).countSet, QStringLiteral("0."));

        SystemSettingsDialog again(*m_session, m_messenger);
        again.pages()->setCurrentIndex(2);
        again.resize(640, 460);
        again.show();
        grab(&again, QStringLiteral("settings-system"));
        again.check(QStringLiteral("btnSameName"))->setChecked(true);
        // The path is the home path with "elsewhere" appended and does not exist yet, which the
        // exit backup below relies on.
        again.edit(QStringLiteral("edtAutoDir"))->setText(m_home->path() + QStringLiteral("elsewhere"));
        again.save();
        QCOMPARE(m_messenger.last(), QStringLiteral("参数已更改成功！"));
        QCOMPARE(m_session->settings().sameSpName, 1);
        QCOMPARE(Settings::read(m_home->path()).sameSpName, 1);
        // Saving the system page keeps the value saved earlier from the decimals page.
        QCOMPARE(Settings::read(m_home->path()).countSet, QStringLiteral("0.")); // the other page kept

        // The next exit backup goes to the new folder without a restart; a missing one is named, and the
        // dialog still ends the program.
        ExitDialog exit;
        exit.setBackupAction([&](ExitDialog& d) { BackupActions::exitBackup(d, *m_session, m_messenger); });
        // With the folder missing, the message names the problem and the dialog still closes.
        exit.exitWithBackup();
        QVERIFY(exit.isClose());
        QCOMPARE(m_messenger.last(),
                 QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
        QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("elsewhere")));
        ExitDialog exit2;
        exit2.setBackupAction([&](ExitDialog& d) { BackupActions::exitBackup(d, *m_session, m_messenger); });
        exit2.exitWithBackup();
        QVERIFY(exit2.isClose());
        QVERIFY(m_messenger.last().startsWith(QStringLiteral("数据已成功备份至：") + m_home->path() +
                                              QStringLiteral("elsewhere/")));
        // The path of the backup is whatever follows the message prefix.
        const QString path = m_messenger.last().mid(QStringLiteral("数据已成功备份至：").size());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The backup decompresses to data that starts with a database header page.
        QVERIFY(DatabaseImage::isHeaderPage(BackupArchive::decompress(f.readAll())));
    }

    // In LAN mode an operator other than admin is refused before anything is sent.
    // A restore asks first, naming the file and the account set; "否" changes nothing, "是" replaces the
    // account set and says where the replaced one was kept.
    void restoreAsksAndKeepsTheReplacedSet()
    {
        BackupService backups(*m_session);
        // The backup is taken before the 纸箱 row is inserted, so restoring it must remove that row.
        const QString file = backups.backupLocal(backups.defaultFolder() + QStringLiteral("before.fdb"));
        con().exec("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?)", {QStringLiteral("纸箱"), 4});
        const auto units = [&] {
            return con().queryOne("SELECT COUNT(*) FROM ZLTYPE WHERE TYPENAME = '纸箱'")->at(0).toInteger();
        };

        m_messenger.answers.enqueue(false);
        BackupActions::restoreFrom(*m_session, m_messenger, file);
        QCOMPARE(m_messenger.texts("question").size(), 1);
        // Asked for before.fdb, the question names the returned .fbz file.
        QVERIFY(m_messenger.texts("question").first().contains(QStringLiteral("before.fbz")));
        QVERIFY(m_messenger.texts("question").first().contains(m_session->curDBName));
        // Answering 否 leaves the row in place.
        QCOMPARE(units(), 1);

        m_messenger.clear();
        m_messenger.answers.enqueue(true);
        BackupActions::restoreFrom(*m_session, m_messenger, file);
        QCOMPARE(units(), 0);
        const QString told = m_messenger.last();
        QVERIFY2(told.startsWith(QStringLiteral("数据恢复成功，请重新启动本软件。")), qPrintable(told));
        // The path of the kept set is whatever follows the full-width colon in the message.
        const QString kept = told.mid(told.indexOf(QStringLiteral("：")) + 1);
        QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
    }

    void lanBackupNeedsAdmin()
    {
        useOperator(QStringLiteral("E01"));
        m_session->dbType = Session::Lan;
        // E01 is refused before any connection is tried.
        m_session->settings().serverIP = QStringLiteral("192.0.2.1"); // would time out if it were asked
        ExitDialog exit;
        exit.setBackupAction([&](ExitDialog& d) { BackupActions::exitBackup(d, *m_session, m_messenger); });
        // Even after the refusal the dialog closes, and the message is shown as information, not
        // as a warning.
        exit.exitWithBackup();
        QVERIFY(exit.isClose());
        QCOMPARE(m_messenger.last(), QStringLiteral("请使用admin管理员帐号备份。"));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
    }
};

QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"

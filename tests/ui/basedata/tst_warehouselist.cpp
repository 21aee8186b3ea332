/*
 * Qt Test cases for the warehouse list page and its add, edit and rename dialog, run against a
 * database session from the fixture base class. A scripted messenger stands in for every message,
 * question and input box: tests queue answers in it and read back what was shown. TestList
 * replaces the export's file dialog and the opening of the written file, so export runs without
 * user input. whenModal reaches dialogs that the page opens modally, because the click that opens
 * them does not return until they close. init() empties the warehouse, bill and stock tables and
 * resets settings before each test, so each test seeds its own rows.
 */
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "services/basedata/WarehouseStore.h"
#include "services/layout/GridLayoutStore.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/WarehouseDialog.h"
#include "ui/basedata/WarehouseListPage.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using qvtest::saveShot;

// QTest::addColumn needs a registered metatype, so this declaration lets the data tables carry an
// optional answer where an empty optional stands for a cancelled input box.
Q_DECLARE_METATYPE(std::optional<QString>)

using qv::WarehouseDialog;
using qv::WarehouseListPage;

namespace {

// The warehouse list with the export's file dialog and the shell replaced.
class TestList : public WarehouseListPage
{
public:
    using WarehouseListPage::WarehouseListPage;
    // Returned to the page as the chosen export name; exportToFile clears it to act as a cancelled
    // file dialog.
    QString file;
    // Counts the calls to exportFileName, so a test can tell whether the page reached the file
    // dialog at all.
    int asked = 0;
    // Holds the name passed to openExportedFile, left empty until the page asks to open a file.
    QString opened;

protected:
    // Returns the preset name instead of showing a dialog, counting each call.
    QString exportFileName() override
    {
        ++asked;
        return file;
    }
    // Records the name only, so no outside program is started.
    void openExportedFile(const QString& name) override { opened = name; }
};

// Acts on the application's modal dialog as soon as it shows; a watchdog rejects a dialog left open.
void whenModal(std::function<void(QDialog*)> action)
{
    // Heap objects because they must outlive this call; the lambda below frees them when polling
    // ends.
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto* started = new QElapsedTimer;
    started->start();
    // The lambda captures the pointers by value, so it stays valid after whenModal returns.
    QObject::connect(poll, &QTimer::timeout, [poll, started, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Stopping before the action keeps a nested event loop inside the action from firing
            // the timer again on the same dialog.
            poll->stop();
            action(dialog);
            // A dialog the action left open is rejected, so the blocked exec() returns and the
            // test goes on.
            if (dialog->isVisible())
                dialog->reject();
        } else if (started->elapsed() < 20000) {
            // Keep polling; once 20000 ms pass with no modal dialog, control falls through and the
            // timer is given up.
            return;
        }
        // deleteLater rather than delete, because this code runs inside the timer's own timeout
        // slot.
        poll->deleteLater();
        delete started;
    });
    poll->start();
}

} // namespace

// Qt Test calls initTestCase once, then init before each test function and before each data row of
// a data-driven test. con(), m_session, m_messenger and m_home come from the privately inherited
// fixture.
class TstWarehouseList : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    // Names are zero-padded to two digits, so count 2 gives "仓库01" and "仓库02", the names the tests
    // later look up. Every warehouse shares the same keeper and address and is added as admin.
    void addWarehouses(int count)
    {
        qv::WarehouseStore store(con());
        for (int i = 1; i <= count; ++i) {
            qv::Warehouse w;
            w.name = QStringLiteral("仓库%1").arg(i, 2, 10, QLatin1Char('0'));
            w.keeper = QStringLiteral("张三");
            w.addr = QStringLiteral("一楼");
            store.add(w, QStringLiteral("admin"));
        }
    }

    // processEvents lets the show and resize events be handled before the test inspects widgets.
    // The returned pointer destroys the page when the test ends.
    std::unique_ptr<TestList> openList()
    {
        auto list = std::make_unique<TestList>(*m_session, m_messenger);
        list->resize(1000, 500);
        list->show();
        QCoreApplication::processEvents();
        return list;
    }

    // Finds the label by object name and returns its text.
    static QString label(QWidget* form, const char* name)
    {
        return form->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Gives null when no tool button has that name, which toolbarAndMenus checks before reading a
    // caption.
    static QToolButton* tool(QWidget* form, const char* name)
    {
        return form->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    static QAction* entry(QWidget* form, const char* name)
    {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Looks the cell up by field name instead of by column index.
    static QString cell(WarehouseListPage& list, int row, const char* field)
    {
        return qvtest::cellText(list.grid(), row, field);
    }
    // The list shows the warehouses in the database's own order, which is not always the order they were
    // added in: the engine may put a new row into the place of one that init() deleted. Rows are found
    // by name, and an order is checked against the table's own.
    static int rowOf(WarehouseListPage& list, const QString& name)
    {
        // Returns the first row whose name matches, or -1 when none does; callers check for a
        // non-negative row.
        for (int r = 0; r < list.rowCount(); ++r)
            if (cell(list, r, "CKNAME") == name)
                return r;
        return -1;
    }
    QStringList namesInTableOrder()
    {
        // No ORDER BY, so the names come in the engine's own order, which the paging test compares
        // the page rows against.
        return qvtest::storedTexts(con(), QStringLiteral("SELECT CKNAME FROM ZLCKINFO"),
                                   QStringLiteral("CKNAME"));
    }
    QStringList storedNames()
    {
        // Sorted by name, so comparisons do not depend on where the engine put each row.
        return qvtest::storedTexts(con(), QStringLiteral("SELECT CKNAME FROM ZLCKINFO ORDER BY CKNAME"),
                                   QStringLiteral("CKNAME"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the application running when a test closes its last window, as
        // layoutSavedAndRestored does.
        QApplication::setQuitOnLastWindowClosed(false);
        // The session is opened once for the whole run and is shared by every test.
        openSession();
        actAs(QStringLiteral("admin"));
        // E00002 may not change or delete warehouses.
        con().exec("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
                   "CANPOP) SELECT ?, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE",
                   {QStringLiteral("E00002")});
        // The INSERT above copies every module row to E00002 with CANPOP=1. This UPDATE then
        // clears CANPOP only for btnDel and btnMod whose UPKEY is the MAINKEY of the mmCkInfo
        // module.
        con().exec(
            "UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE=? AND MODULEENNAME IN ('btnDel', 'btnMod') "
            "AND UPKEY=(SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmCkInfo')",
            {QStringLiteral("E00002")});
    }

    void init()
    {
        // gating switches the rights to E00002, so admin's rights are loaded again before each
        // test.
        m_session->rights.load(con(), QStringLiteral("admin"));
        // Bill and stock rows are cleared as well, because the remove and rename tests add rows
        // that make a warehouse count as used.
        for (const char* table : {"ZLCKINFO", "BUSBILL", "STOCKINFO"})
            con().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        // 50 is above every count seeded here except paging, which lowers it, so other tests see
        // all rows on page 1.
        m_session->settings().iPageSize = 50;
        m_session->settings().defaultCK.clear();
        // Clears the GridDB folder under the test home, so each test starts with the same files
        // there.
        QDir(m_home->file(QStringLiteral("GridDB"))).removeRecursively();
        qvtest::resetMessenger(m_messenger);
    }

    void toolbarAndMenus()
    {
        auto list = openList();
        QCOMPARE(list->windowTitle(), QStringLiteral("仓库设置"));
        QCOMPARE(list->moduleMenuName(), QStringLiteral("mmCkInfo"));
        // Captions are compared exactly, including their padding spaces.
        const QList<std::pair<const char*, QString>> captions = {
            {"btnClass", " 分类操作 "}, {"btnAdd", "    新增    "}, {"btnMod", "修改"},
            {"btnDel", "删除"},         {"btnView", "查看"},        {"btnRefresh", "刷新"},
            {"btnExcel", "导出"},       {"btnPrint", "打印"},       {"btnSet", "更多"},
            {"btnClose", "退出"}};
        for (const auto& [name, caption] : captions) {
            QVERIFY2(tool(list.get(), name), name);
            QCOMPARE(tool(list.get(), name)->text(), caption);
        }
        // Buttons that exist but are not shown; btnPrint is also disabled.
        QVERIFY(!tool(list.get(), "btnClass")->isVisible());
        QVERIFY(!tool(list.get(), "btnView")->isVisible());
        QVERIFY(!tool(list.get(), "btnPrint")->isVisible());
        QVERIFY(!tool(list.get(), "btnPrint")->isEnabled());
        QVERIFY(tool(list.get(), "btnAdd")->isVisible());
        // Menu entries are found by object name, and their shortcuts and texts are checked against
        // fixed values.
        QCOMPARE(entry(list.get(), "N1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(entry(list.get(), "N3")->text(), QStringLiteral("删除记当"));
        QCOMPARE(entry(list.get(), "N6")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QVERIFY(!entry(list.get(), "N7")->isVisible());
        QCOMPARE(entry(list.get(), "mmDefault")->text(), QStringLiteral("恢复默认表格列宽度"));
        // Column 2's caption, which editThroughList expects to see again as the keeper label in
        // the dialog.
        QCOMPARE(list->grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("仓库员"));
        saveShot(list.get(), QStringLiteral("warehouselist-empty"));
    }

    // Entries and the double-click act only while their button is enabled and visible.
    void gating_data()
    {
        // The operator whose rights are loaded before the page opens.
        QTest::addColumn<QString>("operatorCode");
        // Whether the change and delete buttons should be enabled for that operator.
        QTest::addColumn<bool>("allowed");
        QTest::newRow("admin") << QStringLiteral("admin") << true;
        QTest::newRow("no change or delete right") << QStringLiteral("E00002") << false;
    }
    void gating()
    {
        QFETCH(QString, operatorCode);
        QFETCH(bool, allowed);
        // Rights must be loaded before openList, because the page reads them when it is built.
        m_session->rights.load(con(), operatorCode);
        addWarehouses(1);
        auto list = openList();
        QCOMPARE(tool(list.get(), "btnMod")->isEnabled(), allowed);
        QCOMPARE(tool(list.get(), "btnDel")->isEnabled(), allowed);
        QVERIFY(tool(list.get(), "btnAdd")->isEnabled());

        // With the delete right, the entry reaches the confirmation question; without it, nothing
        // is shown at all.
        entry(list.get(), "N3")->trigger();
        QCOMPARE(m_messenger.shown.size(), allowed ? 1 : 0);
        if (allowed)
            QCOMPARE(m_messenger.last(), QStringLiteral("是否真的要删除该仓库资料。"));
        m_messenger.clear();

        // The edit dialog would open on a double-click; with an empty list it refuses with its warning.
        con().exec(QStringLiteral("DELETE FROM ZLCKINFO"));
        list->RefreshRecord();
        QCOMPARE(list->rowCount(), 0);
        m_messenger.clear();
        // An invalid index with an empty list. With rights, the double-click and N2 each give the
        // no-warehouse warning, which makes two messages.
        Q_EMIT list->grid()->table()->doubleClicked(QModelIndex());
        entry(list.get(), "N2")->trigger();
        QCOMPARE(m_messenger.shown.size(), allowed ? 2 : 0);
        if (allowed)
            QCOMPARE(m_messenger.last(), QStringLiteral("当前没有仓库信息。"));

        // A hidden button blocks its entry even with every right.
        m_messenger.clear();
        // Only the button is hidden; the rights still allow the change.
        tool(list.get(), "btnMod")->hide();
        entry(list.get(), "N2")->trigger();
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void shortcutNeedsUsableButton()
    {
        auto list = openList();
        // A key shortcut only reaches a widget in the active window, so the test waits for
        // activation before sending keys.
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        list->grid()->table()->setFocus();
        // Ctrl+M on an empty list reaches the edit path and gives its no-warehouse warning.
        QTest::keyClick(list->grid()->table(), Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有仓库信息。"));
        m_messenger.clear();
        // With the button disabled, the same key shows nothing.
        tool(list.get(), "btnMod")->setEnabled(false);
        QTest::keyClick(list->grid()->table(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void paging()
    {
        // Four rows at two per page: pages 1 and 2 are full.
        addWarehouses(4);
        m_session->settings().iPageSize = 2;
        auto list = openList();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第1页"));
        QCOMPARE(label(list.get(), "lbTotal"), QStringLiteral("每页2条"));
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前2条"));

        // Previous on the first page does nothing.
        tool(list.get(), "btnUpPage")->click();
        // pageIndex counts from 0 while the label counts from 1.
        QCOMPARE(list->pageIndex(), 0);
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第1页"));

        const QStringList order = namesInTableOrder();
        QCOMPARE(order.size(), 4);
        // Page rows follow the table's own order: page 1 holds order[0] and order[1], page 2 holds
        // order[2] and order[3].
        QCOMPARE(cell(*list, 0, "CKNAME"), order[0]);
        tool(list.get(), "btnNextPage")->click();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第2页"));
        QCOMPARE(cell(*list, 0, "CKNAME"), order[2]);
        QCOMPARE(cell(*list, 1, "CKNAME"), order[3]);
        // The last page is full: one empty page follows, and no further.
        tool(list.get(), "btnNextPage")->click();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第3页"));
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前0条"));
        QVERIFY(list->grid()->isEmptyTextShown());
        tool(list.get(), "btnNextPage")->click();
        // The next button stops on the empty third page, index 2, instead of advancing again.
        QCOMPARE(list->pageIndex(), 2);
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第3页"));

        tool(list.get(), "btnUpPage")->click();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第2页"));
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前2条"));
        // A refresh starts again at page 1.
        tool(list.get(), "btnRefresh")->click();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第1页"));
        QCOMPARE(cell(*list, 0, "CKNAME"), order[0]);
    }

    void pageSizePrompt_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        // For example "information" or "error", compared with the kind of the second message.
        QTest::addColumn<QString>("kind"); // of the message after the input box; empty: none
        QTest::addColumn<QString>("message");
        // For example, " 3 " is trimmed and accepted as 3, while "0", "-5", "abc", blank and
        // cancel all leave 2.
        QTest::addColumn<int>("size"); // page size afterwards
        QTest::newRow("cancel") << std::optional<QString>() << QString() << QString() << 2;
        QTest::newRow("empty") << std::optional<QString>(QStringLiteral("  ")) << QString() << QString() << 2;
        QTest::newRow("zero") << std::optional<QString>(QStringLiteral("0")) << QStringLiteral("information")
                              << QStringLiteral("请输入一个大于1的整数") << 2;
        QTest::newRow("negative") << std::optional<QString>(QStringLiteral("-5"))
                                  << QStringLiteral("information") << QStringLiteral("请输入一个大于1的整数")
                                  << 2;
        QTest::newRow("not a number") << std::optional<QString>(QStringLiteral("abc"))
                                      << QStringLiteral("error") << QStringLiteral("设置错误：") << 2;
        QTest::newRow("one") << std::optional<QString>(QStringLiteral("1")) << QString() << QString() << 1;
        QTest::newRow("three") << std::optional<QString>(QStringLiteral(" 3 ")) << QString() << QString()
                               << 3;
    }
    void pageSizePrompt()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, size);
        addWarehouses(4);
        qv::Settings::writeValue(m_home->path(), QStringLiteral("SysSet"), QStringLiteral("iPageSize"),
                                 QStringLiteral("2"));
        m_session->settings().iPageSize = 2;
        auto list = openList();
        // Moves to page 2 first: an accepted size reloads from page 1, while a rejected one leaves
        // the page on 2.
        tool(list.get(), "btnNextPage")->click();
        m_messenger.clear();
        // The queued answer is what the input box returns; an empty optional means the box was
        // cancelled.
        m_messenger.inputs.enqueue(answer);
        tool(list.get(), "btnModPage")->click();
        // Whatever the answer, the first message is always the input box with this title and text.
        QCOMPARE(m_messenger.shown.first().kind, QStringLiteral("input"));
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("修改页记录"));
        QCOMPARE(
            m_messenger.shown.first().message,
            QStringLiteral("请输入每页显示的行数,"
                           "视个人电脑网络环境而定\n\r建议取值500以下，大于此数值容易造成加载过慢或死机等"));
        if (kind.isEmpty()) {
            QCOMPARE(m_messenger.shown.size(), 1);
        } else {
            QCOMPARE(m_messenger.shown.size(), 2);
            QCOMPARE(m_messenger.lastKind(), kind);
            QVERIFY2(m_messenger.last().startsWith(message), qPrintable(m_messenger.last()));
        }
        // The new size must reach the page, the settings file and the label alike.
        QCOMPARE(list->pageSize(), size);
        QCOMPARE(qv::Settings::load(m_home->path()).iPageSize, size);
        QCOMPARE(label(list.get(), "lbTotal"), QStringLiteral("每页%1条").arg(size));
        if (size != 2) {
            QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第1页"));
            // Four rows are seeded, so page 1 holds exactly size rows for size 1 or 3.
            QCOMPARE(list->rowCount(), size);
        } else {
            QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第2页"));
        }
    }

    void addThroughDialog()
    {
        auto list = openList();
        // The list is passed as the dialog's parent, so the save can reach the list and update it
        // without a refresh.
        WarehouseDialog dialog(*m_session, m_messenger, list.get());
        dialog.prepareAddRecord();
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("新增记录"));
        // In add mode the add button is disabled and the rename button is hidden; rename checks
        // that it shows in edit mode.
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("btnAdd"))->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("btnEditCode"))->isVisible());
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("cbbState"))->currentText(),
                 QStringLiteral("启用"));
        dialog.codeEdit()->setText(QStringLiteral(" 东区库 "));
        dialog.findChild<QLineEdit*>(QStringLiteral("edtMan"))->setText(QStringLiteral("李四"));
        dialog.findChild<QLineEdit*>(QStringLiteral("edtAddr"))->setText(QStringLiteral("东门"));
        // Ticking the default box makes the new warehouse the default, both in memory and in the
        // settings file.
        dialog.findChild<QCheckBox*>(QStringLiteral("btnDefault"))->setChecked(true);
        saveShot(&dialog, QStringLiteral("warehouse-dialog"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，可继续录入下笔记录。"));
        // Ready for the next record at once.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.codeEdit()->text().isEmpty());
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("btnDefault"))->isChecked());
        // The list shows the new row without a refresh.
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(cell(*list, 0, "CKNAME"), QStringLiteral("东区库"));
        QCOMPARE(cell(*list, 0, "CKSTATE"), QStringLiteral("启用"));
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前1条"));
        // The database holds exactly the one new name.
        QCOMPARE(storedNames(), QStringList{QStringLiteral("东区库")});
        QCOMPARE(m_session->settings().defaultCK, QStringLiteral("东区库"));
        QCOMPARE(qv::Settings::load(m_home->path()).defaultCK, QStringLiteral("东区库"));
    }

    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keeper");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A blank name gives a warning and puts focus back on the name box.
        QTest::newRow("blank name") << QStringLiteral("  ") << QStringLiteral("李四")
                                    << QStringLiteral("仓库名称不能为空。") << QStringLiteral("edtCode");
        QTest::newRow("blank keeper") << QStringLiteral("新库") << QStringLiteral(" ")
                                      << QStringLiteral("仓管员不能为空。") << QStringLiteral("edtMan");
        // The leading space is trimmed before the duplicate check, so " 仓库01" clashes with the
        // seeded "仓库01".
        QTest::newRow("name taken") << QStringLiteral(" 仓库01") << QStringLiteral("李四")
                                    << QStringLiteral("已存在该仓库名称，请重新输入一个。")
                                    << QStringLiteral("edtCode");
    }
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, keeper);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        addWarehouses(1);
        WarehouseDialog dialog(*m_session, m_messenger);
        dialog.prepareAddRecord();
        dialog.show();
        dialog.activateWindow();
        // Focus is only checked in an active window, so the test waits for activation.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.codeEdit()->setText(name);
        dialog.findChild<QLineEdit*>(QStringLiteral("edtMan"))->setText(keeper);
        dialog.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        // Exactly one warning, titled 系统警告, and nothing else is saved besides the seeded row.
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("系统警告"));
        QCOMPARE(m_messenger.last(), message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(storedNames(), QStringList{QStringLiteral("仓库01")});
        QCOMPARE(dialog.codeEdit()->text(), name); // the input stays as typed
    }

    void enterMovesToNextBox()
    {
        WarehouseDialog dialog(*m_session, m_messenger);
        dialog.prepareAddRecord();
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.codeEdit()->setFocus();
        // Return in the name box moves focus on to edtAddr; it does not save or close the dialog,
        // and no message is shown.
        QTest::keyClick(dialog.codeEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtAddr"));
        QVERIFY(dialog.isVisible());
        QVERIFY(m_messenger.shown.isEmpty());
        // The state box takes no typing.
        auto* state = dialog.findChild<QComboBox*>(QStringLiteral("cbbState"));
        state->setFocus();
        QTest::keyClick(state, Qt::Key_Down);
        QCOMPARE(state->currentText(), QStringLiteral("启用"));
    }

    void editThroughList()
    {
        addWarehouses(2);
        auto list = openList();
        // Rows are found by name because the engine's order is not fixed.
        const int row = rowOf(*list, QStringLiteral("仓库02"));
        QVERIFY(row >= 0);
        list->grid()->table()->selectRow(row);
        // With the default set to this warehouse, the edit dialog should open with its default box
        // ticked.
        m_session->settings().defaultCK = QStringLiteral("仓库02");
        QString seenName, seenTitle, keeperLabel;
        // Start values that the lambda must overwrite: if the dialog never appears, the checks on
        // codeEnabled and defaultTicked fail.
        bool defaultTicked = false, codeEnabled = true;
        // Set before the click, because the click opens the dialog modally and does not return
        // until the dialog is closed.
        whenModal([&](QDialog* d) {
            auto* dialog = qobject_cast<WarehouseDialog*>(d);
            seenTitle = dialog->windowTitle();
            // the labels take the captions of the list's columns
            keeperLabel = dialog->findChild<QLabel*>(QStringLiteral("lbMan"))->text();
            seenName = dialog->codeEdit()->text();
            // In edit mode the name box is disabled; renaming goes through btnEditCode instead.
            codeEnabled = dialog->codeEdit()->isEnabled();
            defaultTicked = dialog->findChild<QCheckBox*>(QStringLiteral("btnDefault"))->isChecked();
            // The spaces are expected to be trimmed, giving "二楼" in both the list and the
            // database.
            dialog->findChild<QLineEdit*>(QStringLiteral("edtAddr"))->setText(QStringLiteral("  二楼 "));
            // Index 1 is shown as 停用 in the list and stored as inUse false.
            dialog->findChild<QComboBox*>(QStringLiteral("cbbState"))->setCurrentIndex(1);
            dialog->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        });
        tool(list.get(), "btnMod")->click();
        QCOMPARE(seenTitle, QStringLiteral("修改记录"));
        QCOMPARE(keeperLabel, QStringLiteral("仓库员"));
        QCOMPARE(seenName, QStringLiteral("仓库02"));
        QVERIFY(!codeEnabled);
        QVERIFY(defaultTicked);
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，即将关闭该窗口。"));
        // The edited row is updated in place at the same row, and the row count stays 2.
        QCOMPARE(cell(*list, row, "ADDR"), QStringLiteral("二楼"));
        QCOMPARE(cell(*list, row, "CKSTATE"), QStringLiteral("停用"));
        QCOMPARE(list->rowCount(), 2);
        const auto stored = qv::WarehouseStore(con()).find(QStringLiteral("仓库02"));
        QCOMPARE(stored->addr, QStringLiteral("二楼"));
        QVERIFY(!stored->inUse);
    }

    void remove_data()
    {
        // A reference that makes 仓库01 count as used, or empty for none.
        QTest::addColumn<QString>("useSql");
        // The reply queued for the confirmation question.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("in use on a bill")
            << QStringLiteral("INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('RK.1', '仓库01')") << true
            << QStringLiteral("该仓库已使用，不能删除") << 2;
        QTest::newRow("in stock")
            << QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('仓库01', 'S1', 0)")
            << true << QStringLiteral("该仓库已使用，不能删除") << 2;
        QTest::newRow("answered no") << QString() << false << QStringLiteral("是否真的要删除该仓库资料。")
                                     << 2;
        // Only a confirmed delete of an unused warehouse removes it, leaving one row.
        QTest::newRow("answered yes")
            << QString() << true << QStringLiteral("是否真的要删除该仓库资料。") << 1;
    }
    void remove()
    {
        QFETCH(QString, useSql);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(int, rowsAfter);
        addWarehouses(2);
        if (!useSql.isEmpty())
            con().exec(useSql);
        // 仓库01 is the default, so a successful delete must also clear the default.
        m_session->settings().defaultCK = QStringLiteral("仓库01");
        auto list = openList();
        const int row = rowOf(*list, QStringLiteral("仓库01"));
        QVERIFY(row >= 0);
        list->grid()->table()->selectRow(row);
        // Queued before the click, because the question is asked during the click.
        m_messenger.answers.enqueue(answer);
        tool(list.get(), "btnDel")->click();
        QCOMPARE(m_messenger.last(), message);
        QCOMPARE(list->rowCount(), rowsAfter);
        QCOMPARE(storedNames().size(), rowsAfter);
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前%1条").arg(rowsAfter));
        // The default is cleared only when the delete went through.
        QCOMPARE(m_session->settings().defaultCK, rowsAfter == 1 ? QString() : QStringLiteral("仓库01"));
        if (rowsAfter == 1)
            QCOMPARE(cell(*list, 0, "CKNAME"), QStringLiteral("仓库02"));
    }

    void removeFromEmptyList()
    {
        auto list = openList();
        // With nothing to delete, the page warns and asks no question.
        tool(list.get(), "btnDel")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有仓库信息。"));
    }

    void rename_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("names");
        // A cancelled or blank answer changes nothing and shows no further message.
        QTest::newRow("cancel") << std::optional<QString>() << QString()
                                << QStringList{QStringLiteral("仓库01"), QStringLiteral("仓库02")};
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << QString()
                               << QStringList{QStringLiteral("仓库01"), QStringLiteral("仓库02")};
        // A name already taken is refused, with a second message.
        QTest::newRow("taken") << std::optional<QString>(QStringLiteral("仓库02"))
                               << QStringLiteral("系统已存在该名称，请输入另一个。")
                               << QStringList{QStringLiteral("仓库01"), QStringLiteral("仓库02")};
        // The trailing space is trimmed; sorted by name, the stored names are 仓库02 and 总仓.
        QTest::newRow("renamed") << std::optional<QString>(QStringLiteral("总仓 "))
                                 << QStringLiteral("名称修改成功")
                                 << QStringList{QStringLiteral("仓库02"), QStringLiteral("总仓")};
    }
    void rename()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, message);
        QFETCH(QStringList, names);
        addWarehouses(2);
        // A bill that refers to 仓库01, so the test can check that a rename reaches referring rows
        // too.
        con().exec("INSERT INTO BUSBILL (BILLCODE, CKNAME) VALUES ('RK.1', '仓库01')");
        m_session->settings().defaultCK = QStringLiteral("仓库01");
        auto list = openList();
        WarehouseDialog dialog(*m_session, m_messenger, list.get());
        dialog.prepareEditRecord(QStringLiteral("仓库01"));
        dialog.show();
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("btnEditCode"))->isVisible());
        m_messenger.inputs.enqueue(answer);
        // The new name comes from the queued input answer.
        dialog.findChild<QPushButton*>(QStringLiteral("btnEditCode"))->click();
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("名称修改"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("请输入一个新的名称"));
        QCOMPARE(m_messenger.shown.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QCOMPARE(m_messenger.last(), message);
        QCOMPARE(storedNames(), names);
        const bool renamed = names.contains(QStringLiteral("总仓"));
        // After a successful rename the dialog closes; otherwise it stays open.
        QCOMPARE(dialog.isVisible(), !renamed);
        QCOMPARE(m_session->settings().defaultCK,
                 renamed ? QStringLiteral("总仓") : QStringLiteral("仓库01"));
        // The bill's warehouse name is compared after trimming.
        QCOMPARE(con().queryOne("SELECT CKNAME FROM BUSBILL")->text(QStringLiteral("CKNAME")).trimmed(),
                 renamed ? QStringLiteral("总仓") : QStringLiteral("仓库01"));
        // On success the dialog's name box and the list both show the new name.
        if (renamed) {
            QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("总仓"));
            QStringList shown;
            for (int r = 0; r < list->rowCount(); ++r)
                shown << cell(*list, r, "CKNAME");
            QVERIFY(shown.contains(QStringLiteral("总仓")));
        }
    }

    // A rename moves the default warehouse with it, in memory and in SysSet.ini. The file is written
    // after the commit: when it cannot be written, that is reported on its own and the rename still
    // counts as done; nothing says that saving failed.
    void renameWritesTheDefaultAfterTheCommit_data()
    {
        // Whether SysSet.ini under the test home can be written.
        QTest::addColumn<bool>("iniWritable");
        QTest::newRow("written") << true;
        QTest::newRow("settings file unwritable") << false;
    }
    void renameWritesTheDefaultAfterTheCommit()
    {
        QFETCH(bool, iniWritable);
        addWarehouses(2);
        m_session->settings().defaultCK = QStringLiteral("仓库01");
        // The existing settings file is moved aside, so this test neither reads nor damages it.
        const QString ini = m_home->file(QStringLiteral("SysSet.ini"));
        const QString kept = ini + QStringLiteral(".kept");
        // A leftover .kept file is removed first, because QFile::rename does not overwrite an
        // existing target.
        QFile::remove(kept);
        QVERIFY(!QFile::exists(ini) || QFile::rename(ini, kept));
        if (!iniWritable)
            QVERIFY(QDir().mkpath(ini)); // a folder where the file should be
        // The guard runs at scope exit, also when a failed check returns from the test early. It
        // removes the folder or the written file and puts the kept file back.
        auto restore = qScopeGuard([&] {
            QDir(ini).removeRecursively();
            QFile::remove(ini);
            if (QFile::exists(kept))
                QFile::rename(kept, ini);
        });
        auto list = openList();
        WarehouseDialog dialog(*m_session, m_messenger, list.get());
        dialog.prepareEditRecord(QStringLiteral("仓库01"));
        dialog.show();
        m_messenger.clear();
        m_messenger.inputs.enqueue(QStringLiteral("总仓"));
        dialog.findChild<QPushButton*>(QStringLiteral("btnEditCode"))->click();
        QStringList shown;
        // Each message is reduced to its kind and its text up to and including the first
        // full-width colon. For example, "error:设置未能写入 SysSet.ini：" followed by a reason keeps
        // only the part before the reason, so the reason text does not affect the comparison.
        for (const auto& m : m_messenger.shown)
            shown << m.kind + QLatin1Char(':') + m.message.section(QStringLiteral("："), 0, 0) +
                         (m.message.contains(QStringLiteral("：")) ? QStringLiteral("：") : QString());
        const QStringList expected =
            iniWritable ? QStringList{"input:请输入一个新的名称", "information:名称修改成功"}
                        : QStringList{"input:请输入一个新的名称", "error:设置未能写入 SysSet.ini：",
                                      "information:名称修改成功"};
        // The order matters: the rename question, then the write error if any, then success. The
        // rename still succeeds when the file cannot be written.
        QCOMPARE(shown.join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
        QCOMPARE(storedNames(), QStringList({"仓库02", "总仓"}));
        QCOMPARE(m_session->settings().defaultCK, QStringLiteral("总仓"));
        QVERIFY(!dialog.isVisible());
        // The file is only read back when it could be written.
        if (iniWritable)
            QCOMPARE(qv::Settings::load(m_home->path()).defaultCK, QStringLiteral("总仓"));
    }

    void exportToFile()
    {
        // The temporary folder and everything exported into it are deleted when the test ends.
        QTemporaryDir dir;
        auto list = openList();
        list->file = dir.filePath(QStringLiteral("仓库"));
        // An empty list: the warning and no file dialog.
        tool(list.get(), "btnExcel")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("没有数据可导出。"));
        // With no rows, the file dialog is never asked for.
        QCOMPARE(list->asked, 0);

        addWarehouses(3);
        list->RefreshRecord();
        m_messenger.clear();
        // Answers the question about opening the file, so the page passes the written name to
        // openExportedFile.
        m_messenger.answers.enqueue(true);
        entry(list.get(), "N6")->trigger();
        QCOMPARE(list->asked, 1);
        const QString written = list->file + QStringLiteral(".xlsx");
        QVERIFY(QFileInfo(written).size() > 0);
        QCOMPARE(m_messenger.last(), QStringLiteral("文件已经成功导出，是否现在打开该文件？"));
        QCOMPARE(list->opened, written);

        // The same name again: refused, nothing written.
        const QDateTime before = QFileInfo(written).lastModified();
        m_messenger.clear();
        tool(list.get(), "btnExcel")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
        QCOMPARE(QFileInfo(written).lastModified(), before);

        // A cancelled file dialog ends quietly.
        list->file.clear();
        m_messenger.clear();
        tool(list.get(), "btnExcel")->click();
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void layoutSavedAndRestored()
    {
        // The inner scope destroys the first page before the second one opens; closing it writes
        // the layout file checked below.
        addWarehouses(1);
        {
            auto list = openList();
            QTableView* table = list->grid()->table();
            // Columns are looked up by field, because the move below changes only visual
            // positions, not model columns.
            const int name = list->grid()->model()->columnOfField(QStringLiteral("CKNAME"));
            const int addr = list->grid()->model()->columnOfField(QStringLiteral("ADDR"));
            table->setColumnWidth(name, 222);
            list->grid()->setColumnVisible(addr, false);
            // The name column is moved to visual position 3, which must be restored on reopening.
            table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(name), 3);
            list->close();
        }
        QVERIFY(
            QFileInfo::exists(qv::GridLayoutStore::fileName(m_home->path(), QStringLiteral("frmZlCkInfo"))));
        auto list = openList();
        QTableView* table = list->grid()->table();
        const int name = list->grid()->model()->columnOfField(QStringLiteral("CKNAME"));
        const int addr = list->grid()->model()->columnOfField(QStringLiteral("ADDR"));
        QCOMPARE(table->columnWidth(name), 222);
        QVERIFY(table->isColumnHidden(addr));
        QCOMPARE(table->horizontalHeader()->visualIndex(name), 3);

        // "恢复默认表格列宽度" gives every visible column 120 and saves at once.
        entry(list.get(), "mmDefault")->trigger();
        QCOMPARE(table->columnWidth(name), 120);
        // The reset is written at once, so loading the stored layout already shows width 120 for
        // CKNAME.
        const auto saved = qv::GridLayoutStore::load(m_home->path(), QStringLiteral("frmZlCkInfo"));
        QVERIFY(saved);
        // Stored field names are compared without regard to case.
        for (const auto& c : *saved)
            if (c.field.compare(QStringLiteral("CKNAME"), Qt::CaseInsensitive) == 0)
                QCOMPARE(c.width, 120);
        saveShot(list.get(), QStringLiteral("warehouselist"));
    }
};

// Creates the QApplication that the widgets need and runs every private slot as a test. The moc
// include that follows is needed because this Q_OBJECT class is defined in the .cpp.
QTEST_MAIN(TstWarehouseList)
#include "tst_warehouselist.moc"

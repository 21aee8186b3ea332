/*
 * Tests the employee list page, the employee add and change dialog, the employee picker and the
 * warehouse dialog's keeper button, all against a live session database. initTestCase opens the
 * session once as admin and builds a three-node employee class tree whose ids stay in the member
 * fields for every test. Before each test, init empties the employee, warehouse and bill tables,
 * resets the settings that tests change, deletes the GridDB directory and clears the scripted
 * messenger. Tests seed rows with addEmployee or addSample and drive widgets by object name. They
 * then check both the messenger's record and the table contents. Modal dialogs are handled by
 * ModalDriver callbacks, which run while the dialog's own event loop is active.
 */
#include "ModalDriver.h"
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "core/ImCode.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/EmployeeStore.h"
#include "services/basedata/WarehouseStore.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/EmployeeDialog.h"
#include "ui/basedata/EmployeeListPage.h"
#include "ui/basedata/EmployeePickerDialog.h"
#include "ui/basedata/WarehouseDialog.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

using qv::EmployeeDialog;
using qv::EmployeeListPage;
using qv::EmployeePickerDialog;
using qvtest::child;
using qvtest::findNode;
using qvtest::saveShot;
using Tree = qv::ClassTreeService::Tree;

// The fixture supplies con(), m_session, m_messenger and m_home. The class ids below are filled
// once and reused by every test, because init never touches the class table.
class TstEmployeeList : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    qint64 m_sales = 0; // 销售部
    // Child of m_sales, so selecting the parent node in the tree also lists employees of this
    // group.
    qint64 m_east = 0;  // 销售部 > 华东组
    qint64 m_store = 0; // 仓储部

    // Builds the text the dialog's class box takes, id then ")" then name. For example, id 7 and a
    // department name give "7)" followed by that name. Saving such text stores classId 7, as
    // saveAndContinueWithAutoNumbers shows.
    QString classRef(qint64 id, const QString& name) { return QStringLiteral("%1)%2").arg(id).arg(name); }

    // Inserts straight through EmployeeStore, so no dialog validation or messenger output happens.
    // The sex and entry date are fixed, so editNumber can check what the change dialog loads.
    void addEmployee(const QString& code, const QString& name, qint64 classId, bool inService = true)
    {
        qv::Employee e;
        e.code = code;
        e.name = name;
        e.sex = QStringLiteral("男性");
        e.classId = classId;
        e.inService = inService;
        e.inDate = QDate(2020, 5, 6);
        qv::EmployeeStore(con()).add(e, QStringLiteral("admin"));
    }

    // Two employees are in service, one in the parent department and one in its child group. The
    // third is in the store department and has left. Tree filter, state search and picker rows all
    // rely on this mix.
    void addSample()
    {
        addEmployee(QStringLiteral("E00001"), QStringLiteral("张三"), m_sales);
        addEmployee(QStringLiteral("E00002"), QStringLiteral("李四"), m_east);
        addEmployee(QStringLiteral("E00003"), QStringLiteral("王五"), m_store, false);
    }

    std::unique_ptr<EmployeeListPage> openList()
    {
        return qvtest::showList<EmployeeListPage>(*m_session, m_messenger);
    }

    // Employee codes in the grid's row order, so a comparison checks both filtering and sorting.
    static QStringList codes(const qv::GridModel* model)
    {
        return qvtest::fieldTexts(model->rows(), QStringLiteral("EMPCODE"));
    }
    static QString cell(EmployeeListPage& list, int row, const char* field)
    {
        return qvtest::cellText(list.grid(), row, field);
    }
    // Reads codes from the table itself, sorted, independently of what any grid shows.
    QStringList storedCodes()
    {
        return qvtest::storedTexts(con(), QStringLiteral("SELECT EMPCODE FROM ZLEMPLOYEE ORDER BY EMPCODE"),
                                   QStringLiteral("EMPCODE"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Closing a test's last window must not end the application before the remaining tests
        // run.
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        actAs(QStringLiteral("admin"));
        m_session->rights.load(con(), QStringLiteral("admin"));
        // Old classes are removed first, so parent 0 makes the two departments the only top-level
        // nodes.
        con().exec(QStringLiteral("DELETE FROM ZLEMPLOYEECLASS"));
        qv::ClassTreeService classes(con());
        m_sales = classes.addClass(Tree::Employee, 0, QStringLiteral("销售部"));
        m_east = classes.addClass(Tree::Employee, m_sales, QStringLiteral("华东组"));
        m_store = classes.addClass(Tree::Employee, 0, QStringLiteral("仓储部"));
    }

    void init()
    {
        // Classes are kept here, unlike these tables, so the ids from initTestCase stay valid.
        for (const char* table : {"ZLEMPLOYEE", "ZLCKINFO", "BUSBILL"})
            con().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        m_session->settings().iPageSize = 50;
        // Auto numbering off and no default employee is the starting state. Tests that need
        // otherwise set it themselves.
        m_session->settings().autoEmpCode = 0;
        m_session->settings().defaultEmp.clear();
        // Removes whatever an earlier list page wrote under GridDB in the fixture home, so it
        // cannot carry over into this test.
        QDir(m_home->file(QStringLiteral("GridDB"))).removeRecursively();
        qvtest::resetMessenger(m_messenger);
    }

    void windowAndMenus()
    {
        addSample();
        auto list = openList();
        QCOMPARE(list->windowTitle(), QStringLiteral("员工资料管理"));
        QCOMPARE(list->moduleMenuName(), QStringLiteral("mmEmp"));
        // The button keeps the object name btnPrint but is captioned as an import button, and it
        // must be usable.
        QCOMPARE(list->button(QStringLiteral("btnPrint"))->text(), QStringLiteral("导入"));
        QVERIFY(list->button(QStringLiteral("btnPrint"))->isVisible());
        QVERIFY(list->button(QStringLiteral("btnPrint"))->isEnabled());
        QCOMPARE(child<QAction>(list.get(), "N9")->text(), QStringLiteral("生成拼音简码"));
        QCOMPARE(list->classTree()->refreshAction()->text(), QStringLiteral("刷新类别"));
        const QStringList captions{"工号",     "姓名",     "性别",   "联系电话", "联系地址", "入职日期",
                                   "备注说明", "在职状态", "操作员", "拼音简码", "录入时间", "最后修改时间"};
        // Twelve grid columns, checked by header text in order.
        QCOMPARE(list->grid()->model()->columnCount(), captions.size());
        for (int c = 0; c < captions.size(); ++c)
            QCOMPARE(list->grid()->model()->headerData(c, Qt::Horizontal).toString(), captions.at(c));
        // Those who left stay in the list, in grey.
        QCOMPARE(codes(list->grid()->model()), (QStringList{"E00001", "E00002", "E00003"}));
        // Row 2 is the departed employee. The state column shows the word rather than the stored
        // flag.
        QCOMPARE(cell(*list, 2, "EMPSTATE"), QStringLiteral("离职"));
        // Only departed rows use the grey foreground 128,128,128. The in-service row 0 must
        // differ.
        QCOMPARE(list->grid()->model()->index(2, 1).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(128, 128, 128));
        QVERIFY(list->grid()->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>() !=
                QColor(128, 128, 128));

        list->fieldBox()->showPopup();
        list->fieldBox()->hidePopup();
        QStringList names, shown;
        // searchFields pairs database column names with captions. Some captions are shorter than
        // the grid headers, e.g. phone and address.
        for (const auto& f : list->searchFields()) {
            names << f.column;
            shown << f.caption;
        }
        QCOMPARE(names, (QStringList{"EmpCode", "EmpName", "EmpSex", "EmpPhone", "EmpAddr", "EmpState",
                                     "IMCode", "EmpNote"}));
        QCOMPARE(shown,
                 (QStringList{"工号", "姓名", "性别", "电话", "地址", "职员状态", "拼音简码", "备注"}));
        saveShot(list.get(), QStringLiteral("employeelist"));
    }

    void treeFilter_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("shown");
        // The root node lists every employee, including the one who left.
        QTest::newRow("root") << QStringLiteral("所有类别") << QStringList{"E00001", "E00002", "E00003"};
        // A department shows its own employees plus those of its child group.
        QTest::newRow("with the group below") << QStringLiteral("销售部") << QStringList{"E00001", "E00002"};
        QTest::newRow("group") << QStringLiteral("华东组") << QStringList{"E00002"};
        QTest::newRow("store") << QStringLiteral("仓储部") << QStringList{"E00003"};
    }
    void treeFilter()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, shown);
        addSample();
        auto list = openList();
        // Selects the group first, so the tested node is normally a change of current item. For
        // the group row itself, the second call reselects the same item and the filter must still
        // hold.
        list->classTree()->setCurrentItem(findNode(list->classTree(), QStringLiteral("华东组")));
        list->classTree()->setCurrentItem(findNode(list->classTree(), node));
        QCOMPARE(codes(list->grid()->model()), shown);
    }

    // The rows show the order of checks. The code is checked first. A blank name is reported
    // before a missing class, then the class, then a duplicate code.
    void validation_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withClass");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank number") << QStringLiteral(" ") << QStringLiteral("赵六") << true
                                      << QStringLiteral("工号不能为空。") << QStringLiteral("edtCode");
        QTest::newRow("blank name before class")
            << QStringLiteral("E9") << QString() << false << QStringLiteral("姓名不能为空。")
            << QStringLiteral("edtName");
        QTest::newRow("blank department") << QStringLiteral("E9") << QStringLiteral("赵六") << false
                                          << QStringLiteral("请选择所属部门。") << QStringLiteral("edtClass");
        // A leading space still collides with the stored code, so the code is compared trimmed.
        QTest::newRow("number taken")
            << QStringLiteral(" E00001") << QStringLiteral("赵六") << true
            << QStringLiteral("系统已存在相同的工号。") << QStringLiteral("edtCode");
    }
    void validation()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, withClass);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        addEmployee(QStringLiteral("E00001"), QStringLiteral("张三"), m_sales);
        EmployeeDialog dialog(*m_session, m_messenger);
        // Captured just before the dialog fills its default entry date, which must fall on a day
        // since then.
        const QDate preparedOn = QDate::currentDate();
        dialog.prepareAddRecord();
        dialog.show();
        dialog.activateWindow();
        // Focus checks below only work once the dialog is the active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(child<QComboBox>(&dialog, "cbbSex")->currentText(), QStringLiteral("男性"));
        QCOMPARE(child<QComboBox>(&dialog, "cbbState")->currentText(), QStringLiteral("在职"));
        QVERIFY(qvtest::isDaySince(child<QDateEdit>(&dialog, "dDate")->date(), preparedOn));
        dialog.codeEdit()->setText(code);
        child<QLineEdit>(&dialog, "edtName")->setText(name);
        if (withClass)
            child<QLineEdit>(&dialog, "edtClass")->setText(classRef(m_sales, QStringLiteral("销售部")));
        child<QPushButton>(&dialog, "btnSave")->click();
        // Exactly one warning per failed save. Focus moves to the offending box, nothing is
        // stored, and the typed code is left untrimmed in the box.
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("系统警告"));
        QCOMPARE(m_messenger.last(), message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(storedCodes(), QStringList{QStringLiteral("E00001")});
        QCOMPARE(dialog.codeEdit()->text(), code);
    }

    // With the highest existing code at 00004, auto numbering offers 00005. After a saved record
    // it offers 00006 for the next one.
    void saveAndContinueWithAutoNumbers()
    {
        addEmployee(QStringLiteral("E00004"), QStringLiteral("老员工"), m_sales);
        m_session->settings().autoEmpCode = 1;
        auto list = openList();
        EmployeeDialog dialog(*m_session, m_messenger, list.get());
        dialog.prepareAddRecord();
        dialog.show();
        QVERIFY(child<QCheckBox>(&dialog, "btnAutoCode")->isChecked());
        // The code box is locked while automatic numbering is ticked.
        QVERIFY(!dialog.codeEdit()->isEnabled());
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("E00005"));
        child<QLineEdit>(&dialog, "edtName")->setText(QStringLiteral(" 赵六 "));
        // The quick code is derived from the name as typed, spaces included, when the name
        // changes.
        QCOMPARE(child<QLineEdit>(&dialog, "edtIMCode")->text(), qv::imCode(QStringLiteral(" 赵六 ")));
        // Index 1 of the sex box is stored as the female value checked below.
        child<QComboBox>(&dialog, "cbbSex")->setCurrentIndex(1);
        child<QLineEdit>(&dialog, "edtClass")->setText(classRef(m_east, QStringLiteral("华东组")));
        child<QDateEdit>(&dialog, "dDate")->setDate(QDate(2021, 3, 4));
        child<QPlainTextEdit>(&dialog, "mmNote")->setPlainText(QStringLiteral(" 夜班 "));
        // Ticking this makes the saved employee the default handling person. After the save the
        // tick is cleared for the next record.
        child<QCheckBox>(&dialog, "btnDefault")->setChecked(true);
        saveShot(&dialog, QStringLiteral("employee-dialog"));
        child<QPushButton>(&dialog, "btnSave")->click();
        // The dialog stays open for another entry and proposes the next number.
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，可继续录入下笔记录。"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("E00006"));
        QVERIFY(!child<QCheckBox>(&dialog, "btnDefault")->isChecked());

        const auto stored = qv::EmployeeStore(con()).find(QStringLiteral("E00005"));
        QVERIFY(stored);
        // The name and note are stored trimmed, while the class comes from the id before ")".
        QCOMPARE(stored->name, QStringLiteral("赵六"));
        QCOMPARE(stored->sex, QStringLiteral("女性"));
        QCOMPARE(stored->classId, std::optional<qint64>(m_east));
        QCOMPARE(stored->inDate, QDate(2021, 3, 4));
        QCOMPARE(stored->note, QStringLiteral("夜班"));
        QVERIFY(stored->inService);
        // The default handling person, in memory and in the file.
        QCOMPARE(m_session->settings().defaultEmp, QStringLiteral("赵六"));
        QCOMPARE(qv::Settings::load(m_home->path()).defaultEmp, QStringLiteral("赵六"));
        // The dialog's parent list is refreshed, so it shows the new code.
        QCOMPARE(codes(list->grid()->model()), (QStringList{"E00004", "E00005"}));

        // Unticking the automatic numbers is stored and frees the box.
        child<QCheckBox>(&dialog, "btnAutoCode")->click();
        QVERIFY(dialog.codeEdit()->isEnabled());
        QVERIFY(dialog.codeEdit()->text().isEmpty());
        QCOMPARE(qv::Settings::load(m_home->path()).autoEmpCode, 0);
        QCOMPARE(m_session->settings().autoEmpCode, 0);
    }

    // The dialog of a change: the default tick follows DefaultEmp; a number another employee has is refused.
    void editNumber_data()
    {
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        // Another employee's code is refused: the dialog stays open and the table is unchanged.
        QTest::newRow("taken") << QStringLiteral("E00001")
                               << QStringLiteral("系统已存在相同工号，请重新输入。")
                               << QStringList{"E00001", "E00002", "E00003"};
        // A free code replaces the changed employee's code and the dialog closes. The stored codes
        // sort E00009 last.
        QTest::newRow("free") << QStringLiteral("E00009") << QStringLiteral("保存成功，即将关闭该窗口。")
                              << QStringList{"E00001", "E00003", "E00009"};
    }
    void editNumber()
    {
        QFETCH(QString, newCode);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        // Row 1 of the list is E00002, whose name is also on a bill and set as default employee.
        addSample();
        con().exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLMAN) VALUES ('CK.1', '李四')"));
        m_session->settings().defaultEmp = QStringLiteral("李四");
        auto list = openList();
        list->grid()->table()->selectRow(1);
        // Each flag starts opposite to its expected value, so an assertion fails if the callback
        // never ran.
        bool ticked = false, codeEnabled = false, autoEnabled = true, visibleAfter = false;
        QString sexLabel, klass, date;
        // Reads the loaded state first, then changes the code and saves. If the dialog is still
        // open, it is rejected so the modal call returns.
        qvtest::ModalDriver driver([&](QDialog* d) {
            ticked = child<QCheckBox>(d, "btnDefault")->isChecked();
            codeEnabled = child<QLineEdit>(d, "edtCode")->isEnabled();
            autoEnabled = child<QCheckBox>(d, "btnAutoCode")->isEnabled();
            sexLabel = child<QLabel>(d, "lbSex")->text();
            klass = child<QLineEdit>(d, "edtClass")->text();
            date = child<QDateEdit>(d, "dDate")->date().toString(Qt::ISODate);
            child<QLineEdit>(d, "edtCode")->setText(newCode);
            child<QPushButton>(d, "btnSave")->click();
            visibleAfter = d->isVisible();
            if (visibleAfter)
                d->reject();
        });
        list->button(QStringLiteral("btnMod"))->click();
        QVERIFY(driver.acted());
        QVERIFY(ticked);
        QVERIFY(codeEnabled);
        // In a change, the auto-number box is disabled and the code box is editable.
        QVERIFY(!autoEnabled);
        // The sex label takes its caption from the list's column header.
        QCOMPARE(sexLabel, QStringLiteral("性别")); // the list's caption
        QCOMPARE(klass, classRef(m_east, QStringLiteral("华东组")));
        QCOMPARE(date, QStringLiteral("2020-05-06"));
        QCOMPARE(m_messenger.last(), message);
        // Only the refused code leaves the dialog open.
        QCOMPARE(visibleAfter, newCode == QStringLiteral("E00001"));
        QCOMPARE(storedCodes(), stored);
        // Bills keep the name they were saved with.
        QCOMPARE(
            con().queryOne(QStringLiteral("SELECT BILLMAN FROM BUSBILL"))->text(QStringLiteral("BILLMAN")),
            QStringLiteral("李四"));
        // The grid row is updated in place after a successful change.
        if (newCode == QStringLiteral("E00009"))
            QCOMPARE(cell(*list, 1, "EMPCODE"), QStringLiteral("E00009"));
    }

    // "职员状态" is searched by the words the grid shows, or 1/0, with or without "精确查询".
    void stateSearch_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("在职") << QStringLiteral("在职") << false << QStringList{"E00001", "E00002"};
        QTest::newRow("离职 exact") << QStringLiteral("离职") << true << QStringList{"E00003"};
        // "1" with exact matching finds the in-service employees, like the state word does.
        QTest::newRow("1 exact") << QStringLiteral("1") << true << QStringList{"E00001", "E00002"};
    }
    void stateSearch()
    {
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QStringList, shown);
        addSample();
        auto list = openList();
        // Cleared after opening, so any message counted below came from the search alone.
        m_messenger.clear();
        list->SearchRecord(QStringLiteral("EmpState"), key, exact);
        // On failure, prints the unexpected message.
        QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.last()));
        QCOMPARE(codes(list->grid()->model()), shown);
    }

    // Employees named on bills may still be deleted; the bills keep the name.
    void remove_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("no") << false << QStringList{"E00001", "E00002", "E00003"};
        // Deleting E00002 succeeds even though a bill names that employee. The bill keeps the
        // name.
        QTest::newRow("yes") << true << QStringList{"E00001", "E00003"};
    }
    void remove()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, left);
        addSample();
        con().exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLMAN) VALUES ('CK.1', '李四')"));
        auto list = openList();
        list->grid()->table()->selectRow(1);
        // The answer is queued before the click, because the delete question consumes it.
        m_messenger.answers.enqueue(answer);
        list->button(QStringLiteral("btnDel"))->click();
        // Only the question is shown, with no further warning about bills.
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.last(), QStringLiteral("是否真的要删除该员工资料。"));
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("系统询问"));
        QCOMPARE(storedCodes(), left);
        QCOMPARE(codes(list->grid()->model()), left);
        QCOMPARE(
            con().queryOne(QStringLiteral("SELECT BILLMAN FROM BUSBILL"))->text(QStringLiteral("BILLMAN")),
            QStringLiteral("李四"));
    }

    void emptyList_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("change") << QStringLiteral("btnMod") << QStringLiteral("当前没有员工记录。");
        QTest::newRow("delete") << QStringLiteral("btnDel") << QStringLiteral("当前没有员工记录。");
        // The quick-code action words its empty-list warning differently from the buttons.
        QTest::newRow("quick codes") << QStringLiteral("N9") << QStringLiteral("当前没有职员记录。");
    }
    void emptyList()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        // No employees are seeded, so every action meets an empty list.
        auto list = openList();
        // N9 is a menu action, not a button, so it is triggered rather than clicked.
        if (action == QStringLiteral("N9"))
            list->findChild<QAction*>(action)->trigger();
        else
            list->button(action)->click();
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), message);
    }

    void quickCodes()
    {
        addSample();
        // Every quick code is overwritten with X, so regeneration can be seen in the table.
        con().exec(QStringLiteral("UPDATE ZLEMPLOYEE SET IMCODE='X'"));
        auto list = openList();
        child<QAction>(list.get(), "N9")->trigger();
        QCOMPARE(m_messenger.last(), QStringLiteral("生成拼音简码成功。刷新数据后可看到效果"));
        const auto r = con().queryOne(QStringLiteral("SELECT IMCODE FROM ZLEMPLOYEE WHERE EMPCODE='E00002'"));
        // The stored code is compared trimmed against the one derived from the name.
        QCOMPARE(r->text(QStringLiteral("IMCODE")).trimmed(), qv::imCode(QStringLiteral("李四")));
        // The grid still shows X. As the success message says, the codes appear only after a data
        // refresh.
        QCOMPARE(cell(*list, 1, "IMCODE"), QStringLiteral("X"));
    }

    // The picker offers employees in service only; the key search keeps case.
    void picker_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all in service") << QString() << QString() << QStringList{"E00001", "E00002"};
        QTest::newRow("department") << QString() << QStringLiteral("华东组") << QStringList{"E00002"};
        // A departed employee is not found even by name.
        QTest::newRow("left, by name") << QStringLiteral("王五") << QString() << QStringList{};
        QTest::newRow("lower-case quick code") << QStringLiteral("zs") << QString() << QStringList{};
        // With the group node selected, the key search still returns an employee from the parent
        // department. The key search does not keep the tree filter, and its match is
        // case-sensitive.
        QTest::newRow("upper-case quick code")
            << QStringLiteral("ZS") << QStringLiteral("华东组") << QStringList{"E00001"};
    }
    void picker()
    {
        QFETCH(QString, key);
        QFETCH(QString, node);
        QFETCH(QStringList, shown);
        addSample();
        EmployeePickerDialog picker(*m_session, m_messenger);
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("员工选择"));
        if (!node.isEmpty())
            picker.classTree()->setCurrentItem(findNode(picker.classTree(), node));
        if (!key.isEmpty()) {
            // The Return key press needs the picker to be the active window.
            picker.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&picker));
            picker.searchEdit()->setFocus();
            picker.searchEdit()->setText(key);
            QTest::keyClick(picker.searchEdit(), Qt::Key_Return);
        }
        QCOMPARE(codes(picker.grid()->model()), shown);
        // The picker searches without showing any message.
        QVERIFY(m_messenger.shown.isEmpty());
        saveShot(&picker, QStringLiteral("employee-picker"));
    }

    void pickerChooseFromEmptyList()
    {
        // The only employee has left, so the picker loads no rows.
        addEmployee(QStringLiteral("E00003"), QStringLiteral("王五"), m_store, false);
        EmployeePickerDialog picker(*m_session, m_messenger);
        picker.load();
        QCOMPARE(picker.rowCount(), 0);
        child<QToolButton>(&picker, "btnSelect")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("没有职员信息。"));
        // The warning is shown and nothing counts as chosen.
        QVERIFY(!picker.m_chosen);
    }

    // The keeper box of the warehouse dialog takes the name of the employee chosen in the picker.
    void warehouseKeeperPicked_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("keeper");
        QTest::newRow("chosen") << true << QStringLiteral("李四");
        QTest::newRow("closed") << false << QStringLiteral("原仓管");
    }
    void warehouseKeeperPicked()
    {
        QFETCH(bool, choose);
        QFETCH(QString, keeper);
        addSample();
        // The name is padded with spaces. The keeper box must receive it trimmed.
        con().exec(QStringLiteral("UPDATE ZLEMPLOYEE SET EMPNAME='  李四  ' WHERE EMPCODE='E00002'"));
        qv::WarehouseDialog dialog(*m_session, m_messenger);
        dialog.prepareAddRecord();
        dialog.show();
        auto* man = child<QLineEdit>(&dialog, "edtMan");
        man->setText(QStringLiteral("原仓管"));
        QStringList offered;
        qvtest::ModalDriver driver([&](QDialog* d) {
            auto* p = qobject_cast<EmployeePickerDialog*>(d);
            offered = codes(p->grid()->model());
            if (choose) {
                // Row 1 is E00002. A double click on it chooses that employee and closes the
                // picker.
                p->grid()->table()->selectRow(1);
                Q_EMIT p->grid()->table()->doubleClicked(p->grid()->model()->index(1, 0));
            } else {
                // Closing without a choice leaves the keeper box as it was.
                child<QToolButton>(d, "btnClose")->click();
            }
        });
        child<QToolButton>(&dialog, "btnSelMan")->click();
        QVERIFY(driver.acted());
        // The modal dialog that opened has the object name frmSelectEmp.
        QCOMPARE(driver.seen(), QStringLiteral("frmSelectEmp"));
        QCOMPARE(offered, (QStringList{"E00001", "E00002"}));
        QCOMPARE(man->text(), keeper);
        // Picking a keeper does not close the warehouse dialog.
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TstEmployeeList)
#include "tst_employeelist.moc"

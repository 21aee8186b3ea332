/*
 * Tests the lookup list dialog, which lists the ZLTYPE rows of one kind, and the entry dialog it
 * opens to add or change a name. Before each test, init resets the table to two rows of kind 10
 * and one of kind 11. One of the kind-10 rows is stored with a trailing space. The stored helper
 * reads the raw names in ID order from the database, and shown reads what the grid displays, so
 * each test can compare both. Modal windows opened by choose() or by the add and change buttons
 * are answered by ModalDriver callbacks, and questions by answers queued on the scripted
 * messenger.
 */
#include "ModalDriver.h"
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "services/basedata/LookupStore.h"
#include "services/session/Session.h"
#include "ui/basedata/LookupEntryDialog.h"
#include "ui/basedata/LookupListDialog.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

using qv::LookupEntryDialog;
using qv::LookupListDialog;
using qv::LookupStore;
using qvtest::ModalDriver;
using qvtest::saveShot;

namespace {

QPushButton* button(QWidget* form, const char* name)
{
    // Searches all descendants of the form by object name.
    auto* b = form->findChild<QPushButton*>(QString::fromLatin1(name));
    Q_ASSERT(b);
    return b;
}

} // namespace

class TstLookupList : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    // Stored names of a kind in ID order.
    QStringList stored(int kind)
    {
        QStringList out;
        // The kind is bound as a parameter, so other kinds never appear in the result.
        for (const auto& r :
             con().query(QStringLiteral("SELECT TYPENAME FROM ZLTYPE WHERE TYPE=? ORDER BY ID"), {kind}))
            out << r.text("TYPENAME");
        return out;
    }
    // What the grid shows, top to bottom.
    static QStringList shown(LookupListDialog& window)
    {
        QStringList out;
        const qv::GridModel* model = window.grid()->model();
        // The column is found by field name, because ID and TYPE are hidden columns in the same
        // model.
        const int column = model->columnOfField(QStringLiteral("TYPENAME"));
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, column).data().toString();
        return out;
    }

    std::unique_ptr<LookupListDialog> openWindow(int kind)
    {
        // The window is loaded with a kind before show. processEvents lets showing and layout
        // finish before tests read row heights or cell rectangles.
        auto window = std::make_unique<LookupListDialog>(*m_session, m_messenger);
        window->load(kind);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
    }

    void init()
    {
        con().exec(QStringLiteral("DELETE FROM ZLTYPE"));
        // Insertion order sets the ids: kind 10 purchase entry, kind 11 sales exit, then the kind
        // 10 return entry.
        LookupStore store(con());
        store.add(10, QStringLiteral("采购入库"));
        store.add(11, QStringLiteral("销售出库"));
        // Stored with a trailing space, as older data may hold it.
        con().exec(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?)"),
                   {QStringLiteral("退货入库 "), 10});
        qvtest::resetMessenger(m_messenger);
    }

    void titles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        // Each kind number opens the window under its own title.
        QTest::newRow("1") << 1 << "商品颜色管理";
        QTest::newRow("2") << 2 << "商品品牌管理";
        QTest::newRow("3") << 3 << "规格型号管理";
        QTest::newRow("6") << 6 << "计量单位管理";
        QTest::newRow("7") << 7 << "结算方式管理";
        QTest::newRow("10") << 10 << "入库类型管理";
        QTest::newRow("11") << 11 << "出库类型管理";
    }
    void titles()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        auto window = openWindow(kind);
        QCOMPARE(window->windowTitle(), title);
    }

    void showsOnlyItsKind()
    {
        auto window = openWindow(10);
        // Only kind 10 rows are shown, in ID order, with the trailing space as stored.
        QCOMPARE(shown(*window), (QStringList{"采购入库", "退货入库 "}));
        const qv::GridModel* model = window->grid()->model();
        const QTableView* table = window->grid()->table();
        QVERIFY(table->isColumnHidden(model->columnOfField(QStringLiteral("ID"))));
        QVERIFY(table->isColumnHidden(model->columnOfField(QStringLiteral("TYPE"))));
        const int name = model->columnOfField(QStringLiteral("TYPENAME"));
        QVERIFY(!table->isColumnHidden(name));
        QCOMPARE(model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("名称"));
        // Rows are 23 pixels high, whole rows are selected, and cells are read-only.
        QCOMPARE(table->rowHeight(0), 23);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        const QList<std::pair<const char*, QString>> captions = {{"BitBtn1", "选择(&S)"},
                                                                 {"btnAdd", "新增(&A)"},
                                                                 {"btnMod", "修改(&M)"},
                                                                 {"btnDel", "删除(&D)"},
                                                                 {"btnClose", "关闭(&C)"}};
        for (const auto& [objectName, caption] : captions)
            QCOMPARE(button(window.get(), objectName)->text(), caption);
        // The select button's text is red.
        QCOMPARE(button(window.get(), "BitBtn1")->palette().color(QPalette::ButtonText), QColor(Qt::red));
        QVERIFY(!window->grid()->isEmptyTextShown());
        saveShot(window.get(), QStringLiteral("lookuplist"));

        // Kind 3 has no rows, so the grid shows its empty-list text instead.
        auto empty = openWindow(3);
        QCOMPARE(empty->grid()->model()->rowCount(), 0);
        QVERIFY(empty->grid()->isEmptyTextShown());
    }

    void chooseReturnsTrimmedText_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("button") << false;
        QTest::newRow("double click") << true;
    }
    // Row 1 holds the name with a trailing space. Both ways of choosing return it trimmed, accept
    // the dialog and hide it.
    void chooseReturnsTrimmedText()
    {
        QFETCH(bool, doubleClick);
        auto window = openWindow(10);
        QTableView* table = window->grid()->table();
        table->selectRow(1);
        if (doubleClick) {
            const int name = window->grid()->model()->columnOfField(QStringLiteral("TYPENAME"));
            const QRect cell = table->visualRect(window->grid()->model()->index(1, name));
            // A press and a release come before the double click, as a real mouse sends them.
            QTest::mousePress(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            button(window.get(), "BitBtn1")->click();
        }
        QCOMPARE(window->chosenName(), QStringLiteral("退货入库"));
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QVERIFY(!window->isVisible());
    }

    // Choosing with nothing listed keeps the window open and returns no name, without any message.
    void chooseOnEmptyListDoesNothing()
    {
        auto window = openWindow(3);
        button(window.get(), "BitBtn1")->click();
        QVERIFY(window->isVisible());
        QVERIFY(window->chosenName().isEmpty());
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void showMEReturnsTheChoice()
    {
        LookupListDialog window(*m_session, m_messenger);
        ModalDriver driver(
            [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click(); });
        // choose runs the window modally and returns the first row's name when the select button
        // is used. It returns an empty string when the window is closed.
        QCOMPARE(window.choose(10), QStringLiteral("采购入库"));
        QVERIFY(driver.acted());
        QCOMPARE(driver.seen(), QStringLiteral("frmGroup"));

        LookupListDialog closed(*m_session, m_messenger);
        ModalDriver closer(
            [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); });
        QCOMPARE(closed.choose(10), QString());
        QVERIFY(closer.acted());
    }

    void addStoresItsKind_data()
    {
        QTest::addColumn<bool>("enterKey");
        QTest::newRow("save button") << false;
        QTest::newRow("enter in the name box") << true;
    }
    void addStoresItsKind()
    {
        QFETCH(bool, enterKey);
        auto window = openWindow(10);
        QString title;
        // Starts non-empty, so the empty comparison proves that saving cleared the name box.
        QString afterSave = QStringLiteral("unset");
        bool codeHidden = false;
        ModalDriver driver([&](QDialog* d) {
            auto* entry = qobject_cast<LookupEntryDialog*>(d);
            // Only the entry dialog is acted on. The callback returns early for any other dialog.
            if (!entry)
                return;
            title = entry->windowTitle();
            // The code box is hidden when adding.
            codeHidden = !entry->codeEdit()->isVisible();
            // The surrounding spaces are dropped when stored.
            entry->nameEdit()->setText(QStringLiteral("  调拨入库 "));
            if (enterKey)
                QTest::keyClick(entry->nameEdit(), Qt::Key_Return);
            else
                entry->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
            afterSave = entry->nameEdit()->text();
            // Ready for the next entry; the dialog stays open until closed.
            if (entry->isVisible())
                entry->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        });
        button(window.get(), "btnAdd")->click();
        QVERIFY(driver.acted());
        QCOMPARE(driver.seen(), QStringLiteral("frmEditType"));
        // timedOut would mean the callback never closed the dialog in time.
        QVERIFY(!driver.timedOut());
        QCOMPARE(title, QStringLiteral("新增记录"));
        QVERIFY(codeHidden);
        QCOMPARE(afterSave, QString());
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，可继续录入下笔记录。"));
        // The new name is stored trimmed under kind 10 after the existing rows. Kind 11 is
        // untouched, and the list grid is refreshed.
        QCOMPARE(stored(10), (QStringList{"采购入库", "退货入库 ", "调拨入库"}));
        QCOMPARE(stored(11), QStringList{"销售出库"});
        QCOMPARE(shown(*window), (QStringList{"采购入库", "退货入库 ", "调拨入库"}));
    }

    void addBlankRefused()
    {
        auto window = openWindow(10);
        // Built directly on the list's grid. entryKind must be set before prepareAddRecord, so a
        // saved row would get kind 10.
        LookupEntryDialog entry(*m_session, m_messenger, window->grid(), window.get());
        entry.entryKind = 10;
        entry.prepareAddRecord();
        entry.show();
        QCOMPARE(entry.findChild<QLabel*>(QStringLiteral("lbName"))->text(), QStringLiteral("输入名称"));
        saveShot(&entry, QStringLiteral("edittype"));
        // A name of spaces only counts as blank, and the row count stays 2.
        entry.nameEdit()->setText(QStringLiteral("   "));
        button(&entry, "btnSave")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("名称不能为空。"));
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("系统警告"));
        QCOMPARE(stored(10).size(), 2);
    }

    void editChangesTheCurrentRow()
    {
        auto window = openWindow(10);
        // Row 1 holds the name with a trailing space. The change dialog proposes it trimmed.
        window->grid()->table()->selectRow(1);
        QString proposed;
        QString title;
        ModalDriver driver([&](QDialog* d) {
            auto* entry = qobject_cast<LookupEntryDialog*>(d);
            if (!entry)
                return;
            title = entry->windowTitle();
            proposed = entry->nameEdit()->text();
            entry->nameEdit()->setText(QStringLiteral("采购退货 "));
            entry->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        });
        button(window.get(), "btnMod")->click();
        QVERIFY(driver.acted());
        QVERIFY(!driver.timedOut());
        QCOMPARE(title, QStringLiteral("修改记录"));
        QCOMPARE(proposed, QStringLiteral("退货入库"));
        // After a successful change the dialog closes. The new name replaces the old one, stored
        // trimmed, and the grid follows.
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，即将关闭该窗口。"));
        QCOMPARE(stored(10), (QStringList{"采购入库", "采购退货"}));
        QCOMPARE(shown(*window), (QStringList{"采购入库", "采购退货"}));
    }

    void editOnEmptyListWarns()
    {
        auto window = openWindow(3);
        // The rejecting callback only matters if a dialog opens, and none should.
        ModalDriver driver([](QDialog* d) { d->reject(); });
        button(window.get(), "btnMod")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有数据。"));
        // Lets any pending modal dialog appear before checking that none did.
        QCoreApplication::processEvents();
        QVERIFY(!driver.acted());
    }

    // A change of an entry that someone else deleted meanwhile: the warning, and the dialog stays open.
    void editOfVanishedEntryWarns()
    {
        auto window = openWindow(10);
        window->grid()->table()->selectRow(0);
        LookupEntryDialog entry(*m_session, m_messenger, window->grid(), window.get());
        entry.entryKind = 10;
        // The dialog loads row 0, then the row is deleted behind its back before saving.
        QVERIFY(entry.prepareEditRecord());
        entry.show();
        con().exec(QStringLiteral("DELETE FROM ZLTYPE WHERE TYPENAME=?"), {QStringLiteral("采购入库")});
        entry.nameEdit()->setText(QStringLiteral("新名称"));
        button(&entry, "btnSave")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        // The warning is the prefix plus the missing-item text. The dialog stays open with the
        // typed name, and the grid is not refreshed.
        QCOMPARE(m_messenger.last(), QStringLiteral("提示：") + QStringLiteral("该项目不存在。"));
        QVERIFY(entry.isVisible());
        QCOMPARE(entry.nameEdit()->text(), QStringLiteral("新名称"));
        QCOMPARE(shown(*window).first(), QStringLiteral("采购入库"));
    }

    void remove_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void remove()
    {
        QFETCH(bool, confirm);
        auto window = openWindow(10);
        window->grid()->table()->selectRow(0);
        // The confirmation is queued before the click, because the delete question consumes it.
        m_messenger.answers.enqueue(confirm);
        button(window.get(), "btnDel")->click();
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.shown.first().kind, QStringLiteral("question"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("确定要删除选中的项目吗？"));
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("系统询问"));
        // Confirming removes the first kind-10 row from both the table and the grid. Declining
        // leaves both as they were, and kind 11 never changes.
        const QStringList expected =
            confirm ? QStringList{"退货入库 "} : QStringList{"采购入库", "退货入库 "};
        QCOMPARE(stored(10), expected);
        QCOMPARE(shown(*window), expected);
        QCOMPARE(stored(11), QStringList{"销售出库"});
    }
};

QTEST_MAIN(TstLookupList)
#include "tst_lookuplist.moc"

/*
 * Tests two column settings dialogs. ColumnSettingsDialog lists a GridView's columns with
 * visibility ticks and, in editing mode, a rename button. On a confirmed save it hides or shows
 * grid columns and stores captions in SYSFIELDINFO and in the session's caption store, under a
 * flag taken from the form name. BillColumnsDialog does the visibility part for a plain
 * QTableView. Every test starts with an empty SYSFIELDINFO, a reloaded caption store, a reset
 * messenger and a fresh four-column grid whose third column is hidden. The messenger's answers
 * queue replies to yes/no confirmations and its inputs queue replies to text prompts, where
 * nullopt means cancel. ModalDriver acts on modal dialogs opened through ShowMe or a menu action.
 */
#include "ModalDriver.h"
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "services/layout/FieldCaptionStore.h"
#include "services/session/Session.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/dialogs/ColumnSettingsDialog.h"
#include "ui/basedata/WarehouseListPage.h"
#include "ui/bills/BillColumnsDialog.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

using qvtest::saveShot;

// Lets std::optional<QString> be used as a QTest data column in editName_data.
Q_DECLARE_METATYPE(std::optional<QString>)

using qv::FieldCaptionStore;
using qv::ColumnSettingsDialog;
using qv::BillColumnsDialog;

namespace {

// Q_ASSERT only fires in debug builds; in other builds a missing name returns null.
QPushButton* button(QWidget* form, const char* name)
{
    auto* b = form->findChild<QPushButton*>(QString::fromLatin1(name));
    Q_ASSERT(b);
    return b;
}

// Renders each row as "[x]" or "[ ]" from column 0's check state, then the text of every other
// column, hidden ones included, e.g. "[x] 单据号 BILLNO". Every cell must have an item.
QStringList rowsOf(const QTableWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r) {
        QString row =
            list->item(r, 0)->checkState() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        for (int c = 1; c < list->columnCount(); ++c)
            row += QLatin1Char(' ') + list->item(r, c)->text();
        out << row;
    }
    return out;
}

} // namespace

class TstColumnSettings : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    // Rebuilt in init for every test. Dialogs only receive its raw pointer.
    std::unique_ptr<qv::GridView> m_grid;

    // Stored captions as "TABLE.FIELD=SHOWNAME/FLAG", sorted.
    QStringList storedCaptions()
    {
        QStringList out;
        // Reads every row, so rows of any flag appear in the comparison.
        for (const auto& r : con().query(QStringLiteral("SELECT * FROM SYSFIELDINFO")))
            out << QStringLiteral("%1.%2=%3/%4")
                       .arg(r.text("FTABLENAME"), r.text("FFIELDNAME"), r.text("SHOWNAME"), r.text("FLAG"));
        out.sort();
        return out;
    }
    // Same format as storedCaptions, so comparing the two shows that a save updates the database
    // and the in-memory store alike.
    QStringList memoryCaptions()
    {
        QStringList out;
        for (const auto& e : m_session->fieldCaptions().entries())
            out << QStringLiteral("%1.%2=%3/%4").arg(e.table, e.field, e.showName, e.flag);
        out.sort();
        return out;
    }
    // Header texts in model order, which is not necessarily display order.
    QStringList headerCaptions()
    {
        QStringList out;
        for (int c = 0; c < m_grid->model()->columnCount(); ++c)
            out << m_grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Model-order visibility, in step with headerCaptions.
    QList<bool> visibility()
    {
        QList<bool> out;
        for (int c = 0; c < m_grid->model()->columnCount(); ++c)
            out << m_grid->isColumnVisible(c);
        return out;
    }

    // The table is passed as "busbill", yet saved rows are expected under "BUSBILL", so the stored
    // table name is upper-cased.
    std::unique_ptr<ColumnSettingsDialog> dialog(bool editing, const QString& formName = QStringLiteral("frmSPRK"))
    {
        auto d = std::make_unique<ColumnSettingsDialog>(*m_session, m_messenger, m_grid.get(), editing, formName,
                                              QStringLiteral("busbill"));
        d->show();
        // Lets the show take effect before tests check button visibility.
        QCoreApplication::processEvents();
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        m_session->curUserName = QStringLiteral("admin");
    }

    void init()
    {
        // Empties the table, then reloads the store so that memory and database both start empty.
        con().exec(QStringLiteral("DELETE FROM SYSFIELDINFO"));
        m_session->fieldCaptions().load(con());
        qvtest::resetMessenger(m_messenger);
        m_grid = std::make_unique<qv::GridView>();
        // Columns are visible unless told otherwise.
        auto col = [](const char* field, const QString& caption, bool visible = true) {
            qv::GridColumn c;
            c.field = QString::fromLatin1(field);
            c.caption = caption;
            c.visible = visible;
            return c;
        };
        // SPNAME is hidden, so visibility() starts as {true, true, false, true}.
        m_grid->model()->setColumns(
            {col("BILLNO", QStringLiteral("单据号")), col("SPCODE", QStringLiteral("商品编码")),
             col("SPNAME", QStringLiteral("商品名称"), false), col("NUM", QStringLiteral("数量"))});
    }

    void formFlag_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("flag");
        // Each bill form named "frm" plus a code gets that code as its flag.
        for (const char* f : {"SXCH", "SXTH", "CKJH", "CKTH", "SPRK", "SPCK", "LRCH", "LRTH", "SCRK"})
            QTest::newRow(f) << QStringLiteral("frm") + QString::fromLatin1(f) << QString::fromLatin1(f);
        // Matching ignores case, and the flag comes back upper-case.
        QTest::newRow("mixed case") << "FrmSpRk"
                                    << "SPRK";
        // A list form, an extra suffix and an empty name all get an empty flag.
        QTest::newRow("a list") << "frmZlCkInfo" << QString();
        QTest::newRow("prefix only") << "frmSPRK2" << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void formFlag()
    {
        QFETCH(QString, form);
        QFETCH(QString, flag);
        QCOMPARE(FieldCaptionStore::formFlag(form), flag);
        // The dialog's own flag agrees with the static formFlag.
        ColumnSettingsDialog d(*m_session, m_messenger, m_grid.get(), true, form, QStringLiteral("BUSBILL"));
        QCOMPARE(d.flag(), flag);
    }

    void showsTheColumns_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("editing") << true;
        QTest::newRow("visibility only") << false;
    }
    void showsTheColumns()
    {
        QFETCH(bool, editing);
        auto d = dialog(editing);
        QCOMPARE(d->windowTitle(), QStringLiteral("表格列设置"));
        // The field column is hidden in the view but its text still shows up in rowsOf.
        QCOMPARE(rowsOf(d->list()), (QStringList{"[x] 单据号 BILLNO", "[x] 商品编码 SPCODE",
                                                 "[ ] 商品名称 SPNAME", "[x] 数量 NUM"}));
        QVERIFY(d->list()->isColumnHidden(ColumnSettingsDialog::kFieldColumn));
        QCOMPARE(d->list()->horizontalHeaderItem(0)->text(), QStringLiteral("是否显示"));
        QCOMPARE(d->list()->horizontalHeaderItem(1)->text(), QStringLiteral("列名"));
        QCOMPARE(d->list()->horizontalHeaderItem(2)->text(), QStringLiteral("系统字段"));
        // The rename button is visible only in editing mode.
        QCOMPARE(button(d.get(), "btnEditName")->isVisible(), editing);
        QCOMPARE(button(d.get(), "btnSave")->text(), QStringLiteral("保存设置(&S)"));
        QCOMPARE(button(d.get(), "btnCancel")->text(), QStringLiteral("关闭(&C)"));
        QCOMPARE(button(d.get(), "btnSelectAll")->text(), QStringLiteral("全选"));
        QCOMPARE(button(d.get(), "btnClean")->text(), QStringLiteral("全不选"));
        if (editing)
            saveShot(d.get(), QStringLiteral("setcol"));
    }

    void rowsFollowTheDisplayOrder()
    {
        // Moves NUM from the last column to the front on screen; the list follows this display
        // order rather than model order.
        m_grid->table()->horizontalHeader()->moveSection(3, 0);
        auto d = dialog(true);
        QCOMPARE(rowsOf(d->list()).first(), QStringLiteral("[x] 数量 NUM"));
    }

    void noGridShowsNothing()
    {
        // With no grid the list is empty, and ShowMe opens no modal dialog, so the driver never
        // acts.
        ColumnSettingsDialog d(*m_session, m_messenger, nullptr, true, QStringLiteral("frmSPRK"),
                     QStringLiteral("BUSBILL"));
        QCOMPARE(d.list()->rowCount(), 0);
        qvtest::ModalDriver driver([](QDialog* dlg) { dlg->reject(); });
        d.ShowMe();
        QCoreApplication::processEvents();
        QVERIFY(!driver.acted());
        QVERIFY(!d.isVisible());
    }

    void tickAllAndNone()
    {
        auto d = dialog(true);
        button(d.get(), "btnSelectAll")->click();
        // filter counts the rows that contain the substring.
        QCOMPARE(rowsOf(d->list()).filter(QStringLiteral("[x]")).size(), 4);
        button(d.get(), "btnClean")->click();
        QCOMPARE(rowsOf(d->list()).filter(QStringLiteral("[ ]")).size(), 4);
    }

    void editName_data()
    {
        QTest::addColumn<int>("row"); // -1: none selected
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("caption"); // the row's caption afterwards
        // Every case shows exactly one message: either the information note for no selected row,
        // or the rename prompt.
        QTest::newRow("no row") << -1 << std::optional<QString>() << QString();
        // The answer is trimmed. A blank answer or a cancelled prompt (nullopt) keeps the old
        // caption.
        QTest::newRow("new name, trimmed")
            << 1 << std::optional<QString>(QStringLiteral("  货号 ")) << "货号";
        QTest::newRow("blank") << 1 << std::optional<QString>(QStringLiteral("  ")) << "商品编码";
        QTest::newRow("cancelled") << 1 << std::optional<QString>() << "商品编码";
    }
    void editName()
    {
        QFETCH(int, row);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, caption);
        auto d = dialog(true);
        // Drops any selection or current cell left from showing the dialog, so the "no row" case
        // really has none.
        d->list()->clearSelection();
        d->list()->setCurrentCell(-1, -1);
        if (row >= 0)
            d->list()->selectRow(row);
        m_messenger.inputs.enqueue(answer);
        button(d.get(), "btnEditName")->click();
        QCOMPARE(m_messenger.shown.size(), 1);
        if (row < 0) {
            QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
            QCOMPARE(m_messenger.last(), QStringLiteral("请选择表格中需要修改的名称。"));
            return;
        }
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("更改名称"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("请输入列名："));
        // The caption is read from the name column of the chosen row.
        QCOMPARE(d->list()->item(row, ColumnSettingsDialog::kNameColumn)->text(), caption);
    }

    void saveRefusedKeepsEverything()
    {
        auto d = dialog(true);
        button(d.get(), "btnClean")->click();
        m_messenger.answers.enqueue(false);
        // Refusing the confirmation changes no visibility, stores nothing and leaves the dialog
        // open.
        button(d.get(), "btnSave")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("确定要设置当前的列参数吗？"));
        QCOMPARE(visibility(), (QList<bool>{true, true, false, true}));
        QVERIFY(storedCaptions().isEmpty());
        QVERIFY(d->isVisible());
    }

    // Visibility by caption; a renamed row no longer matches its column, whose visibility stays.
    void saveAppliesVisibilityAndStoresCaptions()
    {
        // Visibility is matched by caption. Row 3 is unticked but then renamed, so it no longer
        // matches the 数量 column, which therefore stays visible. The result is {false, true, true,
        // true}.
        auto d = dialog(true, QStringLiteral("frmSPRK"));
        d->list()->item(0, 0)->setCheckState(Qt::Unchecked); // 单据号: hide
        d->list()->item(2, 0)->setCheckState(Qt::Checked);   // 商品名称: show
        d->list()->item(3, 0)->setCheckState(Qt::Unchecked); // 数量: renamed below, stays visible
        d->list()->selectRow(3);
        m_messenger.inputs.enqueue(QStringLiteral("入库数量"));
        button(d.get(), "btnEditName")->click();
        m_messenger.answers.enqueue(true);
        button(d.get(), "btnSave")->click();
        QCOMPARE(visibility(), (QList<bool>{false, true, true, true}));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("设置成功,下次进入该窗口后生效。"));
        // A confirmed save closes the dialog as accepted.
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // All four columns are stored under flag SPRK, including the unchanged captions and the
        // one that was hidden.
        const QStringList expected = {"BUSBILL.BILLNO=单据号/SPRK", "BUSBILL.NUM=入库数量/SPRK",
                                      "BUSBILL.SPCODE=商品编码/SPRK", "BUSBILL.SPNAME=商品名称/SPRK"};
        QCOMPARE(storedCaptions(), expected);
        QCOMPARE(memoryCaptions(), expected);
        // The grid keeps its captions until a form applies the stored ones.
        QCOMPARE(headerCaptions().at(3), QStringLiteral("数量"));
        // Applying the store for table BUSBILL and flag SPRK picks up the new caption for NUM.
        m_grid->model()->applyCaptions(m_session->fieldCaptions(),
                                       {QStringLiteral("BUSBILL"), QStringLiteral("SPRK"), {}});
        QCOMPARE(headerCaptions().at(3), QStringLiteral("入库数量"));
    }

    // An existing row of the same table, field and flag is updated; rows of another flag are left alone.
    void saveUpdatesExistingRows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("expected");
        // With flag SPRK, the SPRK row of NUM is renamed, the SPCK row is left alone, and SPCODE
        // is added with flag SPRK.
        QTest::newRow("bill form with flag")
            << "frmSPRK"
            << QStringList{"BUSBILL.NUM=出库数/SPCK", "BUSBILL.NUM=数量二/SPRK",
                           "BUSBILL.SPCODE=商品编码/SPRK"};
        // With an empty flag, the first NUM row (the SPCK one) is overwritten with the new name
        // and an empty flag. The SPRK row stays, and SPCODE is added with an empty flag.
        QTest::newRow("form without flag: first row of the field")
            << "frmOther"
            << QStringList{"BUSBILL.NUM=数量一/SPRK", "BUSBILL.NUM=数量二/", "BUSBILL.SPCODE=商品编码/"};
    }
    void saveUpdatesExistingRows()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, expected);
        const QString insert = QStringLiteral(
            "INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) VALUES (?, ?, ?, ?)");
        // The SPCK row is inserted first, so it is the first row of the field.
        con().exec(insert, {QStringLiteral("BUSBILL"), QStringLiteral("NUM"), QStringLiteral("出库数"),
                            QStringLiteral("SPCK")});
        con().exec(insert, {QStringLiteral("BUSBILL"), QStringLiteral("NUM"), QStringLiteral("数量一"),
                            QStringLiteral("SPRK")});
        // Reloads the store so it sees the rows just inserted.
        m_session->fieldCaptions().load(con());
        // Only two columns, so NUM sits in list row 1, which is selected next.
        m_grid->model()->setColumns({[] {
                                         qv::GridColumn c;
                                         c.field = QStringLiteral("SPCODE");
                                         c.caption = QStringLiteral("商品编码");
                                         return c;
                                     }(),
                                     [] {
                                         qv::GridColumn c;
                                         c.field = QStringLiteral("NUM");
                                         c.caption = QStringLiteral("数量");
                                         return c;
                                     }()});
        auto d = dialog(true, form);
        d->list()->selectRow(1);
        m_messenger.inputs.enqueue(QStringLiteral("数量二"));
        button(d.get(), "btnEditName")->click();
        m_messenger.answers.enqueue(true);
        button(d.get(), "btnSave")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("设置成功,下次进入该窗口后生效。"));
        QCOMPARE(storedCaptions(), expected);
        QCOMPARE(memoryCaptions(), expected);
    }

    // In visibility-only mode a confirmed save stores no captions, either in the database or in
    // memory.
    void visibilityOnlyStoresNoCaptions()
    {
        auto d = dialog(false);
        button(d.get(), "btnClean")->click();
        m_messenger.answers.enqueue(true);
        button(d.get(), "btnSave")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("设置成功,下次进入该窗口后生效。"));
        QVERIFY(storedCaptions().isEmpty());
        QVERIFY(memoryCaptions().isEmpty());
    }

    // Unticking every column is accepted and hides all four.
    void hideAllAllowed()
    {
        auto d = dialog(true);
        button(d.get(), "btnClean")->click();
        m_messenger.answers.enqueue(true);
        button(d.get(), "btnSave")->click();
        QCOMPARE(visibility(), (QList<bool>{false, false, false, false}));
        // Ticking again brings them back.
        auto again = dialog(true);
        // A new dialog reads the hidden state back, showing every row unticked.
        QCOMPARE(rowsOf(again->list()).filter(QStringLiteral("[ ]")).size(), 4);
        button(again.get(), "btnSelectAll")->click();
        m_messenger.answers.enqueue(true);
        button(again.get(), "btnSave")->click();
        QCOMPARE(visibility(), (QList<bool>{true, true, true, true}));
    }

    // The list's more menu opens the dialog in editing mode with the list's table and form name.
    void fromTheWarehouseList()
    {
        // The list page's more menu holds action N8, directly followed by mmDefault.
        qv::WarehouseListPage list(*m_session, m_messenger);
        list.resize(900, 400);
        list.show();
        QCoreApplication::processEvents();
        auto* more = list.findChild<QMenu*>(QStringLiteral("MoreMenu"));
        QVERIFY(more);
        auto* columns = list.findChild<QAction*>(QStringLiteral("N8"));
        QVERIFY(columns);
        QCOMPARE(columns->text(), QStringLiteral("表格列设置"));
        const int at = more->actions().indexOf(columns);
        QVERIFY(at >= 0);
        QCOMPARE(more->actions().at(at + 1)->objectName(), QStringLiteral("mmDefault"));
        m_messenger.inputs.enqueue(QStringLiteral("库房"));
        m_messenger.answers.enqueue(true);
        // The driver selects row 0, renames it through the queued input, unticks row 1 and saves
        // with the queued yes. It calls the dialog's slots directly.
        qvtest::ModalDriver driver([](QDialog* d) {
            auto* setCol = qobject_cast<ColumnSettingsDialog*>(d);
            if (!setCol)
                return;
            setCol->list()->selectRow(0);
            setCol->editNameClicked();
            setCol->list()->item(1, 0)->setCheckState(Qt::Unchecked);
            setCol->saveClicked();
        });
        columns->trigger();
        QVERIFY(driver.acted());
        // The modal dialog that opened is named frmSetCol.
        QCOMPARE(driver.seen(), QStringLiteral("frmSetCol"));
        QVERIFY(!driver.timedOut());
        QCOMPARE(m_messenger.last(), QStringLiteral("设置成功,下次进入该窗口后生效。"));
        // The caption is stored for table ZLCKINFO with an empty flag.
        QVERIFY(storedCaptions().contains(QStringLiteral("ZLCKINFO.CKNAME=库房/")));
        // A lookup with no flag (nullopt) finds that caption.
        QCOMPARE(m_session->fieldCaptions().onlyOne(
                     {}, {QStringLiteral("ZLCKINFO"), std::nullopt, QStringLiteral("CKNAME")}),
                 QStringLiteral("库房"));
        // Unticking list row 1 hid grid column 1, while column 0 stays visible.
        QVERIFY(!list.grid()->isColumnVisible(1));
        QVERIFY(list.grid()->isColumnVisible(0));
    }

    // Bill grids: columns from the second on with a title; hidden is "width -1", shown again 70 wide.
    void billGridColumns()
    {
        QStandardItemModel model(2, 6);
        // Column 0 is skipped, as is column 2 with its blank title; " 商品名称 " is listed trimmed.
        // Column 3 is hidden, so it starts unticked.
        model.setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("商品编码"),
                                         QStringLiteral("  "), QStringLiteral(" 商品名称 "),
                                         QStringLiteral("数量"), QStringLiteral("单价")});
        QTableView grid;
        grid.setModel(&model);
        grid.setColumnHidden(3, true);
        grid.setColumnWidth(4, 55);
        grid.setColumnWidth(5, 90);
        grid.show();
        BillColumnsDialog d(m_messenger, &grid);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("表格列设置"));
        QCOMPARE(button(&d, "btnSave")->text(), QStringLiteral("保存设置"));
        QCOMPARE(button(&d, "btnClose")->text(), QStringLiteral("关闭"));
        QCOMPARE(rowsOf(d.list()), (QStringList{"[x] 商品编码", "[ ] 商品名称", "[x] 数量", "[x] 单价"}));
        saveShot(&d, QStringLiteral("strgridcolset"));

        d.list()->item(0, 0)->setCheckState(Qt::Unchecked);
        d.list()->item(1, 0)->setCheckState(Qt::Checked);
        // Refusing the confirmation leaves every column as it was.
        m_messenger.answers.enqueue(false);
        button(&d, "btnSave")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("确定要设置当前表格列参数吗？"));
        QVERIFY(!grid.isColumnHidden(1));
        QVERIFY(grid.isColumnHidden(3));

        // Once confirmed, column 1 is hidden and column 3 is shown again at kShownWidth. Columns 4
        // and 5 keep their widths, and column 0 is never touched.
        m_messenger.answers.enqueue(true);
        button(&d, "btnSave")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("设置成功。"));
        QVERIFY(!d.isVisible());
        QVERIFY(!grid.isColumnHidden(0));
        QVERIFY(grid.isColumnHidden(1));
        QVERIFY(!grid.isColumnHidden(3));
        QCOMPARE(grid.columnWidth(3), BillColumnsDialog::kShownWidth);
        QCOMPARE(grid.columnWidth(4), 55);
        QCOMPARE(grid.columnWidth(5), 90);
    }

    void billGridNothingWithoutGrid()
    {
        // With no grid the list is empty and ShowMe opens no modal dialog.
        BillColumnsDialog d(m_messenger, nullptr);
        QCOMPARE(d.list()->rowCount(), 0);
        qvtest::ModalDriver driver([](QDialog* dlg) { dlg->reject(); });
        d.ShowMe();
        QCoreApplication::processEvents();
        QVERIFY(!driver.acted());
    }
};

QTEST_MAIN(TstColumnSettings)
#include "tst_columnsettings.moc"

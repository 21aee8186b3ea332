/*
 * Shows the warehouse table in a grid with fixed columns, and opens WarehouseDialog to add or
 * change a row. Loading, layout and captions are applied once, on the first show. Deleting checks
 * through WarehouseStore whether the warehouse is in use, then asks, then removes it and keeps the
 * default warehouse name the store returns.
 */
#include "ui/basedata/WarehouseListPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/WarehouseStore.h"
#include "services/session/Session.h"
#include "ui/basedata/WarehouseDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QApplication>

namespace qv {

namespace {

QList<GridColumn> warehouseColumns()
{
    // CKSTATE is a flag column with one caption for each of the two states; the constructor also
    // names it as the model's state field.
    GridColumn state = GridColumn::flag("CKSTATE", QStringLiteral("使用状态"), QStringLiteral("启用"),
                                        QStringLiteral("停用"));
    return {GridColumn::of("CKNAME", QStringLiteral("仓库名称")),
            GridColumn::of("ADDR", QStringLiteral("所在位置")),
            GridColumn::of("CKMAN", QStringLiteral("仓库员")),
            GridColumn::of("CKPHONE", QStringLiteral("联系电话")),
            state,
            GridColumn::of("CKNOTE", QStringLiteral("备注说明")),
            GridColumn::of("INPUTDATE", QStringLiteral("录入时间")),
            GridColumn::of("LASTDATE", QStringLiteral("最后修改时间")),
            GridColumn::of("OPERMAN", QStringLiteral("操作员"))};
}

} // namespace

WarehouseListPage::WarehouseListPage(Session& session, Messenger& messenger, QWidget* parent)
    : PlainListPage(session, messenger, parent)
{
    setSource(BaseDataQuery::source(WarehouseStore::listTable()));
    setObjectName(QStringLiteral("frmZlCkInfo"));
    setWindowTitle(QStringLiteral("仓库设置"));
    grid()->model()->setColumns(warehouseColumns());
    grid()->model()->setStateField(QStringLiteral("CKSTATE"));
}

void WarehouseListPage::showEvent(QShowEvent* event)
{
    // The first show loads the rows, restores the layout and applies the ZLCKINFO captions; a
    // failed load is reported in an error box and the remaining steps still run.
    if (!m_shown) {
        m_shown = true;
        guarded(messenger(), sameBox(Notice::Box::Error), [&] { RefreshRecord(); });
        restoreGridLayout();
        grid()->model()->applyCaptions(
            session().fieldCaptions(),
            FieldCaptions::Filter{QStringLiteral("ZLCKINFO"), std::nullopt, std::nullopt});
    }
    PlainListPage::showEvent(event);
}

void WarehouseListPage::AddRecord()
{
    openDialog(true);
}

void WarehouseListPage::EditRecord()
{
    // The dialog opens only when there is a current row; otherwise kEmpty is the warning text.
    if (currentRowOrWarn(kEmpty))
        openDialog(false);
}

void WarehouseListPage::openDialog(bool adding)
{
    openEditDialog<WarehouseDialog>(this, adding, QStringLiteral("CKNAME"));
}

void WarehouseListPage::DelRecord()
{
    const std::optional<db::Row> row = currentRowOrWarn(kEmpty);
    if (!row)
        return;
    const QString name = row->text(QStringLiteral("CKNAME")).trimmed();
    WarehouseStore store(session().connection());
    guarded(messenger(), sameBox(Notice::Box::Error, QStringLiteral("删除失败。错误信息：")), [&] {
        // An in-use warehouse is refused before the question is asked; either early return leaves
        // the row and the settings untouched.
        if (store.isInUse(name)) {
            messenger().warning(WarehouseStore::kInUse);
            return;
        }
        if (!messenger().question(QStringLiteral("是否真的要删除该仓库资料。"), QStringLiteral("系统询问")))
            return;
        // remove gets the current default and returns the value to keep, so deleting the default
        // warehouse can change the session setting; the grid row goes only after remove has
        // returned.
        session().settings().defaultCK = store.remove(name, session().settings().defaultCK);
        removeCurrentRow();
    });
}

} // namespace qv

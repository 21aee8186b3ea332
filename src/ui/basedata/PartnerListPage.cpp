/*
 * Runs the partner list page: the constructor sets the data source, the grid columns and state
 * field, the class tree, and the extra toolbar and menu entries, and the slots act on the current
 * grid row. Adding and changing open PartnerDialog through openEditDialog, keyed by CUSCODE.
 * Deleting first asks PartnerStore whether the code is in use. The import window and the class
 * dialog are modal, and each ends by reloading what it can change: the rows or the class tree.
 */
#include "ui/basedata/PartnerListPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/PartnerStore.h"
#include "services/session/Session.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/PartnerDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/import/ImportWindow.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace qv {

namespace {

// Column list of the grid. CUSSTATE is a flag column whose two captions stand for its two values,
// and it is placed after the tax number.
QList<GridColumn> partnerColumns()
{
    GridColumn state =
        GridColumn::flag("CUSSTATE", QStringLiteral("状态"), QStringLiteral("启用"), QStringLiteral("停用"));
    return {GridColumn::of("CUSCODE", QStringLiteral("编码")),
            GridColumn::of("CUSNAME", QStringLiteral("名称")),
            GridColumn::of("CUSADDR", QStringLiteral("联系地址")),
            GridColumn::of("CUSPHONE", QStringLiteral("联系电话")),
            GridColumn::of("CUSEMAIL", QStringLiteral("电子邮箱")),
            GridColumn::of("CUSURL", QStringLiteral("公司网址")),
            GridColumn::of("CUSFAX", QStringLiteral("传真号码")),
            GridColumn::of("CUSNOTE", QStringLiteral("备注说明")),
            GridColumn::of("CUSBANK", QStringLiteral("开户行名称")),
            GridColumn::of("CUSACCNO", QStringLiteral("开户账号")),
            GridColumn::of("CUSTAXNO", QStringLiteral("税号")),
            state,
            GridColumn::of("INPUTDATE", QStringLiteral("录入时间")),
            GridColumn::of("LASTDATE", QStringLiteral("最后修改时间")),
            GridColumn::of("OPERMAN", QStringLiteral("操作员")),
            GridColumn::of("CUSMAN", QStringLiteral("联系人")),
            GridColumn::of("IMCODE", QStringLiteral("拼音简码"))};
}

} // namespace

PartnerListPage::PartnerListPage(Session& session, Messenger& messenger, QWidget* parent)
    : SearchableListPage(session, messenger, parent)
{
    setSource(BaseDataQuery::source(PartnerStore::listTable()));
    setObjectName(QStringLiteral("frmZlCustom"));
    setWindowTitle(QStringLiteral("往来单位资料管理"));
    grid()->model()->setColumns(partnerColumns());
    // Names CUSSTATE as the grid's state column, the same field that the flag column above shows.
    grid()->model()->setStateField(QStringLiteral("CUSSTATE"));
    enableClassTree(ClassTreeService::Tree::Partner, QStringLiteral("刷新类别"), QStringLiteral("N16"));
    classTree()->setToolTip(QStringLiteral("右键可进行类别的操作：新增、修改等"));

    connect(button(QStringLiteral("btnClass")), &QToolButton::clicked, this,
            &PartnerListPage::openClassDialog);
    // The print button is reused as the import button, so it is renamed, enabled and shown here.
    QToolButton* import = button(QStringLiteral("btnPrint"));
    import->setText(QStringLiteral("导入"));
    import->setEnabled(true);
    import->show();
    // The base's print click calls PrintRecord, which does nothing here.
    connect(import, &QToolButton::clicked, this, &PartnerListPage::openImport);

    // The quick-code action is added only when a child menu named MoreMenu exists; without that
    // menu the page has no such entry.
    if (auto* more = findChild<QMenu*>(QStringLiteral("MoreMenu"))) {
        QAction* quick = more->addAction(QStringLiteral("生成拼音简码"));
        quick->setObjectName(QStringLiteral("N9"));
        connect(quick, &QAction::triggered, this, &PartnerListPage::makeQuickCodes);
    }
}

// Search fields offered in the search bar, each a field name with its caption; only IMCode passes
// true as the third argument.
void PartnerListPage::FillComboBoxField()
{
    addSearchField(QStringLiteral("CusCode"), QStringLiteral("编码"));
    addSearchField(QStringLiteral("CusName"), QStringLiteral("名称"));
    addSearchField(QStringLiteral("CusMan"), QStringLiteral("联系人"));
    addSearchField(QStringLiteral("CusAddr"), QStringLiteral("联系地址"));
    addSearchField(QStringLiteral("CusPhone"), QStringLiteral("联系电话"));
    addSearchField(QStringLiteral("CusEmail"), QStringLiteral("电子邮箱"));
    addSearchField(QStringLiteral("CusUrl"), QStringLiteral("网址"));
    addSearchField(QStringLiteral("CusFax"), QStringLiteral("传真"));
    addSearchField(QStringLiteral("CusBank"), QStringLiteral("开户行"));
    addSearchField(QStringLiteral("CusAccNo"), QStringLiteral("帐号"));
    addSearchField(QStringLiteral("CusTaxNo"), QStringLiteral("税号"));
    addSearchField(QStringLiteral("IMCode"), QStringLiteral("拼音简码"), true);
    addSearchField(QStringLiteral("CUSNOTE"), QStringLiteral("备注说明"));
}

void PartnerListPage::AddRecord()
{
    openDialog(true);
}

void PartnerListPage::EditRecord()
{
    // The dialog opens only when a current row exists; otherwise currentRowOrWarn is given
    // kEmptyEdit.
    if (currentRowOrWarn(kEmptyEdit))
        openDialog(false);
}

void PartnerListPage::openDialog(bool adding)
{
    openEditDialog<PartnerDialog>(this, adding, QStringLiteral("CUSCODE"));
}

void PartnerListPage::DelRecord()
{
    const std::optional<db::Row> row = currentRowOrWarn(kEmptyDelete);
    if (!row)
        return;
    const QString code = row->text(QStringLiteral("CUSCODE")).trimmed();
    PartnerStore store(session().connection());
    // A store error thrown in the block goes to the error box set up with this prefix. The in-use
    // check comes before the question, so a code still in use is refused without asking.
    guarded(messenger(), sameBox(Notice::Box::Error, QStringLiteral("删除失败。错误信息：")), [&] {
        if (store.isInUse(code)) {
            messenger().warning(PartnerStore::kInUse);
            return;
        }
        if (!messenger().question(kDeleteQuestion))
            return;
        // The grid row is removed only after the store has removed the partner; if remove throws,
        // the row stays.
        store.remove(code);
        removeCurrentRow();
    });
}

void PartnerListPage::makeQuickCodes()
{
    // The callback receives the CUSCODE values gathered from the page and regenerates their quick
    // codes through a fresh PartnerStore on the session connection.
    makeQuickCodesOfPage(QStringLiteral("CUSCODE"), kEmptyQuickCodes, kQuickCodesDone,
                         [this](const QStringList& codes) {
                             PartnerStore(session().connection()).regenerateQuickCodes(codes);
                         });
}

void PartnerListPage::openClassDialog()
{
    {
        ClassDialog dialog(session(), messenger(), this);
        dialog.ShowMe(PartnerDialog::kClassTable);
    }
    reloadClassTree();
}

void PartnerListPage::openImport()
{
    ImportWindow window(ImportKind::Partners, session(), messenger(), this);
    window.exec();
    // The rows are refreshed whatever exec returned.
    refreshSafely({});
}

} // namespace qv

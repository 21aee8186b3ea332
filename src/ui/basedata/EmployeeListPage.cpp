/*
 * Sets up the employee list on the shared searchable-list page and routes its actions to the
 * employee store and dialogs. The constructor connects the data source, grid columns, state field
 * and class tree, then wires the class, import and quick-code actions. Adding and editing go
 * through openEditDialog with EMPCODE as the key column. Deleting asks first, removes the record
 * in the store, and only then drops the grid row. The class dialog and the import window are
 * modal, and the page reloads the tree or refreshes its data after they close.
 */
#include "ui/basedata/EmployeeListPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/EmployeeStore.h"
#include "services/session/Session.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/EmployeeDialog.h"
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

// The order of this list is the order of the grid columns. EMPSTATE is a flag column, so it shows
// one of its two captions depending on the field value rather than the raw value.
QList<GridColumn> employeeColumns()
{
    using K = GridColumn::Kind;
    GridColumn state = GridColumn::flag("EMPSTATE", QStringLiteral("在职状态"), QStringLiteral("在职"),
                                        QStringLiteral("离职"));
    return {GridColumn::of("EMPCODE", QStringLiteral("工号")),
            GridColumn::of("EMPNAME", QStringLiteral("姓名")),
            GridColumn::of("EMPSEX", QStringLiteral("性别")),
            GridColumn::of("EMPPHONE", QStringLiteral("联系电话")),
            GridColumn::of("EMPADDR", QStringLiteral("联系地址")),
            GridColumn::of("EMPINDATE", QStringLiteral("入职日期"), K::Date),
            GridColumn::of("EMPNOTE", QStringLiteral("备注说明")),
            state,
            GridColumn::of("OPERMAN", QStringLiteral("操作员")),
            GridColumn::of("IMCODE", QStringLiteral("拼音简码")),
            GridColumn::of("INPUTDATE", QStringLiteral("录入时间")),
            GridColumn::of("LASTDATE", QStringLiteral("最后修改时间"))};
}

} // namespace

EmployeeListPage::EmployeeListPage(Session& session, Messenger& messenger, QWidget* parent)
    : SearchableListPage(session, messenger, parent)
{
    setSource(BaseDataQuery::source(EmployeeStore::listTable()));
    setObjectName(QStringLiteral("frmZlEmployee"));
    setWindowTitle(QStringLiteral("员工资料管理"));
    // The model's state field is the same EMPSTATE column that the flag column displays.
    grid()->model()->setColumns(employeeColumns());
    grid()->model()->setStateField(QStringLiteral("EMPSTATE"));
    enableClassTree(ClassTreeService::Tree::Employee, QStringLiteral("刷新类别"), QStringLiteral("N16"));

    // The base's btnClass button opens the class maintenance dialog for this page.
    connect(button(QStringLiteral("btnClass")), &QToolButton::clicked, this,
            &EmployeeListPage::openClassDialog);
    // The base's btnPrint button is reused as the import button. It is recaptioned and is enabled
    // and shown explicitly, whatever state the base left it in.
    QToolButton* import = button(QStringLiteral("btnPrint"));
    import->setText(QStringLiteral("导入"));
    import->setEnabled(true);
    import->show();
    // The base's print click calls PrintRecord, which does nothing here.
    connect(import, &QToolButton::clicked, this, &EmployeeListPage::openImport);

    // Without a MoreMenu child the quick-code action is simply not added, and the rest of the page
    // still works.
    if (auto* more = findChild<QMenu*>(QStringLiteral("MoreMenu"))) {
        QAction* quick = more->addAction(QStringLiteral("生成拼音简码"));
        quick->setObjectName(QStringLiteral("N9"));
        connect(quick, &QAction::triggered, this, &EmployeeListPage::makeQuickCodes);
    }
}

// These search fields use mixed-case names, unlike the upper-case grid column fields. The third
// argument is set only for the state and quick-code fields.
void EmployeeListPage::FillComboBoxField()
{
    addSearchField(QStringLiteral("EmpCode"), QStringLiteral("工号"));
    addSearchField(QStringLiteral("EmpName"), QStringLiteral("姓名"));
    addSearchField(QStringLiteral("EmpSex"), QStringLiteral("性别"));
    addSearchField(QStringLiteral("EmpPhone"), QStringLiteral("电话"));
    addSearchField(QStringLiteral("EmpAddr"), QStringLiteral("地址"));
    addSearchField(QStringLiteral("EmpState"), QStringLiteral("职员状态"), true);
    addSearchField(QStringLiteral("IMCode"), QStringLiteral("拼音简码"), true);
    addSearchField(QStringLiteral("EmpNote"), QStringLiteral("备注"));
}

void EmployeeListPage::AddRecord()
{
    openDialog(true);
}

void EmployeeListPage::EditRecord()
{
    // The optional row is used only as a test here. With no current row the base is handed kEmpty
    // and no dialog opens.
    if (currentRowOrWarn(kEmpty))
        openDialog(false);
}

void EmployeeListPage::openDialog(bool adding)
{
    openEditDialog<EmployeeDialog>(this, adding, QStringLiteral("EMPCODE"));
}

void EmployeeListPage::DelRecord()
{
    // The row is taken before the question so its EMPCODE is still known when the delete runs.
    const std::optional<db::Row> row = currentRowOrWarn(kEmpty);
    if (!row)
        return;
    if (!messenger().question(kDeleteQuestion, QStringLiteral("系统询问")))
        return;
    // If the store throws, removeCurrentRow is never reached, so the grid keeps matching the
    // database. The error is shown behind the given prefix.
    guarded(messenger(), sameBox(Notice::Box::Error, QStringLiteral("删除失败。错误信息：")), [&] {
        EmployeeStore(session().connection()).remove(row->text(QStringLiteral("EMPCODE")));
        removeCurrentRow();
    });
}

void EmployeeListPage::makeQuickCodes()
{
    // The base collects the EMPCODE values of the rows on the current page and passes them to the
    // lambda. kQuickCodesDone tells the user to refresh, because the grid is not reloaded here.
    makeQuickCodesOfPage(QStringLiteral("EMPCODE"), kEmptyQuickCodes, kQuickCodesDone,
                         [this](const QStringList& codes) {
                             EmployeeStore(session().connection()).regenerateQuickCodes(codes);
                         });
}

void EmployeeListPage::openClassDialog()
{
    {
        ClassDialog dialog(session(), messenger(), this);
        dialog.ShowMe(EmployeeDialog::kClassTable);
    }
    reloadClassTree();
}

void EmployeeListPage::openImport()
{
    ImportWindow window(ImportKind::Employees, session(), messenger(), this);
    window.exec();
    // The list is refreshed after every import, whether or not anything was imported.
    refreshSafely({});
}

} // namespace qv

/*
 * Implements the employee list window on the base-info list manager. It defines the grid columns
 * and search fields, loads rows with kStatement ordered by EMPCODE, and opens TfrmEditEmployee to
 * add or edit a record. Deletion goes through EmployeeStore by EMPCODE after a confirmation, and
 * the More menu gets an action that regenerates quick codes for the page. The print button is
 * reused as an import button that only shows the not-built notice, and the class button opens the
 * class dialog before reloading the class tree.
 */
#include "ui/TfrmZlEmployee.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/EmployeeStore.h"
#include "services/Session.h"
#include "ui/ClassTreeView.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/TfrmClassSelect.h"
#include "ui/TfrmEditEmployee.h"
#include "ui/TfrmNotBuiltDialog.h"
#include "ui/TfrmProcess.h"

#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace qv {

namespace {

QList<GridColumn> employeeColumns()
{
    using K = GridColumn::Kind;
    auto col = [](const char* field, const QString& caption, K kind = K::Text) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.kind = kind;
        return c;
    };
    // EMPSTATE is a Boolean column shown as 在职 for true and 离职 for false; the constructor also
    // makes it the model's state field.
    GridColumn state = col("EMPSTATE", QStringLiteral("在职状态"), K::Boolean);
    state.trueText = QStringLiteral("在职");
    state.falseText = QStringLiteral("离职");
    return {
        col("EMPCODE", QStringLiteral("工号")),       col("EMPNAME", QStringLiteral("姓名")),
        col("EMPSEX", QStringLiteral("性别")),        col("EMPPHONE", QStringLiteral("联系电话")),
        col("EMPADDR", QStringLiteral("联系地址")),   col("EMPINDATE", QStringLiteral("入职日期"), K::Date),
        col("EMPNOTE", QStringLiteral("备注说明")),   state,
        col("OPERMAN", QStringLiteral("操作员")),     col("IMCODE", QStringLiteral("拼音简码")),
        col("INPUTDATE", QStringLiteral("录入时间")), col("LASTDATE", QStringLiteral("最后修改时间"))};
}

} // namespace

TfrmZlEmployee::TfrmZlEmployee(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmBaseBaseInfoLeftManager(session, messenger, parent)
{
    setObjectName(QStringLiteral("frmZlEmployee"));
    setWindowTitle(QStringLiteral("员工资料管理"));
    grid()->model()->setColumns(employeeColumns());
    grid()->model()->setStateField(QStringLiteral("EMPSTATE"));
    enableClassTree(ClassTreeService::Tree::Employee, QStringLiteral("刷新类别"), QStringLiteral("N16"));

    connect(button(QStringLiteral("btnClass")), &QToolButton::clicked, this,
            &TfrmZlEmployee::openClassDialog);
    QToolButton* import = button(QStringLiteral("btnPrint"));
    import->setText(QStringLiteral("导入"));
    import->setEnabled(true);
    import->show();
    // The base's print click calls PrintRecord, which does nothing here.
    connect(import, &QToolButton::clicked, this, &TfrmZlEmployee::openImport);

    // The action is added only when a child menu named MoreMenu exists.
    if (auto* more = findChild<QMenu*>(QStringLiteral("MoreMenu"))) {
        QAction* quick = more->addAction(QStringLiteral("生成拼音简码"));
        quick->setObjectName(QStringLiteral("N9"));
        connect(quick, &QAction::triggered, this, &TfrmZlEmployee::makeQuickCodes);
    }
}

void TfrmZlEmployee::FillComboBoxField()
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

void TfrmZlEmployee::RefreshRecord(const QString& where, const db::Params& params)
{
    // A blank filter becomes WHERE 1=1 and its parameters are dropped; a non-blank filter is
    // appended directly after kStatement, so it must carry its own WHERE.
    const bool blank = where.trimmed().isEmpty();
    const QString filter = blank ? QStringLiteral(" WHERE 1=1") : where;
    openQueryWaiting(kStatement + filter + QStringLiteral(" ORDER BY EMPCODE ASC"),
                     blank ? db::Params{} : params);
}

void TfrmZlEmployee::AddRecord()
{
    openDialog(true);
}

void TfrmZlEmployee::EditRecord()
{
    // currentRowOrWarn is given kEmpty, and the dialog opens only when it yields a row.
    if (currentRowOrWarn(kEmpty))
        openDialog(false);
}

void TfrmZlEmployee::openDialog(bool adding)
{
    openEditDialog<TfrmEditEmployee>(this, adding, QStringLiteral("EMPCODE"));
}

void TfrmZlEmployee::DelRecord()
{
    const std::optional<db::Row> row = currentRowOrWarn(kEmpty);
    if (!row)
        return;
    if (!messenger().question(kDeleteQuestion, QStringLiteral("系统询问")))
        return;
    // The grid row is removed only after the store has deleted the employee, so a failed delete
    // leaves the row on screen.
    try {
        EmployeeStore(session().connection()).remove(row->text(QStringLiteral("EMPCODE")));
        removeCurrentRow();
    } catch (const Error& e) {
        messenger().error(QStringLiteral("删除失败。错误信息：") + e.message());
    }
}

void TfrmZlEmployee::makeQuickCodes()
{
    // makeQuickCodesOfPage hands the callback a list of codes, and EmployeeStore regenerates the
    // quick codes for them.
    makeQuickCodesOfPage(QStringLiteral("EMPCODE"), kEmptyQuickCodes, kQuickCodesDone,
                         [this](const QStringList& codes) {
                             EmployeeStore(session().connection()).regenerateQuickCodes(codes);
                         });
}

void TfrmZlEmployee::showStored(const QString& code, bool appended)
{
    showStoredRow(kStatement, QStringLiteral("EMPCODE"), code, appended);
}

void TfrmZlEmployee::openClassDialog()
{
    {
        TfrmClassSelect dialog(session(), messenger(), this);
        dialog.ShowMe(TfrmEditEmployee::kClassTable);
    }
    reloadClassTree();
}

void TfrmZlEmployee::openImport()
{
    TfrmNotBuiltDialog::run(QStringLiteral("职员信息导入"), QStringLiteral("导入"), this);
    // After the notice closes, the list is refreshed with an empty filter and no parameters.
    refreshSafely({}, {});
}

} // namespace qv

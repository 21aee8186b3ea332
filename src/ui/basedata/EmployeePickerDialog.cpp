/*
 * Provides the employee picker on the shared PickerDialog base. This file supplies only the
 * columns, the page fetch and the add action. The base calls fetch for each page, passing the
 * search condition and the page index and size, and EmployeePicker runs the query on the session
 * connection. addRecord opens EmployeeDialog in single-add mode, linked to the employee list page
 * if FormUtil can open it, and hands the stored code back to the base.
 */
#include "ui/basedata/EmployeePickerDialog.h"

#include "ui/basedata/EmployeeListPage.h"
#include "ui/widgets/FormUtil.h"

#include "services/basedata/EmployeePicker.h"
#include "services/session/Session.h"
#include "ui/basedata/EmployeeDialog.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

namespace qv {

namespace {

// This set differs from the list page: it has no OPERMAN column and shows IMCODE last.
QList<GridColumn> pickerColumns()
{
    using K = GridColumn::Kind;
    GridColumn state = GridColumn::flag("EMPSTATE", QStringLiteral("在职状态"), QStringLiteral("在职"),
                                        QStringLiteral("离职"));
    return {GridColumn::of("EMPCODE", QStringLiteral("工号")),
            GridColumn::of("EMPNAME", QStringLiteral("姓名")),
            GridColumn::of("EMPSEX", QStringLiteral("性别")),
            GridColumn::of("EMPPHONE", QStringLiteral("电话")),
            GridColumn::of("EMPADDR", QStringLiteral("地址")),
            GridColumn::of("EMPINDATE", QStringLiteral("入职日期"), K::Date),
            GridColumn::of("EMPNOTE", QStringLiteral("备注")),
            state,
            GridColumn::of("INPUTDATE", QStringLiteral("录入时间")),
            GridColumn::of("LASTDATE", QStringLiteral("最后修改时间")),
            GridColumn::of("IMCODE", QStringLiteral("拼音简码"))};
}

} // namespace

EmployeePickerDialog::EmployeePickerDialog(Session& session, Messenger& messenger, QWidget* parent)
    : PickerDialog(session, messenger, ClassTreeService::Tree::Employee, parent)
{
    setObjectName(QStringLiteral("frmSelectEmp"));
    setWindowTitle(QStringLiteral("员工选择"));
    grid()->model()->setColumns(pickerColumns());
    classTree()->setToolTip(QStringLiteral("右键可进行类别的操作：新增、修改等"));
}

db::Rows EmployeePickerDialog::fetch(const PickerCondition& condition, int pageIndex, int pageSize)
{
    // A new EmployeePicker is built on each call, so no query state is kept between pages.
    return EmployeePicker(session().connection()).page(condition, pageIndex, pageSize);
}

QString EmployeePickerDialog::addRecord()
{
    // With the list open, the new row shows in it and the dialog takes its captions.
    EmployeeDialog dialog(session(), messenger(), FormUtil::openPage<EmployeeListPage>(), this);
    dialog.setAddsOne(true);
    dialog.AddRecord();
    // This returns whatever code the dialog recorded as stored. The base picker decides what to do
    // with it.
    return dialog.storedCode();
}

} // namespace qv

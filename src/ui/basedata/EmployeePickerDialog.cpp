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

QList<GridColumn> pickerColumns()
{
    using K = GridColumn::Kind;
    auto col = [](const char* field, const QString& caption, K kind = K::Text) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.kind = kind;
        return c;
    };
    GridColumn state = col("EMPSTATE", QStringLiteral("在职状态"), K::Boolean);
    state.trueText = QStringLiteral("在职");
    state.falseText = QStringLiteral("离职");
    return {
        col("EMPCODE", QStringLiteral("工号")),       col("EMPNAME", QStringLiteral("姓名")),
        col("EMPSEX", QStringLiteral("性别")),        col("EMPPHONE", QStringLiteral("电话")),
        col("EMPADDR", QStringLiteral("地址")),       col("EMPINDATE", QStringLiteral("入职日期"), K::Date),
        col("EMPNOTE", QStringLiteral("备注")),       state,
        col("INPUTDATE", QStringLiteral("录入时间")), col("LASTDATE", QStringLiteral("最后修改时间")),
        col("IMCODE", QStringLiteral("拼音简码"))};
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
    return EmployeePicker(session().connection()).page(condition, pageIndex, pageSize);
}

void EmployeePickerDialog::addRecord()
{
    // With the list open, the new row shows in it and the dialog takes its captions.
    EmployeeDialog dialog(session(), messenger(), FormUtil::openPage<EmployeeListPage>(), this);
    dialog.AddRecord();
}

} // namespace qv

/*
 * Specializes PickerDialog for partners. The constructor names the window and sets the grid
 * columns, fetch reads one page through PartnerPicker for the given condition, and addRecord opens
 * PartnerDialog to store a new partner and returns its code for the base to select.
 */
#include "ui/basedata/PartnerPickerDialog.h"

#include "ui/basedata/PartnerListPage.h"
#include "ui/widgets/FormUtil.h"

#include "services/basedata/PartnerPicker.h"
#include "services/session/Session.h"
#include "ui/basedata/PartnerDialog.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

namespace qv {

namespace {

// Grid columns of the picker. Compared with the list page it has no operator column, and several
// captions are shorter.
QList<GridColumn> pickerColumns()
{
    GridColumn state = GridColumn::flag("CUSSTATE", QStringLiteral("使用状态"), QStringLiteral("启用"),
                                        QStringLiteral("停用"));
    return {GridColumn::of("CUSCODE", QStringLiteral("编码")),
            GridColumn::of("CUSNAME", QStringLiteral("名称")),
            GridColumn::of("CUSADDR", QStringLiteral("联系地址")),
            GridColumn::of("CUSPHONE", QStringLiteral("电话")),
            GridColumn::of("CUSEMAIL", QStringLiteral("邮箱")),
            GridColumn::of("CUSURL", QStringLiteral("网站")),
            GridColumn::of("CUSFAX", QStringLiteral("传真")),
            GridColumn::of("CUSNOTE", QStringLiteral("备注说明")),
            GridColumn::of("CUSBANK", QStringLiteral("开户行")),
            GridColumn::of("CUSACCNO", QStringLiteral("开户帐号")),
            GridColumn::of("CUSTAXNO", QStringLiteral("税号")),
            state,
            GridColumn::of("INPUTDATE", QStringLiteral("录入时间")),
            GridColumn::of("LASTDATE", QStringLiteral("最后修改时间")),
            GridColumn::of("CUSMAN", QStringLiteral("联系人")),
            GridColumn::of("IMCODE", QStringLiteral("拼音简码"))};
}

} // namespace

PartnerPickerDialog::PartnerPickerDialog(Session& session, Messenger& messenger, QWidget* parent)
    : PickerDialog(session, messenger, ClassTreeService::Tree::Partner, parent)
{
    setObjectName(QStringLiteral("frmSelectCustom"));
    setWindowTitle(QStringLiteral("往来单位选择"));
    grid()->model()->setColumns(pickerColumns());
}

db::Rows PartnerPickerDialog::fetch(const PickerCondition& condition, int pageIndex, int pageSize)
{
    // A new PartnerPicker on the session connection for each call; pageIndex counts from zero, as
    // PickerDialog keeps it.
    return PartnerPicker(session().connection()).page(condition, pageIndex, pageSize);
}

QString PartnerPickerDialog::addRecord()
{
    // With the list open, the new row shows in it and the dialog takes its captions.
    PartnerDialog dialog(session(), messenger(), FormUtil::openPage<PartnerListPage>(), this);
    // storedCode is read after the modal dialog has closed; the base treats an empty code as
    // nothing stored.
    dialog.setAddsOne(true);
    dialog.AddRecord();
    return dialog.storedCode();
}

} // namespace qv

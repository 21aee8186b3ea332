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
    GridColumn state = col("CUSSTATE", QStringLiteral("使用状态"), K::Boolean);
    state.trueText = QStringLiteral("启用");
    state.falseText = QStringLiteral("停用");
    return {col("CUSCODE", QStringLiteral("编码")),       col("CUSNAME", QStringLiteral("名称")),
            col("CUSADDR", QStringLiteral("联系地址")),   col("CUSPHONE", QStringLiteral("电话")),
            col("CUSEMAIL", QStringLiteral("邮箱")),      col("CUSURL", QStringLiteral("网站")),
            col("CUSFAX", QStringLiteral("传真")),        col("CUSNOTE", QStringLiteral("备注说明")),
            col("CUSBANK", QStringLiteral("开户行")),     col("CUSACCNO", QStringLiteral("开户帐号")),
            col("CUSTAXNO", QStringLiteral("税号")),      state,
            col("INPUTDATE", QStringLiteral("录入时间")), col("LASTDATE", QStringLiteral("最后修改时间")),
            col("CUSMAN", QStringLiteral("联系人")),      col("IMCODE", QStringLiteral("拼音简码"))};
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
    return PartnerPicker(session().connection()).page(condition, pageIndex, pageSize);
}

void PartnerPickerDialog::addRecord()
{
    // With the list open, the new row shows in it and the dialog takes its captions.
    PartnerDialog dialog(session(), messenger(), FormUtil::openPage<PartnerListPage>(), this);
    dialog.AddRecord();
}

} // namespace qv

#pragma once

#include "ui/basedata/PickerDialog.h"

namespace qv {

// The partner picker "往来单位选择": partners in use, searched by code, name, contact, phone, address or
// quick code, filtered by the class tree, paged; "新增" adds a partner. Callers read chosen() (the
// ZLCUSTOM row) after choose() returned true.
class PartnerPickerDialog : public PickerDialog
{
    Q_OBJECT

public:
    static inline const QString kEmpty = QStringLiteral("没有客户信息。");

    PartnerPickerDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    db::Rows fetch(const PickerCondition& condition, int pageIndex, int pageSize) override;
    QString addRecord() override;
    QString codeField() const override { return QStringLiteral("CUSCODE"); }
    QString emptyMessage() const override { return kEmpty; }
    QString errorPrefix() const override { return QStringLiteral("错误提示："); }
    QString captionTable() const override { return QStringLiteral("ZLCUSTOM"); }
};

} // namespace qv

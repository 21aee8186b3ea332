#pragma once

#include "ui/basedata/PickerDialog.h"

namespace qv {

// The employee picker "员工选择": employees in service, searched by number, name, phone, address or
// quick code, filtered by the department tree, paged; "新增" adds an employee. Callers read chosen()
// (the ZLEMPLOYEE row) after choose() returned true.
class EmployeePickerDialog : public PickerDialog
{
    Q_OBJECT

public:
    static inline const QString kEmpty = QStringLiteral("没有职员信息。");

    EmployeePickerDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    db::Rows fetch(const PickerCondition& condition, int pageIndex, int pageSize) override;
    QString addRecord() override;
    QString codeField() const override { return QStringLiteral("EMPCODE"); }
    QString emptyMessage() const override { return kEmpty; }
    QString errorPrefix() const override { return QStringLiteral("错误信息："); }
    QString captionTable() const override { return QStringLiteral("ZLEMPLOYEE"); }
};

} // namespace qv

#pragma once

#include "services/basedata/EmployeeStore.h"
#include "ui/basedata/RecordDialog.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;

namespace qv {

class EmployeeListPage;

// The employee dialog: number, name, sex, state, department, date of joining, phone, address, remark,
// quick code and the "default handling person" tick. New employees may take automatic numbers ("E…");
// while changing, the number may be changed in place. Stored rows show in the employee list that
// opened the dialog.
class EmployeeDialog : public RecordDialog
{
    Q_OBJECT

public:
    static inline const QString kClassTable = QStringLiteral("ZlEmployeeClass");

    EmployeeDialog(Session& session, Messenger& messenger, EmployeeListPage* list = nullptr,
                     QWidget* parent = nullptr);

    // Prepare the dialog and show it modally.
    void AddRecord();
    void EditRecord(const QString& code);

    // The same without showing.
    void prepareAddRecord();
    // Fills the boxes from the stored employee; throws qv::Error when it does not exist.
    void prepareEditRecord(const QString& code);

public Q_SLOTS:
    void autoCodeClicked(bool checked);
    void classClicked();

protected:
    bool Validate() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    void showEvent(QShowEvent* event) override;

private:
    Employee collect() const;
    // Moves to the box of a field the store named in a refusal.
    void focusField(const QString& field) override;
    void defaultStep(const QString& name);

    QPointer<EmployeeListPage> m_list;
    QString m_oldCode; // the number of the employee being changed, as stored
    QLineEdit* m_edtName;
    QComboBox* m_cbbSex;
    QComboBox* m_cbbState;
    QLineEdit* m_edtClass;
    QDateEdit* m_dDate;
    QLineEdit* m_edtPhone;
    QLineEdit* m_edtAddr;
    QPlainTextEdit* m_mmNote;
    QCheckBox* m_btnDefault;
    QLineEdit* m_edtIMCode;
    QCheckBox* m_btnAutoCode;
};

} // namespace qv

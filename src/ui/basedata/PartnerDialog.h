#pragma once

#include "services/basedata/PartnerStore.h"
#include "ui/basedata/RecordDialog.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;

namespace qv {

class PartnerListPage;

// The partner dialog: code, name, contact details, bank details, class, state and quick code. New
// partners may take automatic codes ("K…"); while changing, "btnEditCode" renames the code on the partner
// and on every bill that names it. Stored rows show in the partner list that opened the dialog.
class PartnerDialog : public RecordDialog
{
    Q_OBJECT

public:
    static inline const QString kClassTable = QStringLiteral("ZlCustomClass");
    static inline const QString kStopQuestion =
        QStringLiteral("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？");
    static inline const QString kRenamed =
        QStringLiteral("编码修改成功，刷新往来单位资料窗口将会看到已修改的编码。");

    PartnerDialog(Session& session, Messenger& messenger, PartnerListPage* list = nullptr,
                   QWidget* parent = nullptr);

    // Prepare the dialog and show it modally.
    void AddRecord();
    void EditRecord(const QString& code);

    // The same without showing.
    void prepareAddRecord();
    // Fills the boxes from the stored partner; throws qv::Error when it does not exist.
    void prepareEditRecord(const QString& code);

public Q_SLOTS:
    void autoCodeClicked(bool checked);
    void renameClicked();
    void classClicked();

protected:
    bool Validate() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    void showEvent(QShowEvent* event) override;

private:
    Partner collect() const;
    // Moves to the box of a field the store named in a refusal.
    void focusField(const QString& field) override;

    QPointer<PartnerListPage> m_list;
    QLineEdit* m_edtName;
    QLineEdit* m_edtMan;
    QLineEdit* m_edtPhone;
    QLineEdit* m_edtAddr;
    QLineEdit* m_edtFax;
    QLineEdit* m_edtEmail;
    QLineEdit* m_edtUrl;
    QLineEdit* m_edtBank;
    QLineEdit* m_edtAcc;
    QLineEdit* m_edtTax;
    QLineEdit* m_edtRemark;
    QLineEdit* m_edtClass;
    QComboBox* m_cbbState;
    QLineEdit* m_edtIMCode;
    QCheckBox* m_btnAutoCode;
    QPushButton* m_btnEditCode;
};

} // namespace qv

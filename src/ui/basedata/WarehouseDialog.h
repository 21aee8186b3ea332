#pragma once

#include "ui/basedata/RecordDialog.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;

namespace qv {

class WarehouseListPage;

// The warehouse dialog: name (the key, "edtCode"), location, keeper, phone, remark, state and the
// default-warehouse tick. While changing, "btnEditCode" renames the warehouse everywhere it is used.
// Stored rows show in the warehouse list that opened the dialog, when there is one.
class WarehouseDialog : public RecordDialog
{
    Q_OBJECT

public:
    WarehouseDialog(Session& session, Messenger& messenger, WarehouseListPage* list = nullptr,
                   QWidget* parent = nullptr);

    // Prepare the dialog and show it modally.
    void AddRecord();
    void EditRecord(const QString& name);

    // The same without showing (for callers that show the dialog themselves).
    void prepareAddRecord();
    // Fills the boxes from the stored warehouse; throws qv::Error when it does not exist.
    void prepareEditRecord(const QString& name);

public Q_SLOTS:
    void renameClicked();
    // The button of the keeper box: picks an employee in service and takes the name.
    void keeperClicked();

protected:
    bool Validate() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    void showEvent(QShowEvent* event) override;

private:
    void defaultStep(const QString& name);

    QPointer<WarehouseListPage> m_list;
    QLineEdit* m_edtAddr;
    QLineEdit* m_edtMan;
    QLineEdit* m_edtPhone;
    QLineEdit* m_edtNote;
    QComboBox* m_cbbState;
    QCheckBox* m_btnDefault;
    QPushButton* m_btnEditCode;
};

} // namespace qv

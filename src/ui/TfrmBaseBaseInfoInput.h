#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

class Messenger;
class Session;

// Modal edit dialog of one base-data record: the code box "edtCode", the buttons "btnAdd", "btnSave",
// "btnClose" along the bottom, and the state FOpt (0 adding, 1 changing, 2 viewing). The save click runs
// Validate, then SaveNew or SaveEdit, and reports the result. Enter moves to the next field.
class TfrmBaseBaseInfoInput : public QDialog
{
    Q_OBJECT

public:
    enum Opt { Adding = 0, Changing = 1, Viewing = 2 };

    TfrmBaseBaseInfoInput(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    int opt() const { return FOpt; }
    QLineEdit* codeEdit() const { return m_edtCode; }

    // The state changes without showing the dialog; AddRecord/EditRecord of the concrete dialogs add
    // their own steps and show it modally.
    void prepareAdd();
    void prepareEdit();
    void prepareView();

public Q_SLOTS:
    void addClicked();
    void saveClicked();

protected:
    // True when the new record was stored.
    virtual bool SaveNew() { return true; }
    virtual bool SaveEdit() { return true; }
    // Shows its own message and returns false when the input is refused.
    virtual bool Validate() { return true; }

    Session& session() const { return m_session; }
    Messenger& messenger() const { return m_messenger; }
    // The box above the buttons where the concrete dialog puts its fields.
    QVBoxLayout* body() const { return m_body; }

    void keyPressEvent(QKeyEvent* event) override;

    int FOpt = Adding;

private:
    Session& m_session;
    Messenger& m_messenger;
    QLineEdit* m_edtCode;
    QPushButton* m_btnAdd;
    QPushButton* m_btnSave;
    QPushButton* m_btnClose;
    QVBoxLayout* m_body;
};

} // namespace qv

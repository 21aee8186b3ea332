#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qv {

class Messenger;
class Session;

// "修改当前用户密码": the logged-in operator (by code) changes the own password. The old password is
// checked against the stored one by LoginService, like a login; on success the new one is stored (the
// screen lock and a second change in the same run then want it) and the dialog closes.
//
// Parts: "edtUser" (read-only), "edtOldPWD", "edtNewPWD", "edtNewPWD2" (masked), "btnSave" "保存(&S)",
// "btnClose" "关闭(&C)".
class ChangePasswordDialog : public QDialog
{
    Q_OBJECT

public:
    ChangePasswordDialog(Messenger& messenger, Session& session, QWidget* parent = nullptr);

public Q_SLOTS:
    void save(); // "保存(&S)"

protected:
    void showEvent(QShowEvent* event) override;

private:
    Messenger& m_messenger;
    Session& m_session;
    QLineEdit* m_user;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
    QPushButton* m_save;
    QPushButton* m_close;
};

} // namespace qv

#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class Messenger;
class Session;

// "找回密码": an operator who forgot the password proves who they are with the hint question and its
// answer, then sets a new password. Passwords are kept as salted hashes, so the old one cannot be shown;
// after the check the dialog asks twice for a new one and stores it.
//
// Parts: "edtName" (operator name; Enter moves to the answer, leaving it looks the operator's question
// up), "cbbWenTi" (question; the ten usual questions or any text), "edtDaAn" (answer; Enter submits),
// "btnOK" "提交(&Y)", "btnClose" "关闭(&C)". The dialog stays open after a submission.
class PasswordRecoveryDialog : public QDialog
{
    Q_OBJECT

public:
    PasswordRecoveryDialog(Messenger& messenger, Session& session, QWidget* parent = nullptr);

public Q_SLOTS:
    void submit();         // "提交(&Y)"
    void lookUpQuestion(); // fills the question of the operator named, when it exists

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks twice for the new password; false when cancelled or when the entries differ (after the warning).
    bool askNewPassword(QString& password);

    Messenger& m_messenger;
    Session& m_session;
    QLineEdit* m_name;
    QComboBox* m_question;
    QLineEdit* m_answer;
    QPushButton* m_ok;
    QPushButton* m_close;
};

} // namespace qv

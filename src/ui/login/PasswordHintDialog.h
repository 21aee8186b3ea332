#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class Messenger;
class Session;

// "修改当前操作员的密码提示问题": the logged-in operator replaces the hint question and answer after
// giving the password and the old question and answer.
//
// Parts: "edtUser" (read-only, the session's operator), "edtPassWord" (masked), "cbbOldWenTi" (filled
// with the operator's question on showing), "edtOldDaAn", "cbbNewWenTi", "edtNewDaAn"; the question
// lists offer the ten usual questions and accept any text. "btnOK" "确定(&Y)" stores the new hint and
// closes; on a wrong password, question or answer it warns and nothing changes. "btnCancel" "取消(&C)".
class PasswordHintDialog : public QDialog
{
    Q_OBJECT

public:
    PasswordHintDialog(Messenger& messenger, Session& session, QWidget* parent = nullptr);

public Q_SLOTS:
    void save(); // "确定(&Y)"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* questionList(const char* objectName);

    Messenger& m_messenger;
    Session& m_session;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_oldQuestion;
    QLineEdit* m_oldAnswer;
    QComboBox* m_newQuestion;
    QLineEdit* m_newAnswer;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace qv

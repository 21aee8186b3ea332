#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qv {

class Messenger;
class PopupComboBox;
class Session;

// The login dialog "系统登陆", shown modally after the account set is open. The operator is picked from a
// list of the operators in use ("cbbName"; it cannot be typed in), the password typed into
// "edtPassWord" (masked, at most 20 characters; Enter there presses "登 陆(&L)"). The list shows names and
// logs in by the code behind the picked entry. A successful login sets the session's curUserName and
// curUserCode (no password is kept), writes SysSet/LastLoginUser and closes the dialog with canLogin()
// true; "退 出(&C)", Escape and the close box leave it false. Wrong passwords make the operator wait
// (LoginService); the dialog shows the seconds left.
//
// Other parts: "btnLogin" (default), "btnExit", the link "btnGetPassWord" that opens PasswordRecoveryDialog,
// the red note "lbNote" and the banner "imgBanner".
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PasswordMaxLength = 20;

    LoginDialog(Messenger& messenger, Session& session, QWidget* parent = nullptr);

    bool canLogin() const { return m_canLogin; }

public Q_SLOTS:
    void login();           // "登 陆(&L)"
    void quit();            // "退 出(&C)"
    void recoverPassword(); // the link "找回密码"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refillNames();

    Messenger& m_messenger;
    Session& m_session;
    PopupComboBox* m_name;
    QLineEdit* m_password;
    QPushButton* m_login;
    QPushButton* m_exit;
    QPushButton* m_recover;
    bool m_canLogin = false;
};

} // namespace qv

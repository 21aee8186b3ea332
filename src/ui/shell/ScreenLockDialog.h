#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qv {

class Messenger;
class Session;

// "系统锁定": a small fixed modal dialog that keeps the program out of use until the operator's password
// is typed, checked as the login checks it (LoginService: the stored hash, trimmed, case matters, the wait
// after wrong passwords). It refuses every other way of closing
// (close box, Alt+F4, Escape) with a warning.
//
// "退出系统" asks first; on "是" it closes the account set connection, sets quitRequested() and closes.
// It does not end the program itself: the caller checks quitRequested() after exec() and ends the
// application at once, without the exit dialog and without a backup.
//
// Parts: "edtPassWord" (masked), "btnUnLock" "解锁" (default), "btnExit" "退出系统".
class ScreenLockDialog : public QDialog
{
    Q_OBJECT

public:
    ScreenLockDialog(Messenger& messenger, Session& session, QWidget* parent = nullptr);

    // True once the lock may close: after the right password or the confirmed exit.
    bool ifLocal() const { return m_ifLocal; }
    bool quitRequested() const { return m_quitRequested; }

public Q_SLOTS:
    void unlock();     // "解锁"
    void quitSystem(); // "退出系统"
    void reject() override;

private:
    Messenger& m_messenger;
    Session& m_session;
    QLineEdit* m_password;
    QPushButton* m_unlock;
    QPushButton* m_exit;
    bool m_ifLocal = false;
    bool m_quitRequested = false;
};

} // namespace qv

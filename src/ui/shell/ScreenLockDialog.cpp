/*
 * A modal lock that ends only through its two buttons. Unlock checks the password of the logged-in
 * operator through LoginService and accepts. Quit asks for confirmation, closes the session's
 * connection and accepts with m_quitRequested set. reject is overridden so that every other way
 * out only warns and refocuses the password field until one of those paths has set m_ifLocal.
 */
#include "ui/shell/ScreenLockDialog.h"

#include "core/Messenger.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/UiFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

ScreenLockDialog::ScreenLockDialog(Messenger& messenger, Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_messenger(messenger), m_session(session), m_password(new QLineEdit(this)),
      m_unlock(new QPushButton(QStringLiteral("解锁"), this)),
      m_exit(new QPushButton(QStringLiteral("退出系统"), this))
{
    setObjectName(QStringLiteral("TfrmLockSys"));
    setWindowTitle(QStringLiteral("系统锁定"));
    setModal(true);
    setFont(programFont(9));

    auto* prompt = new QLabel(QStringLiteral("系统已锁定，请输入密码："), this);
    prompt->setObjectName(QStringLiteral("lbPrompt"));
    prompt->setBuddy(m_password);
    m_password->setObjectName(QStringLiteral("edtPassWord"));
    m_password->setEchoMode(QLineEdit::Password);
    m_unlock->setObjectName(QStringLiteral("btnUnLock"));
    // Default, so Return in the password field triggers unlock.
    m_unlock->setDefault(true);
    m_exit->setObjectName(QStringLiteral("btnExit"));
    // The exit button does not become the default when it has focus, so Return never starts the
    // quit question.
    m_exit->setAutoDefault(false);
    for (QPushButton* b : {m_unlock, m_exit})
        b->setMinimumWidth(86);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_unlock);
    buttons->addWidget(m_exit);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(24, 20, 24, 16);
    main->setSpacing(10);
    main->addWidget(prompt);
    main->addWidget(m_password);
    main->addSpacing(8);
    main->addLayout(buttons);
    // The width is fixed at 320 and the height taken from the layout's hint, so the dialog cannot
    // be resized.
    setFixedSize(320, sizeHint().height());

    connect(m_unlock, &QPushButton::clicked, this, &ScreenLockDialog::unlock);
    connect(m_exit, &QPushButton::clicked, this, &ScreenLockDialog::quitSystem);
}

void ScreenLockDialog::unlock()
{
    // The password is checked as the login checks it, against the stored hash of the logged-in operator.
    // A refusal of the service (the wait after wrong passwords) shows as its warning, a failure as an error.
    bool opens = false;
    // opens stays false unless the check completes. The wrong-password warning is shown only when
    // guarded returned true; when it returned false, nothing more is added here.
    const bool checked = guarded(m_messenger, {}, [&] {
        opens = LoginService(m_session.connection(), m_session.clock)
                    .unlock(m_session.curUserCode, m_password->text());
    });
    if (!opens) {
        if (checked)
            m_messenger.warning(QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！"));
        // Focus and selection let the operator retype at once.
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    // Marks an authorised end, so reject() no longer blocks it.
    m_ifLocal = true;
    accept();
}

void ScreenLockDialog::quitSystem()
{
    if (!m_messenger.question(QStringLiteral("退出系统吗？"), QStringLiteral("系统询问")))
        return;
    // Closed before the dialog ends, so the caller finds the connection already closed along with
    // m_quitRequested.
    m_session.connection().close();
    m_ifLocal = true;
    m_quitRequested = true;
    accept();
}

void ScreenLockDialog::reject()
{
    // Escape, the close box and Alt+F4 all end up here.
    if (!m_ifLocal) {
        // Keeps the dialog open: the base reject runs only after unlock or quit has set m_ifLocal.
        m_messenger.warning(QStringLiteral("请输入正确的密码解锁。"));
        m_password->setFocus();
        return;
    }
    QDialog::reject();
}

} // namespace qv

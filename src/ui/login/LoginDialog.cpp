/*
 * Builds the modal login dialog and carries out a login. The constructor stacks a LoginBanner
 * above a grid holding the operator list and the password box, then wires the buttons, the list's
 * popup and Enter in the password box. Each time the program shows the dialog, showEvent clears
 * m_canLogin and proposes the last operator's name. The list is reloaded from LoginService just
 * before each popup. login() turns the shown name into a code when an entry was picked, asks
 * LoginService under a wait window and, on success, stores the operator in the Session and
 * settings before accept(). The caller reads the outcome through canLogin().
 */
#include "ui/login/LoginDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/login/LoginBanner.h"
#include "ui/login/PasswordRecoveryDialog.h"
#include "ui/widgets/EnterKeyFilter.h"
#include "ui/widgets/PopupComboBox.h"
#include "ui/widgets/UiFont.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kWidth = 430;
constexpr int kFieldWidth = 230;

} // namespace

LoginDialog::LoginDialog(Messenger& messenger, Session& session, QWidget* parent)
    : QDialog(parent), m_messenger(messenger), m_session(session), m_name(new PopupComboBox(this)),
      m_password(new QLineEdit(this)), m_login(new QPushButton(QStringLiteral("登 陆(&L)"), this)),
      m_exit(new QPushButton(QStringLiteral("退 出(&C)"), this)),
      m_recover(new QPushButton(QStringLiteral("找回密码"), this))
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setModal(true);
    setFont(programFont(9));

    m_name->setObjectName(QStringLiteral("cbbName"));
    m_name->setTypingRefused(true);
    m_name->setFixedWidth(kFieldWidth);
    m_password->setObjectName(QStringLiteral("edtPassWord"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(PasswordMaxLength);
    m_password->setFixedWidth(kFieldWidth);

    auto* nameLabel = new QLabel(QStringLiteral("操作员"), this);
    nameLabel->setBuddy(m_name);
    auto* passwordLabel = new QLabel(QStringLiteral("密    码"), this);
    passwordLabel->setBuddy(m_password);
    auto* note = new QLabel(QStringLiteral("初次使用密码为空，请直接点击登陆！"), this);
    note->setObjectName(QStringLiteral("lbNote"));
    note->setStyleSheet(QStringLiteral("color: #d00000;"));

    m_recover->setObjectName(QStringLiteral("btnGetPassWord"));
    m_recover->setFlat(true);
    // With no auto-default and no focus, the recovery link is skipped by Tab and can never be
    // pressed by Enter.
    m_recover->setAutoDefault(false);
    m_recover->setFocusPolicy(Qt::NoFocus);
    m_recover->setCursor(Qt::PointingHandCursor);
    m_recover->setStyleSheet(QStringLiteral(
        "QPushButton { color: #0000ee; text-decoration: underline; border: none; padding: 0; }"));

    m_login->setObjectName(QStringLiteral("btnLogin"));
    // Login is the default button, so Enter in the other fields presses it. Exit has auto-default
    // off so that focusing it does not take the default away.
    m_login->setDefault(true);
    m_login->setMinimumWidth(86);
    m_exit->setObjectName(QStringLiteral("btnExit"));
    m_exit->setAutoDefault(false);
    m_exit->setMinimumWidth(86);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    fields->addWidget(nameLabel, 0, 0, Qt::AlignRight);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(passwordLabel, 1, 0, Qt::AlignRight);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(note, 2, 1);
    // The stretching empty third column takes any spare width, so the labels and fields stay
    // packed at the left.
    fields->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_recover);
    buttons->addStretch(1);
    buttons->addWidget(m_login);
    buttons->addWidget(m_exit);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(56, 18, 18, 14);
    body->setSpacing(16);
    body->addLayout(fields);
    body->addLayout(buttons);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(new LoginBanner(this));
    main->addLayout(body);
    // The width is fixed at 430 and the height comes from the finished layout, so this must follow
    // every addWidget/addLayout call.
    setFixedSize(kWidth, sizeHint().height());

    // Reloading the list right before each popup means operators changed in the database show up
    // without reopening the dialog.
    connect(m_name, &PopupComboBox::aboutToShowPopup, this, &LoginDialog::refillNames);
    connect(m_login, &QPushButton::clicked, this, &LoginDialog::login);
    connect(m_exit, &QPushButton::clicked, this, &LoginDialog::quit);
    connect(m_recover, &QPushButton::clicked, this, &LoginDialog::recoverPassword);
    // Going through click() sends Enter along the same clicked → login path as the button.
    EnterKeyFilter::install(m_password, [this] { m_login->click(); });
}

void LoginDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system (such as restoring a minimised window); only
    // shows made by the program reset the state.
    if (event->spontaneous())
        return;
    m_canLogin = false;
    // The name is set as edit text, not as an index, because the list may still be empty. login()
    // then sees index −1 and looks the operator up by name.
    m_name->setEditText(m_session.settings().lastLoginUser.trimmed());
    m_password->setFocus();
}

void LoginDialog::refillNames()
{
    // Kept because clear() below wipes the shown text.
    const QString shown = m_name->currentText();
    QList<LoginService::Operator> operators;
    // When guarded returns false, the list and its text are left exactly as they were.
    if (!guarded(m_messenger, QString(), [&] {
            operators = LoginService(m_session.connection(), m_session.clock).activeOperators();
        }))
        return;
    m_name->clear();
    // The list shows names; each entry carries its operator's code, which is what logs in.
    for (const LoginService::Operator& o : operators)
        m_name->addItem(o.name, o.code);
    // This reselects the same operator by name. When none matches, the index is −1 and the
    // previous text is put back, so the user still sees it.
    const int index = m_name->findText(shown.trimmed());
    m_name->setCurrentIndex(index);
    if (index < 0)
        m_name->setEditText(shown);
}

void LoginDialog::login()
{
    const QString name = m_name->currentText().trimmed();
    // An empty name opens the list, so the user can pick an operator straight away.
    if (name.isEmpty()) {
        m_messenger.information(QStringLiteral("操作员名称不能为空。"));
        m_name->setFocus();
        m_name->showPopup();
        return;
    }
    // An entry picked from the list logs in by its code; the name proposed from the last run (nothing
    // picked yet) is looked up, and a name that several operators share is refused.
    const int index = m_name->currentIndex();
    // The code is used only when the current entry's text equals the shown name. For example, a
    // proposed name with index −1 gives an empty pickedCode, so loginByName is called.
    const QString pickedCode = index >= 0 && m_name->itemText(index).trimmed() == name
                                   ? m_name->itemData(index).toString()
                                   : QString();
    const QString password = m_password->text().trimmed();
    LoginService::Login result;
    try {
        // WaitGuard lives inside the try block, so the wait window is destroyed before the catch
        // handler or any later message box runs.
        WaitGuard wait(QStringLiteral("正在登入系统..."));
        LoginService service(m_session.connection(), m_session.clock);
        result =
            pickedCode.isEmpty() ? service.loginByName(name, password) : service.login(pickedCode, password);
    } catch (const Error& e) {
        // Stays a catch: the password box takes the focus after the box.
        reportError(m_messenger, QString(), e);
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    // Bad credentials keep the dialog open with the password selected, so it can be retyped at
    // once.
    if (!result.ok) {
        m_messenger.information(QStringLiteral("操作员或密码不正确。"));
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    // The session fields are filled before accept(), so the caller sees them as soon as exec
    // returns.
    m_session.curUserName = result.userName;
    m_session.curUserCode = result.userCode;
    m_canLogin = true;
    m_session.settings().lastLoginUser = result.userName;
    // The save to SysSet/LastLoginUser is guarded and its result ignored, so a failed write still
    // lets the login finish. The in-memory setting is already updated.
    guarded(m_messenger, QString(), [&] {
        Settings::writeValue(m_session.programFolder(), QStringLiteral("SysSet"),
                             QStringLiteral("LastLoginUser"), result.userName);
    });
    accept();
}

void LoginDialog::quit()
{
    // m_canLogin is cleared explicitly so that canLogin() is false after Exit.
    m_canLogin = false;
    reject();
}

void LoginDialog::recoverPassword()
{
    // The recovery dialog runs modally on the stack; nothing it does changes this dialog's fields.
    PasswordRecoveryDialog dialog(m_messenger, m_session, this);
    dialog.exec();
}

} // namespace qv

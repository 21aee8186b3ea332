/*
 * Lets the logged-in operator replace the password hint question and answer. The constructor
 * builds a six-row form whose question fields come from questionList: editable combo boxes
 * preloaded with LoginService::hintQuestions and left blank. Each time the program shows the
 * dialog, showEvent copies the operator's name from the Session and reads the current question.
 * save() checks that a session operator exists, then hands all six values to
 * LoginService::changeHint. It closes only when that returns true.
 */
#include "ui/login/PasswordHintDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/UiFont.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qv {

namespace {

// Sets the object name from a Latin-1 literal; masked switches the box to password echo.
QLineEdit* field(QWidget* parent, const char* objectName, bool masked = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

PasswordHintDialog::PasswordHintDialog(Messenger& messenger, Session& session, QWidget* parent)
    : QDialog(parent), m_messenger(messenger), m_session(session), m_user(field(this, "edtUser")),
      m_password(field(this, "edtPassWord", true)), m_oldQuestion(questionList("cbbOldWenTi")),
      m_oldAnswer(field(this, "edtOldDaAn")), m_newQuestion(questionList("cbbNewWenTi")),
      m_newAnswer(field(this, "edtNewDaAn")), m_ok(new QPushButton(QStringLiteral("确定(&Y)"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消(&C)"), this))
{
    setObjectName(QStringLiteral("TfrmModWenTi"));
    setWindowTitle(QStringLiteral("修改当前操作员的密码提示问题"));
    setModal(true);
    setFont(programFont(9));

    // Read-only, so the operator shown is always the session's and cannot be typed over.
    m_user->setReadOnly(true);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    FormUtil::setUpDialogButtons({m_ok, m_cancel});

    auto* form = FormUtil::dialogFormLayout();
    form->addRow(QStringLiteral("当前操作员"), m_user);
    form->addRow(QStringLiteral("操作员密码"), m_password);
    form->addRow(QStringLiteral("旧的密码问题"), m_oldQuestion);
    form->addRow(QStringLiteral("旧的密码答案"), m_oldAnswer);
    form->addRow(QStringLiteral("新的密码问题 "), m_newQuestion);
    form->addRow(QStringLiteral("新的密码答案"), m_newAnswer);
    m_user->setMinimumWidth(240);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(28, 22, 22, 16);
    main->setSpacing(18);
    main->addLayout(form);
    main->addLayout(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and stops resizing.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &PasswordHintDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QComboBox* PasswordHintDialog::questionList(const char* objectName)
{
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(objectName));
    list->setEditable(true);
    // NoInsert lets a typed question be used as text without adding it to the list.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(LoginService::hintQuestions());
    // With no index and empty text, the box stays blank until a question is picked or showEvent
    // fills in the old one.
    list->setCurrentIndex(-1);
    list->setEditText(QString());
    return list;
}

void PasswordHintDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Window-system shows, such as restoring from minimised, leave the typed fields alone.
    if (event->spontaneous())
        return;
    m_user->setText(m_session.curUserName);
    m_password->setFocus();
    // If the lookup throws, setEditText is skipped and the old-question box stays blank.
    guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
        m_oldQuestion->setEditText(LoginService(m_session.connection()).hintQuestion(m_session.curUserCode));
    });
}

void PasswordHintDialog::save()
{
    const QString user = m_user->text().trimmed();
    // Both the shown name and the session's code must be non-blank, which stops a change when no
    // one is logged in.
    if (user.isEmpty() || m_session.curUserCode.trimmed().isEmpty()) {
        m_messenger.warning(
            QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"));
        return;
    }
    bool changed = false;
    // The password and answers go to changeHint untrimmed. When guarded returns false, save stops
    // without a further message.
    if (!guarded(m_messenger, QString(), [&] {
            changed = LoginService(m_session.connection())
                          .changeHint(m_session.curUserCode, m_password->text(), m_oldQuestion->currentText(),
                                      m_oldAnswer->text(), m_newQuestion->currentText(), m_newAnswer->text());
        }))
        return;
    // A false result means the password or the old question and answer did not match; the dialog
    // stays open for another try.
    if (!changed) {
        m_messenger.warning(QStringLiteral("密码或密码提示问题错误，请重新输入。"));
        return;
    }
    m_messenger.plain(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"));
    accept();
}

} // namespace qv

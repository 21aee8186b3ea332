/*
 * Builds a fixed-size form where the logged-in operator changes the own password, and hands the
 * three typed entries to LoginService. The operator name is refilled from the session each time
 * the program shows the dialog. save first requires a user, then lets the service check and store
 * the entries. The service's Invalid errors become warnings that move the focus to the field at
 * fault. Other errors show in an error box. Only success accepts the dialog.
 */
#include "ui/login/ChangePasswordDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/UiFont.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qv {

namespace {

// Makes a line edit with the given object name, at least 220 pixels wide, and masks its text when
// asked.
QLineEdit* field(QWidget* parent, const char* objectName, bool masked)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(220);
    return edit;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(Messenger& messenger, Session& session, QWidget* parent)
    : QDialog(parent), m_messenger(messenger), m_session(session), m_user(field(this, "edtUser", false)),
      m_old(field(this, "edtOldPWD", true)), m_new(field(this, "edtNewPWD", true)),
      m_repeat(field(this, "edtNewPWD2", true)), m_save(new QPushButton(QStringLiteral("保存(&S)"), this)),
      m_close(new QPushButton(QStringLiteral("关闭(&C)"), this))
{
    setObjectName(QStringLiteral("TfrmModPWD"));
    setWindowTitle(QStringLiteral("修改当前用户密码"));
    setModal(true);
    setFont(programFont(9));

    // The operator is filled in by showEvent from the session and cannot be typed over.
    m_user->setReadOnly(true);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_close->setObjectName(QStringLiteral("btnClose"));
    FormUtil::setUpDialogButtons({m_save, m_close});

    auto* form = FormUtil::dialogFormLayout();
    form->addRow(QStringLiteral("当前操作员"), m_user);
    form->addRow(QStringLiteral("旧密码"), m_old);
    form->addRow(QStringLiteral("输入新密码"), m_new);
    form->addRow(QStringLiteral("再次输入新密码"), m_repeat);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(28, 22, 22, 16);
    main->setSpacing(18);
    main->addLayout(form);
    main->addLayout(buttons);
    // SetFixedSize pins the dialog to the layout's size hint, so it cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_save, &QPushButton::clicked, this, &ChangePasswordDialog::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangePasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // They neither refill the name nor move the focus away from where the user was typing.
    if (event->spontaneous())
        return;
    m_user->setText(m_session.curUserName.trimmed());
    m_old->setFocus();
}

void ChangePasswordDialog::save()
{
    const QString user = m_user->text().trimmed();
    // Both the shown name and the session's operator code must be non-blank. The code is the key
    // the service changes, so an empty code is refused here too.
    if (user.isEmpty() || m_session.curUserCode.trimmed().isEmpty()) {
        m_messenger.warning(QStringLiteral("当前操作员不能为空。"));
        return;
    }
    // The service checks the old password against the stored one, then the two new entries, and changes
    // the row of the logged-in operator's code.
    try {
        // A temporary service on the session's connection and clock. The three passwords are
        // passed exactly as typed, without trimming.
        LoginService(m_session.connection(), m_session.clock)
            .changePassword(m_session.curUserCode, m_old->text(), m_new->text(), m_repeat->text());
    } catch (const Error& e) {
        // Stays a catch: a refusal moves the focus to the box it is about.
        if (e.kind() != Error::Kind::Invalid) {
            // Anything other than an Invalid refusal is a failure. It shows with the prefix and
            // leaves the focus where it was.
            m_messenger.error(QStringLiteral("修改失败，错误信息：") + e.message());
            return;
        }
        m_messenger.warning(e.message());
        // The refusal is matched by its exact text. Only the mismatch of the two new entries sends
        // the focus to the repeat box, with its text selected for retyping. Every other refusal
        // goes to the old password box, and so would the mismatch if the service's wording
        // changed.
        if (e.message() == QStringLiteral("两次输入的新密码不一致，请重新输入。")) {
            m_repeat->setFocus();
            m_repeat->selectAll();
        } else {
            m_old->setFocus();
        }
        return;
    }
    m_messenger.information(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"));
    // The dialog closes only after the success message has been shown.
    accept();
}

} // namespace qv

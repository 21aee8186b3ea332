/*
 * Lets an operator who forgot the password set a new one after giving the hint question and
 * answer. Leaving the name box makes eventFilter call lookUpQuestion, which fills in that
 * operator's question. Enter in the name box moves to the answer, and Enter in the answer clicks
 * Submit. submit() checks the three fields in order, then verifies the hint, asks twice for the
 * new password through askNewPassword and calls resetPassword, all inside one guarded call. The
 * dialog never accepts itself; only Close or the window frame closes it.
 */
#include "ui/login/PasswordRecoveryDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/EnterKeyFilter.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/UiFont.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The same title is used for the window and for both new-password prompts.
const QString kTitle = QStringLiteral("找回密码");

} // namespace

PasswordRecoveryDialog::PasswordRecoveryDialog(Messenger& messenger, Session& session, QWidget* parent)
    : QDialog(parent), m_messenger(messenger), m_session(session), m_name(new QLineEdit(this)),
      m_question(new QComboBox(this)), m_answer(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("提交(&Y)"), this)),
      m_close(new QPushButton(QStringLiteral("关闭(&C)"), this))
{
    setObjectName(QStringLiteral("TfrmGetPassWord"));
    setWindowTitle(kTitle);
    setModal(true);
    setFont(programFont(9));

    m_name->setObjectName(QStringLiteral("edtName"));
    m_question->setObjectName(QStringLiteral("cbbWenTi"));
    m_question->setEditable(true);
    // Typed questions are used as text but never added to the list; the index of −1 and empty text
    // start it blank.
    m_question->setInsertPolicy(QComboBox::NoInsert);
    m_question->addItems(LoginService::hintQuestions());
    m_question->setCurrentIndex(-1);
    m_question->setEditText(QString());
    m_answer->setObjectName(QStringLiteral("edtDaAn"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_close->setObjectName(QStringLiteral("btnClose"));
    FormUtil::setUpDialogButtons({m_ok, m_close});

    auto* form = FormUtil::dialogFormLayout();
    form->addRow(QStringLiteral("操作员名称"), m_name);
    form->addRow(QStringLiteral("密码提示问题"), m_question);
    form->addRow(QStringLiteral("密码提示答案"), m_answer);
    // The casts give the initializer list one element type, so all three fields get the same
    // minimum width.
    for (QWidget* w :
         {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_question), static_cast<QWidget*>(m_answer)})
        w->setMinimumWidth(230);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(28, 22, 22, 16);
    main->setSpacing(18);
    main->addLayout(form);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The filter watches only focus loss. Enter is handled by the EnterKeyFilter lines, and moving
    // focus to the answer on Enter also triggers the lookup.
    m_name->installEventFilter(this);
    EnterKeyFilter::install(m_name, [this] { m_answer->setFocus(); });
    EnterKeyFilter::install(m_answer, [this] { m_ok->click(); });
    connect(m_ok, &QPushButton::clicked, this, &PasswordRecoveryDialog::submit);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

bool PasswordRecoveryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed, so the line edit still handles its own focus loss.
    if (watched == m_name && event->type() == QEvent::FocusOut)
        lookUpQuestion();
    return QDialog::eventFilter(watched, event);
}

void PasswordRecoveryDialog::lookUpQuestion()
{
    const QString name = m_name->text().trimmed();
    // Without a name there is nothing to look up, so no service call is made.
    if (name.isEmpty())
        return;
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("找回失败：")), [&] {
        const QString question = LoginService(m_session.connection(), m_session.clock).recoveryQuestion(name);
        // An empty result leaves whatever question is already in the box.
        if (!question.isEmpty())
            m_question->setEditText(question);
    });
}

bool PasswordRecoveryDialog::askNewPassword(QString& password)
{
    QString first;
    QString second;
    // Cancelling either prompt returns false with no message.
    if (!m_messenger.input(kTitle, QStringLiteral("请输入新密码："), first, true))
        return false;
    if (!m_messenger.input(kTitle, QStringLiteral("请再次输入新密码："), second, true))
        return false;
    // The entries are compared and stored trimmed: "abc " and "abc" match, and "abc" is kept.
    if (first.trimmed() != second.trimmed()) {
        m_messenger.warning(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        return false;
    }
    password = first.trimmed();
    return true;
}

void PasswordRecoveryDialog::submit()
{
    const QString name = m_name->text().trimmed();
    const QString question = m_question->currentText().trimmed();
    const QString answer = m_answer->text().trimmed();
    // The checks run in order and only the first empty field is reported and focused. For example,
    // with both name and answer empty, only the name warning appears.
    const struct
    {
        bool empty;
        const char* message;
        QWidget* field;
    } checks[] = {
        {name.isEmpty(), "请输入操作员。", m_name},
        {question.isEmpty(), "请输入密码提示问题。", m_question},
        {answer.isEmpty(), "请输入密码提示答案。", m_answer},
    };
    for (const auto& c : checks) {
        if (c.empty) {
            // The messages are narrow literals, so they are converted from UTF-8.
            m_messenger.warning(QString::fromUtf8(c.message));
            c.field->setFocus();
            return;
        }
    }

    // Verification, the prompts and the reset share one guarded call, so an error at any step
    // skips the rest. A failed check or a cancelled prompt only returns from the lambda, and the
    // dialog stays open.
    guarded(m_messenger, {{Notice::Box::Warning}, {Notice::Box::Error, QStringLiteral("找回失败：")}}, [&] {
        LoginService service(m_session.connection(), m_session.clock);
        if (!service.verifyHint(name, question, answer)) {
            m_messenger.warning(QStringLiteral("密码找回失败，请正确填入您的信息。"));
            return;
        }
        QString password;
        if (!askNewPassword(password))
            return;
        // The question and answer are passed again together with the new password.
        service.resetPassword(name, question, answer, password);
        m_messenger.information(QStringLiteral("身份验证成功，新密码已设置，请记住新密码。"));
    });
}

} // namespace qv

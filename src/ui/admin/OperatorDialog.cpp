/*
 * Builds the form for adding or changing one operator and passes the typed values to OperatorStore
 * on save. The constructor wires the widgets and ends with setNew, so a fresh dialog is in new
 * mode. setChange switches to change mode by loading the stored row through OperatorStore::find.
 * The state shared between methods is m_new and m_code: setEmployee fills m_code only in new mode,
 * and save chooses add or edit from m_new. m_saved becomes true only after the store call
 * succeeds.
 */
#include "ui/admin/OperatorDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/admin/OperatorStore.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "ui/basedata/EmployeePickerDialog.h"
#include "ui/dialogs/ErrorReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

OperatorDialog::OperatorDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger), m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)), m_again(new QLineEdit(this)), m_question(new QComboBox(this)),
      m_answer(new QLineEdit(this)), m_state(new QComboBox(this)), m_note(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TfrmEditUser"));
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setReadOnly(true);
    m_password->setObjectName(QStringLiteral("edtPass"));
    m_again->setObjectName(QStringLiteral("edtPass2"));
    // Both password boxes share one filter. Each valid text is stored in the "kept" property, and
    // a typed edit that fails the character check is rolled back to it.
    for (QLineEdit* e : {m_password, m_again}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(20);
        // textEdited fires only for typing, not for setText. The rollback inside filterPassword
        // therefore does not trigger itself again.
        connect(e, &QLineEdit::textEdited, this,
                [this, e](const QString&) { filterPassword(e, e->property("kept").toString()); });
        // Invalid text never replaces "kept", so whichever of the two signals runs first, the
        // rollback target is the last valid text.
        connect(e, &QLineEdit::textChanged, this, [e](const QString& t) {
            if (OperatorStore::passwordCharactersValid(t))
                e->setProperty("kept", t);
        });
    }
    m_question->setObjectName(QStringLiteral("cbbWenTi"));
    // The question box is editable, so the operator may type a question of their own. Index -1
    // means no listed question starts out chosen.
    m_question->setEditable(true);
    m_question->addItems(LoginService::hintQuestions());
    m_question->setCurrentIndex(-1);
    m_answer->setObjectName(QStringLiteral("edtDaan"));
    m_state->setObjectName(QStringLiteral("cbbState"));
    // Index 0 means in use and index 1 means stopped. setChange maps inUse onto these indexes, and
    // save sends the item's text.
    m_state->addItems({QStringLiteral("使用"), QStringLiteral("停用")});
    m_note->setObjectName(QStringLiteral("mmNote"));
    m_note->setFixedHeight(70);

    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("btnSelEmp"));
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, &OperatorDialog::chooseEmployee);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addWidget(pick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("选择操作员"), nameRow);
    form->addRow(QStringLiteral("输入密码 "), m_password);
    form->addRow(QStringLiteral("再次输入密码"), m_again);
    form->addRow(QStringLiteral("提示问题 "), m_question);
    form->addRow(QStringLiteral("问题答案"), m_answer);
    form->addRow(QStringLiteral("使用状态 "), m_state);
    form->addRow(QStringLiteral("用户描述 "), m_note);
    auto* hint = new QLabel(QStringLiteral("提示：提示问题、问题答案用于找回密码"), this);
    hint->setStyleSheet(QStringLiteral("color: #c0392b;"));

    auto* saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("btnSave"));
    auto* closeButton = new QPushButton(QStringLiteral("退出(&E)"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    connect(saveButton, &QPushButton::clicked, this, &OperatorDialog::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    setFixedSize(400, 380);
    // Ending in setNew means a dialog that is never given setChange saves as a new operator.
    setNew();
}

// Keeps the box's text if it passes OperatorStore's character check. Otherwise it restores
// `before` (the last valid text) and warns.
void OperatorDialog::filterPassword(QLineEdit* edit, const QString& before)
{
    if (OperatorStore::passwordCharactersValid(edit->text()))
        return;
    edit->setText(before);
    m_messenger.warning(QStringLiteral("非法的密码字符。"));
}

// m_code is cleared, so a new operator saved without picking an employee reaches the store with an
// empty code. The picker button is re-enabled here because setChange may have disabled it.
void OperatorDialog::setNew()
{
    m_new = true;
    m_code.clear();
    setWindowTitle(QStringLiteral("新增操作员"));
    for (QLineEdit* e : {m_name, m_password, m_again, m_answer})
        e->clear();
    m_question->setCurrentIndex(-1);
    // An editable combo keeps its typed text after the index is set to -1, so the edit text is
    // cleared separately.
    m_question->setEditText(QString());
    m_state->setCurrentIndex(0);
    m_note->clear();
    findChild<QToolButton*>(QStringLiteral("btnSelEmp"))->setEnabled(true);
    m_name->setFocus();
}

// If the code is unknown, this throws an Error of kind NotFound and leaves the fields unchanged.
// m_new and the title are already switched before the lookup.
void OperatorDialog::setChange(const QString& code)
{
    m_new = false;
    setWindowTitle(QStringLiteral("修改操作员"));
    const auto found = OperatorStore(m_session.connection(), m_session.curUserCode).find(code);
    if (!found)
        throw Error(QStringLiteral("操作员不存在：%1").arg(code), Error::Kind::NotFound);
    m_code = found->code;
    m_name->setText(found->name);
    // Only admin renames operators (the store refuses it too).
    findChild<QToolButton*>(QStringLiteral("btnSelEmp"))
        ->setEnabled(OperatorStore::isAdminCode(m_session.curUserCode));
    m_note->setPlainText(found->note);
    m_state->setCurrentIndex(found->inUse ? 0 : 1);
    // The password, answer and question are not loaded; they start empty whatever is stored.
    m_password->clear();
    m_again->clear();
    m_answer->clear();
    m_question->setCurrentIndex(-1);
    m_question->setEditText(QString());
}

// In change mode only the shown name changes; m_code keeps the operator's code. Both values are
// trimmed.
void OperatorDialog::setEmployee(const QString& code, const QString& name)
{
    if (m_new)
        m_code = code.trimmed();
    m_name->setText(name.trimmed());
}

void OperatorDialog::chooseEmployee()
{
    // Errors raised by the picker become an error box. A cancelled pick, or one with no chosen
    // row, leaves the code and name untouched.
    guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
        EmployeePickerDialog picker(m_session, m_messenger, this);
        if (!picker.choose())
            return;
        if (const auto row = picker.chosen())
            setEmployee(row->text(QStringLiteral("EMPCODE")), row->text(QStringLiteral("EMPNAME")));
    });
}

// All checks are left to the store. A note is cut to its first 255 characters; for example, a
// 300-character note saves 255. The dialog closes only when add or edit returns without throwing.
void OperatorDialog::save()
{
    OperatorEntry e;
    e.code = m_code;
    e.name = m_name->text();
    e.password = m_password->text();
    e.passwordAgain = m_again->text();
    e.question = m_question->currentText();
    e.answer = m_answer->text();
    e.state = m_state->currentText();
    e.note = m_note->toPlainText().left(255);
    OperatorStore store(m_session.connection(), m_session.curUserCode);
    try {
        if (m_new) {
            store.add(e);
            m_messenger.plain(QStringLiteral("添加操作员成功，请返回操作员管理界面分配权限。"));
        } else {
            store.edit(e);
            m_messenger.plain(QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
        }
        m_saved = true;
        accept();
    } catch (const Error& err) {
        // Stays a catch: a refusal of the repeated password moves the focus to that box.
        if (err.kind() == Error::Kind::Invalid) {
            m_messenger.warning(err.message());
            // The focus moves to the repeat box only when the message matches this text exactly.
            if (err.message() == QStringLiteral("两次输入的用户密码不一致，请重新输入。"))
                m_again->setFocus();
            return;
        }
        // In new mode the store's message is shown first, then the failure box; in change mode
        // only the failure box appears. In both cases the dialog stays open.
        if (m_new) {
            m_messenger.information(QStringLiteral("错误信息:") + err.message());
            m_messenger.error(QStringLiteral("添加用户失败，请关闭该窗口重试。"));
        } else {
            m_messenger.error(QStringLiteral("修改用户失败，请关闭该窗口重试"));
        }
    }
}

} // namespace qv

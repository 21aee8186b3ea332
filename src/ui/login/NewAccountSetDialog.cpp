/*
 * Collects a name and a description for a new account set and passes them to
 * LocalAccountSets::create. The constructor installs the dialog itself as event filter on both
 * editors, so Enter moves focus instead of inserting text or pressing a button. save() reads the
 * kind of any Error to decide whether the dialog stays open for a new name or closes. m_created is
 * set only when create returns normally.
 */
#include "ui/login/NewAccountSetDialog.h"

#include "ui/widgets/UiFont.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/accountsets/LocalAccountSets.h"
#include "ui/dialogs/ErrorReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// This prefix is added to other failure messages unless a message already starts with it, so it
// never appears twice.
const QString kFailed = QStringLiteral("建立账套失败。");

bool isEnter(const QKeyEvent* key)
{
    // Return is the main keyboard key and Enter the keypad key; both count.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

NewAccountSetDialog::NewAccountSetDialog(Messenger& messenger, LocalAccountSets& accountSets, QWidget* parent)
    : QDialog(parent), m_msg(messenger), m_sets(accountSets), m_name(new QLineEdit(this)),
      m_note(new QPlainTextEdit(this)), m_ok(new QPushButton(QStringLiteral("确定(&Y)"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消(&C)"), this))
{
    setObjectName(QStringLiteral("TfrmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    setFont(programFont(9));
    setModal(true);

    m_name->setObjectName(QStringLiteral("edtDBName"));
    m_name->setMaxLength(100);
    m_note->setObjectName(QStringLiteral("memNote"));
    // Tab leaves the description instead of inserting a tab character.
    m_note->setTabChangesFocus(true);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off on both buttons, focusing Cancel never makes it the default; OK stays
    // the default.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setFixedSize(88, 28);
    }
    m_ok->setDefault(true);

    auto* nameLabel = new QLabel(QStringLiteral("账套名称："), this);
    nameLabel->setBuddy(m_name);
    auto* noteLabel = new QLabel(QStringLiteral("账套说明："), this);
    noteLabel->setBuddy(m_note);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1);
    // The label is top-aligned so it sits beside the first line of the tall text box.
    fields->addWidget(noteLabel, 1, 0, Qt::AlignTop);
    fields->addWidget(m_note, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 16);
    page->setSpacing(16);
    page->addLayout(fields);
    page->addLayout(buttons);

    m_name->installEventFilter(this);
    m_note->installEventFilter(this);
    connect(m_ok, &QPushButton::clicked, this, &NewAccountSetDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(380, 250);
    m_name->setFocus();
}

void NewAccountSetDialog::save()
{
    // The trimmed name is both passed to create and kept as m_created, so createdName() matches
    // what was created.
    const QString name = m_name->text().trimmed();
    try {
        m_sets.create(name, m_note->toPlainText());
    } catch (const Error& e) {
        // Stays a catch: a refused name is selected for mending after the box.
        if (e.kind() == Error::Kind::Invalid) {
            // The user can mend the name: the dialog stays.
            m_msg.warning(e.message());
            // An empty name just gets focus. A non-empty refused name is also selected, so typing
            // replaces it.
            if (name.isEmpty()) {
                m_name->setFocus();
            } else {
                m_name->selectAll();
                m_name->setFocus();
            }
            return;
        }
        // For example, a message "X" is shown as kFailed + "X". The reject() after it leaves
        // createdName() empty.
        m_msg.error(e.message().startsWith(kFailed) ? e.message() : kFailed + e.message());
        reject();
        return;
    }
    // Reached only when create did not throw.
    m_created = name;
    m_msg.information(QStringLiteral("建立账套成功。"));
    accept();
}

bool NewAccountSetDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only Enter presses in the two editors are handled. Returning true consumes them, so the line
    // edit does not pass them on and the text box inserts no newline by itself.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            if (watched == m_name) {
                m_note->setFocus();
                return true;
            }
            if (watched == m_note) {
                // Ctrl+Enter adds the line break by hand, since plain Enter is consumed here.
                if (key->modifiers() & Qt::ControlModifier)
                    m_note->insertPlainText(QStringLiteral("\n"));
                else
                    m_ok->setFocus();
                return true;
            }
        }
    }
    // Every other event, including other keys, goes on to the normal handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace qv

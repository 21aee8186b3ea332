/*
 * Shows a one-line text prompt in the framed dialog's look. setup fills the title, prompt and
 * starting value, then sizes the box from the prompt's natural size; layoutContent places the
 * prompt and the edit below the strip. getText creates a box over the active window, runs it
 * modally, copies the typed text back only on acceptance and frees the box.
 */
#include "ui/dialogs/InputBox.h"

#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/widgets/FlatPanelButton.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace qv {

namespace {

// Horizontal margin of the prompt and edit, their top below the strip, the gap between them, the
// edit's height and the space down to the buttons.
constexpr int kSide = 30;
constexpr int kTop = DialogTitleStrip::Height + 16;
constexpr int kGap = 8;
constexpr int kEditHeight = 28;
constexpr int kEditToButtons = 16;

} // namespace

InputBox::InputBox(QWidget* parent)
    : FramedDialog(parent), m_prompt(new QLabel(this)), m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TfrmInputBox"));
    m_prompt->setObjectName(QStringLiteral("lbPrompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_edit->setObjectName(QStringLiteral("edValue"));
    m_edit->setFixedHeight(kEditHeight);
    okButton()->setText(QStringLiteral("确定"));
    cancelButton()->setText(QStringLiteral("取消"));
    // The empty setup gives a new box a valid size and layout before any caller fills it.
    setup(QString(), QString(), QString(), false);
}

void InputBox::setup(const QString& title, const QString& prompt, const QString& value, bool password)
{
    titleStrip()->setTitle(title);
    m_prompt->setText(prompt);
    m_edit->setText(value);
    m_edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // The starting value is selected so that typing replaces it.
    m_edit->selectAll();

    const QSize promptSize = m_prompt->sizeHint();
    // A prompt 200 pixels wide gives 260, so the box stays at 399; one 400 wide makes it 460.
    const int w = qMax(MinWidth, promptSize.width() + 2 * kSide);
    const int h =
        kTop + promptSize.height() + kGap + kEditHeight + kEditToButtons + ButtonHeight + BottomMargin;
    resize(w, h);
    relayout();
}

QString InputBox::value() const
{
    return m_edit->text();
}

bool InputBox::getText(const QString& title, const QString& prompt, QString& value, bool password)
{
    // The box is a child of the active window, so it is destroyed if that window goes during the
    // modal run; the guard then turns null.
    QPointer<InputBox> box = new InputBox(QApplication::activeWindow());
    box->setup(title, prompt, value, password);
    const bool accepted = box->runModal();
    // The text is read only while the box still exists; when it is gone, value keeps what the
    // caller passed.
    if (accepted && box)
        value = box->value();
    // When the box was already destroyed, data() is null and the delete does nothing.
    delete box.data();
    return accepted;
}

void InputBox::layoutContent()
{
    const int inner = qMax(0, width() - 2 * kSide);
    m_prompt->setGeometry(kSide, kTop, inner, m_prompt->sizeHint().height());
    // The edit starts one gap below the prompt: bottom() is the prompt's last row, hence the + 1.
    m_edit->setGeometry(kSide, m_prompt->geometry().bottom() + 1 + kGap, inner, kEditHeight);
}

void InputBox::showEvent(QShowEvent* event)
{
    FramedDialog::showEvent(event);
    // Focus is set on show, so the user can type at once without clicking the edit.
    m_edit->setFocus();
}

} // namespace qv

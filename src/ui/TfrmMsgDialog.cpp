/*
 * Provides modal message boxes of the Information, Warning, Error, Question and Plain kinds. The
 * static helpers all go through run, which builds a dialog on the active window, shows it with a
 * beep and deletes it; only question passes the answer back. Information, warning and error boxes
 * show a single 关闭 button, and error boxes mark the title strip as an alert.
 */
#include "TfrmMsgDialog.h"

#include "DialogTitleStrip.h"
#include "FlatPanelButton.h"
#include "UiFont.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace qv {

namespace {

constexpr int kMsgLeft = 60;
constexpr int kMsgTop = DialogTitleStrip::Height + 16;
const QColor kMsgText(0x22, 0x22, 0x22);

bool hasSingleButton(TfrmMsgDialog::Kind kind)
{
    return kind == TfrmMsgDialog::Kind::Information || kind == TfrmMsgDialog::Kind::Warning ||
           kind == TfrmMsgDialog::Kind::Error;
}

} // namespace

TfrmMsgDialog::TfrmMsgDialog(Kind kind, QWidget* parent)
    : FramedDialog(parent), m_kind(kind), m_msg(new QLabel(this))
{
    setObjectName(QStringLiteral("TfrmMsgDialog"));
    m_msg->setObjectName(QStringLiteral("lbMsg"));
    m_msg->setFont(programFont(10));
    m_msg->setTextFormat(Qt::PlainText);
    m_msg->setWordWrap(false);
    m_msg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = m_msg->palette();
    pal.setColor(QPalette::WindowText, kMsgText);
    m_msg->setPalette(pal);

    // Question and Plain boxes keep the cancel button.
    if (hasSingleButton(kind)) {
        okButton()->setText(QStringLiteral("关闭"));
        cancelButton()->hide();
    }
    titleStrip()->setAlert(kind == Kind::Error);
    resize(MinWidth, MinHeight);
    relayout();
}

// Adds ExtraWidth and ExtraHeight to the label's natural size, and layoutContent subtracts them
// again. Unless MinWidth or MinHeight is larger, the label therefore ends up exactly its natural
// size.
void TfrmMsgDialog::setMessage(const QString& title, const QString& message)
{
    titleStrip()->setTitle(title);
    m_msg->setText(message);
    const QSize natural = m_msg->sizeHint();
    int w = natural.width() + ExtraWidth;
    int h = natural.height() + ExtraHeight;
    if (h <= MinHeight)
        h = MinHeight;
    if (w <= MinWidth)
        w = MinWidth;
    resize(w, h);
    relayout();
}

bool TfrmMsgDialog::showMessage(const QString& title, const QString& message)
{
    setMessage(title, message);
    QApplication::beep();
    return runModal();
}

void TfrmMsgDialog::information(const QString& message, const QString& title)
{
    run(Kind::Information, message, title);
}

void TfrmMsgDialog::warning(const QString& message, const QString& title)
{
    run(Kind::Warning, message, title);
}

void TfrmMsgDialog::error(const QString& message, const QString& title)
{
    run(Kind::Error, message, title);
}

bool TfrmMsgDialog::question(const QString& message, const QString& title)
{
    return run(Kind::Question, message, title);
}

void TfrmMsgDialog::plain(const QString& message, const QString& title)
{
    run(Kind::Plain, message, title);
}

void TfrmMsgDialog::layoutContent()
{
    // The label fills the room between the strip and the buttons; with the minimum size it is larger
    // than its text, which then sits vertically centred.
    m_msg->setGeometry(kMsgLeft, kMsgTop, qMax(0, width() - ExtraWidth), qMax(0, height() - ExtraHeight));
}

// The parent is whatever window is active; the QPointer turns to null if the dialog is destroyed
// during runModal, so the delete then does nothing.
bool TfrmMsgDialog::run(Kind kind, const QString& message, const QString& title)
{
    QPointer<TfrmMsgDialog> dialog = new TfrmMsgDialog(kind, QApplication::activeWindow());
    const bool answer = dialog->showMessage(title, message);
    delete dialog.data();
    return answer;
}

} // namespace qv

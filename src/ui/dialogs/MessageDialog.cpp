#include "ui/dialogs/MessageDialog.h"

#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/widgets/FlatPanelButton.h"
#include "ui/widgets/UiFont.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace qv {

namespace {

constexpr int kMsgLeft = 60;
constexpr int kMsgTop = DialogTitleStrip::Height + 16;
const QColor kMsgText(0x22, 0x22, 0x22);

bool hasSingleButton(MessageDialog::Kind kind)
{
    return kind == MessageDialog::Kind::Information || kind == MessageDialog::Kind::Warning ||
           kind == MessageDialog::Kind::Error;
}

} // namespace

MessageDialog::MessageDialog(Kind kind, QWidget* parent)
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

    if (hasSingleButton(kind)) {
        okButton()->setText(QStringLiteral("关闭"));
        cancelButton()->hide();
    }
    titleStrip()->setAlert(kind == Kind::Error);
    resize(MinWidth, MinHeight);
    relayout();
}

void MessageDialog::setMessage(const QString& title, const QString& message)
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

void MessageDialog::centre()
{
    QRect area;
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (const QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

bool MessageDialog::showMessage(const QString& title, const QString& message)
{
    setMessage(title, message);
    centre();
    QApplication::beep();
    return runModal();
}

void MessageDialog::information(const QString& message, const QString& title)
{
    run(Kind::Information, message, title);
}

void MessageDialog::warning(const QString& message, const QString& title)
{
    run(Kind::Warning, message, title);
}

void MessageDialog::error(const QString& message, const QString& title)
{
    run(Kind::Error, message, title);
}

bool MessageDialog::question(const QString& message, const QString& title)
{
    return run(Kind::Question, message, title);
}

void MessageDialog::plain(const QString& message, const QString& title)
{
    run(Kind::Plain, message, title);
}

void MessageDialog::layoutContent()
{
    // The label fills the room between the strip and the buttons; with the minimum size it is larger
    // than its text, which then sits vertically centred.
    m_msg->setGeometry(kMsgLeft, kMsgTop, qMax(0, width() - ExtraWidth), qMax(0, height() - ExtraHeight));
}

bool MessageDialog::run(Kind kind, const QString& message, const QString& title)
{
    // Without an active window (a message during the backup on exit, after the wait window went) the box
    // belongs to the open modal dialog; it is always placed in the middle of its owner or of the screen.
    QWidget* owner = QApplication::activeWindow();
    if (!owner)
        owner = QApplication::activeModalWidget();
    QPointer<MessageDialog> dialog = new MessageDialog(kind, owner);
    const bool answer = dialog->showMessage(title, message);
    delete dialog.data();
    return answer;
}

} // namespace qv

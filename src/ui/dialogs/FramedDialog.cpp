/*
 * Builds the shared frame of the program's modal dialogs: a frameless window with a painted face
 * and one-pixel border, a title strip and two flat buttons. Every way of closing goes through
 * finish, which stores the answer before accepting or rejecting, so runModal can read it after
 * exec returns. Each resize calls relayout, which places the strip and the buttons and then lets a
 * subclass place its own widgets through layoutContent.
 */
#include "ui/dialogs/FramedDialog.h"

#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/widgets/FlatPanelButton.h"
#include "ui/widgets/UiFont.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace qv {

namespace {

const QColor kFace(0xfb, 0xfb, 0xfc);
const QColor kFrame(0xa9, 0xad, 0xb2);
const QColor kOkNormal(0x1e, 0x78, 0xd7);
const QColor kOkHover(0x13, 0x57, 0xa0);
const QColor kCancelNormal(0xa3, 0xa7, 0xad);
const QColor kCancelHover(0x7b, 0x80, 0x87);

void makeBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

} // namespace

// Qt draws no frame for this window, which is why paintEvent draws the border and the strip takes
// the place of the system title bar.
FramedDialog::FramedDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_strip(new DialogTitleStrip(this)),
      m_ok(new FlatPanelButton(QStringLiteral("是"), this)),
      m_cancel(new FlatPanelButton(QStringLiteral("否"), this))
{
    setModal(true);
    setFont(programFont(9));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFace);
    setPalette(pal);

    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setColors(kOkNormal, kOkHover, Qt::white);
    m_ok->setFixedSize(ButtonWidth, ButtonHeight);
    makeBold(m_ok);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setColors(kCancelNormal, kCancelHover, Qt::white);
    m_cancel->setFixedSize(ButtonWidth, ButtonHeight);
    makeBold(m_cancel);

    // The strip's "X" counts as "Cancel", so every way out other than "OK" and Enter leaves the
    // answer false.
    connect(m_ok, &FlatPanelButton::clicked, this, [this] { finish(true); });
    connect(m_cancel, &FlatPanelButton::clicked, this, [this] { finish(false); });
    connect(m_strip, &DialogTitleStrip::closeClicked, this, [this] { finish(false); });
}

void FramedDialog::finish(bool answer)
{
    // The answer is set before accept or reject ends exec, so runModal already sees it when exec
    // returns.
    m_flag = answer;
    if (answer)
        accept();
    else
        reject();
}

void FramedDialog::relayout()
{
    // The strip is inset by one pixel on each side so that it does not cover the frame line that
    // paintEvent draws.
    m_strip->setGeometry(1, 1, qMax(0, width() - 2), DialogTitleStrip::Height);
    const int top = height() - BottomMargin - ButtonHeight;
    int right = width() - RightMargin;
    // With a width of 399 and a height of 187, the buttons sit at y 142, "Cancel" at x 299 and
    // "OK" at x 209; with "Cancel" hidden, "OK" moves to x 299 at the right edge.
    if (!m_cancel->isHidden()) {
        m_cancel->move(right - ButtonWidth, top);
        right -= ButtonWidth + ButtonSpacing;
    }
    m_ok->move(right - ButtonWidth, top);
    layoutContent();
}

bool FramedDialog::runModal()
{
    // The flag is reset so that a dialog run a second time does not return the answer of its last
    // run.
    m_flag = false;
    // exec runs a nested event loop that may delete this dialog; the guard lets the result fall
    // back to false instead of reading a freed object.
    QPointer<FramedDialog> self(this);
    exec();
    return self && self->m_flag;
}

void FramedDialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), kFace);
    painter.setPen(kFrame);
    // The rectangle is shrunk by one pixel so that the right and bottom lines fall inside the
    // widget and are not clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FramedDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Enter and Escape are handled here so they always answer through finish and never reach
    // QDialog's default-button handling.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        finish(true);
        return;
    case Qt::Key_Escape:
        event->accept();
        finish(false);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void FramedDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    relayout();
}

} // namespace qv

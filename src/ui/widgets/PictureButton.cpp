/*
 * Draws a button with a picture above its caption. Enter and leave events set a hover flag, and
 * paintEvent uses it for the highlight, while captionColor() uses it for the red caption.
 * sizeHint() and paintEvent() use the same gap, caption height and padding, so the size a layout
 * gives the button fits the drawn block. Return and Enter click the button like Space does.
 */
#include "ui/widgets/PictureButton.h"

#include <QKeyEvent>
#include <QPainter>

namespace qv {

namespace {

// Gap between picture and caption, height of the caption line, and padding around the block. The
// constants apply to every button.
constexpr int kGap = 6;
constexpr int kCaptionHeight = 20;
constexpr int kPadding = 8;

} // namespace

PictureButton::PictureButton(const QString& caption, HomeIcons::Kind picture, int pictureSize,
                             QWidget* parent)
    : QAbstractButton(parent), m_picture(HomeIcons::pixmap(picture, pictureSize)), m_pictureSize(pictureSize)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QColor PictureButton::captionColor() const
{
    // A disabled button is always grey, even when it is hovered with redOnHover set.
    if (!isEnabled())
        return QColor(0x99, 0x99, 0x99);
    return m_redOnHover && m_hot ? QColor(Qt::red) : QColor(Qt::black);
}

QSize PictureButton::sizeHint() const
{
    // Width is the wider of picture and caption plus padding on both sides. Height has padding
    // only at the top. Example: a 48-pixel picture with a 30-pixel caption gives 64 × 82 (8 + 48 +
    // 6 + 20).
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {qMax(m_pictureSize, textWidth) + 2 * kPadding, kPadding + m_pictureSize + kGap + kCaptionHeight};
}

void PictureButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover or press draws the filled frame. The dotted focus frame appears only when neither
    // applies.
    if (m_hot || isDown()) {
        p.setPen(QColor(0xc9, 0xd8, 0xea));
        p.setBrush(isDown() ? QColor(0xdd, 0xe9, 0xf6) : QColor(0xee, 0xf4, 0xfb));
        // Insetting by half a pixel places the 1-pixel pen on whole pixels inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else if (hasFocus()) {
        p.setPen(QPen(QColor(0xa8, 0xc4, 0xe4), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    // Picture and caption sit as one block in the middle of the button.
    const int x = (width() - m_pictureSize) / 2;
    // The qMax keeps the block's top at 0 when the button is shorter than the block, so the
    // picture is never pushed above the top edge. Example: height 100 and picture 48 give y = (100
    // − 48 − 6 − 20) / 2 = 13.
    const int y = qMax(0, (height() - m_pictureSize - kGap - kCaptionHeight) / 2);
    if (!isEnabled())
        p.setOpacity(0.45);
    p.drawPixmap(x, y, m_picture);
    // Opacity goes back to full before the caption is drawn; a disabled caption is greyed by its
    // colour alone.
    p.setOpacity(1.0);
    p.setPen(captionColor());
    // The caption line spans the full width and starts just below the picture and the gap.
    p.drawText(QRect(0, y + m_pictureSize + kGap, width(), kCaptionHeight), Qt::AlignHCenter | Qt::AlignTop,
               text());
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    // The flag is set before the repaint request, so the next paint already shows the hover state.
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter are treated as a click. Every other key, Space included, goes to the base
    // class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace qv

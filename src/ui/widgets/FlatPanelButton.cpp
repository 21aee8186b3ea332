/*
 * Turns a QLabel into a click target. It fills its background from the palette, switches between
 * the normal and hover colour as the mouse enters and leaves, and emits clicked() only for a left
 * press and release that both happen on it.
 */
#include "ui/widgets/FlatPanelButton.h"

#include <QMouseEvent>

namespace qv {

FlatPanelButton::FlatPanelButton(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    applyPalette();
}

void FlatPanelButton::setColors(const QColor& normal, const QColor& hover, const QColor& text)
{
    m_normal = normal;
    m_hover = hover;
    m_text = text;
    applyPalette();
}

void FlatPanelButton::enterEvent(QEnterEvent* event)
{
    setHot(true);
    QLabel::enterEvent(event);
}

void FlatPanelButton::leaveEvent(QEvent* event)
{
    setHot(false);
    // Leaving drops the press, so pressing, dragging out and coming back before release gives no
    // click.
    m_pressed = false;
    QLabel::leaveEvent(event);
}

void FlatPanelButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void FlatPanelButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && inside)
        Q_EMIT clicked();
}

void FlatPanelButton::hideEvent(QHideEvent* event)
{
    // A hidden widget may get no leave event, so the hover colour and the press are reset here.
    setHot(false);
    m_pressed = false;
    QLabel::hideEvent(event);
}

void FlatPanelButton::setHot(bool hot)
{
    // The palette is only redone when the state actually changes.
    if (m_hot == hot)
        return;
    m_hot = hot;
    applyPalette();
}

void FlatPanelButton::applyPalette()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, currentColor());
    pal.setColor(QPalette::WindowText, m_text);
    setPalette(pal);
    // The Window colour set here is painted because autoFillBackground was turned on in the
    // constructor.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

} // namespace qv

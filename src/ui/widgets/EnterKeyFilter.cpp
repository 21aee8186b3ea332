/*
 * Runs a stored action for a plain Enter key press in one widget and consumes the key. The filter
 * is created as a child of that widget, so it lives exactly as long as the widget.
 */
#include "ui/widgets/EnterKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace qv {

EnterKeyFilter::EnterKeyFilter(QWidget* widget, std::function<void()> action)
    : QObject(widget), m_action(std::move(action))
{
    widget->installEventFilter(this);
}

EnterKeyFilter* EnterKeyFilter::install(QWidget* widget, std::function<void()> action)
{
    return new EnterKeyFilter(widget, std::move(action));
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so that keypad Enter counts as plain Enter. Shift+Enter or
    // Ctrl+Enter reaches the widget unchanged.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || mods != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    key->accept();
    m_action();
    return true;
}

} // namespace qv

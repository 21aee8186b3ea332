/*
 * Provides a combo box that emits aboutToShowPopup() every time its list is about to open; the
 * list opens only after that signal. With a picker set, the picker runs in place of the list. When
 * typing is refused, the box is editable with a read-only line: keys that would change the text
 * are swallowed and open the list, and input-method text is discarded.
 */
#include "ui/widgets/PopupComboBox.h"

#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace qv {

PopupComboBox::PopupComboBox(QWidget* parent) : QComboBox(parent)
{
    // NoInsert stops Enter from adding typed text to the items once the box is editable.
    setInsertPolicy(QComboBox::NoInsert);
}

void PopupComboBox::setTypingRefused(bool refused)
{
    m_refuseTyping = refused;
    if (refused) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        // With no completer, the line never fills in suggestions of its own.
        setCompleter(nullptr);
    }
    // A line edit exists only in an editable box. Passing false does not make the box
    // non-editable; it only makes the line writable again.
    if (lineEdit())
        lineEdit()->setReadOnly(refused);
}

void PopupComboBox::showPopup()
{
    // The signal fires before both paths, the picker and the list, so the owner can refill the
    // items first.
    Q_EMIT aboutToShowPopup();
    if (m_picker) {
        m_picker();
        return;
    }
    QComboBox::showPopup();
}

bool PopupComboBox::wouldType(const QKeyEvent* event)
{
    // Key combinations with Ctrl, Alt or Meta never count as typing, so shortcuts such as Ctrl+C
    // keep working.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // Arrows, Tab and Escape produce no printable text and fall through to false.
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

void PopupComboBox::keyPressEvent(QKeyEvent* event)
{
    if (m_refuseTyping && wouldType(event)) {
        event->accept();
        // When the list is already open, the key is only swallowed, so the list is not opened
        // again.
        if (!view()->isVisible())
            showPopup();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void PopupComboBox::inputMethodEvent(QInputMethodEvent* event)
{
    // Input-method composition, such as pinyin entry, arrives here and not as key presses, so it
    // has to be blocked separately.
    if (m_refuseTyping) {
        event->accept();
        return;
    }
    QComboBox::inputMethodEvent(event);
}

} // namespace qv

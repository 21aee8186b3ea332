/*
 * Runs an event filter on a line edit that switches a grey hint on and off. The filter is parented
 * to the edit and lives as long as the edit does. `m_shown` records whether the text is the hint.
 * Focus events toggle it, Enter hands typed text to the search callback, and Down restores the
 * hint and moves focus. `m_shown` starts false, so the hint appears only after the owner calls
 * setShown(true) or the edit loses focus while blank.
 */
#include "ui/widgets/SearchHint.h"

#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace qv {

SearchHint::SearchHint(QLineEdit* edit, const QString& hint, QWidget* next,
                       std::function<void(const QString&)> search)
    : QObject(edit), m_edit(edit), m_hint(hint), m_next(next), m_search(std::move(search))
{
    edit->installEventFilter(this);
}

void SearchHint::setShown(bool shown)
{
    m_shown = shown;
    QPalette p = m_edit->palette();
    // setShown replaces the whole text: true overwrites anything typed with the grey hint, and
    // false clears the edit and sets black text.
    p.setColor(QPalette::Text, shown ? QColor(Qt::gray) : QColor(Qt::black));
    m_edit->setPalette(p);
    m_edit->setText(shown ? m_hint : QString());
}

bool SearchHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (m_shown)
                setShown(false);
            break;
        case QEvent::FocusOut:
            // Text made only of blanks counts as empty; the hint comes back and the blanks are
            // dropped.
            if (m_edit->text().trimmed().isEmpty())
                setShown(true);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const QString typed = m_edit->text().trimmed();
                // The search does not run while the hint is shown or when the trimmed text equals
                // the hint. Enter is consumed either way, so the edit never handles it.
                if (!m_shown && !typed.isEmpty() && typed != m_hint)
                    m_search(typed);
                return true;
            }
            if (key == Qt::Key_Down) {
                // Down overwrites whatever was typed with the hint before focus moves to `m_next`.
                setShown(true);
                m_next->setFocus();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Events other than these, and events of other objects, pass through unchanged.
    return QObject::eventFilter(watched, event);
}

} // namespace qv

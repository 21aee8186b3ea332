/*
 * Gives every tab form two shared behaviours: controls are disabled from the operator's rights
 * lazily on the first show, and an accepted close is reported once through closed().
 * WA_DeleteOnClose makes an accepted close both hide and free the form, so closed() is the host's
 * last chance to drop its tab.
 */
#include "ui/shell/ModulePage.h"

#include "services/session/Session.h"

#include <QAction>
#include <QCloseEvent>

namespace qv {

ModulePage::ModulePage(Session& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void ModulePage::applyRights()
{
    // Set before the early returns, so a form with no menu name or no switched-off controls does
    // not repeat the lookup on every show.
    m_rightsApplied = true;
    const QString menuName = moduleMenuName();
    if (menuName.isEmpty())
        return;
    const QSet<QString> off = m_session.rights.disabledControls(menuName);
    if (off.isEmpty())
        return;
    // Object names are lowercased before the lookup, so only lowercase entries in the rights set
    // match; unnamed children never match.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && off.contains(w->objectName().toLower()))
            w->setEnabled(false);
    for (QAction* a : findChildren<QAction*>())
        if (!a->objectName().isEmpty() && off.contains(a->objectName().toLower()))
            a->setEnabled(false);
}

bool ModulePage::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The close handler of a derived form may refuse by ignoring the event; only an accepted request
    // removes the tab.
    if (event->type() == QEvent::Close && event->isAccepted() && !m_closedSent) {
        // Keeps closed() to a single emission if a second close event arrives before the form is
        // freed.
        m_closedSent = true;
        Q_EMIT closed(this);
    }
    return handled;
}

void ModulePage::showEvent(QShowEvent* event)
{
    if (!m_rightsApplied)
        applyRights();
    QWidget::showEvent(event);
}

} // namespace qv

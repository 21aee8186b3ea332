/*
 * Base of the module windows: it deletes itself on close, disables child widgets and actions that
 * the session's rights switch off for its menu, and emits closed once an accepted close request
 * has gone through.
 */
#include "TfrmModuleForm.h"

#include "services/Session.h"

#include <QAction>
#include <QCloseEvent>

namespace qv {

TfrmModuleForm::TfrmModuleForm(Session& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TfrmModuleForm::applyRights()
{
    m_rightsApplied = true;
    const QString menuName = moduleMenuName();
    if (menuName.isEmpty())
        return;
    const QSet<QString> off = m_session.rights.disabledControls(menuName);
    if (off.isEmpty())
        return;
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && off.contains(w->objectName().toLower()))
            w->setEnabled(false);
    for (QAction* a : findChildren<QAction*>())
        if (!a->objectName().isEmpty() && off.contains(a->objectName().toLower()))
            a->setEnabled(false);
}

bool TfrmModuleForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The close handler of a derived form may refuse by ignoring the event; only an accepted request
    // removes the tab.
    if (event->type() == QEvent::Close && event->isAccepted() && !m_closedSent) {
        // m_closedSent keeps closed from being emitted twice if a second close event arrives.
        m_closedSent = true;
        Q_EMIT closed(this);
    }
    return handled;
}

void TfrmModuleForm::showEvent(QShowEvent* event)
{
    if (!m_rightsApplied)
        applyRights();
    QWidget::showEvent(event);
}

} // namespace qv

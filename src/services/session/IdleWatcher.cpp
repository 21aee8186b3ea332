/*
 * Counts idle seconds with a one-second timer, and an application-wide event filter resets the
 * count on any key press or mouse move. Once kIdleSeconds is reached while attached, the
 * connection goes offline. Nothing counts until install() is called.
 */
#include "services/session/IdleWatcher.h"

#include "data/Connection.h"

#include <QCoreApplication>
#include <QEvent>

namespace qv {

IdleWatcher::IdleWatcher(db::Connection& con, QObject* parent) : QObject(parent), m_con(con)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &IdleWatcher::tick);
}

void IdleWatcher::install()
{
    QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

void IdleWatcher::tick()
{
    ++m_ticks;
    // The count keeps rising past the limit. goOffline is only called while attached, so it does
    // not repeat until the connection attaches again.
    if (m_ticks >= kIdleSeconds && m_con.isAttached())
        m_con.goOffline();
}

bool IdleWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseMove)
        m_ticks = 0;
    // Events are passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

} // namespace qv

/*
 * Wraps Qt's event dispatch so that an Error or std::exception escaping a handler is shown and the
 * event counts as unhandled. An Error goes through reportError with an empty prefix, any other
 * exception through a plain error box. While one such box is showing, or when no Messenger is set,
 * the message goes to standard error instead.
 */
#include "ui/dialogs/GuardedApplication.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "ui/dialogs/ErrorReport.h"

#include <cstdio>
#include <exception>

namespace qv {

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        // The box runs its own event loop, which passes back through notify; m_reporting stops a
        // second escaped error from opening a box over the first, and that error goes to standard
        // error.
        if (m_messenger && !m_reporting) {
            m_reporting = true;
            reportError(*m_messenger, {}, e);
            m_reporting = false;
            return false;
        }
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (m_messenger && !m_reporting) {
        m_reporting = true;
        m_messenger->error(message);
        m_reporting = false;
    } else {
        std::fprintf(stderr, "quorvane: %s\n", message.toLocal8Bit().constData());
    }
    return false;
}

} // namespace qv

#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>

namespace qvtest {

// Acts on the application's modal dialog as soon as it shows; a watchdog rejects a dialog that the
// action left open, so that a broken dialog fails the test instead of hanging it. Header-only: the
// widget tests include it, the headless support library does not link widgets.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QDialog*)> action) : m_action(std::move(action))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            m_acted = true;
            m_seen = dialog->objectName();
            m_action(dialog);
        });
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(20000);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            m_poll.stop();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_timedOut = true;
                dialog->reject();
            }
        });
        m_poll.start();
        m_watchdog.start();
    }

    bool acted() const { return m_acted; }
    const QString& seen() const { return m_seen; } // object name of the dialog acted on
    bool timedOut() const { return m_timedOut; }

private:
    std::function<void(QDialog*)> m_action;
    QTimer m_poll;
    QTimer m_watchdog;
    QString m_seen;
    bool m_acted = false;
    bool m_timedOut = false;
};

} // namespace qvtest

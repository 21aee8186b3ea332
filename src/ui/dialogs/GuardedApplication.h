#pragma once

#include <QApplication>

namespace qv {

class Messenger;

// The program's QApplication. An exception that a handler let escape is caught where Qt dispatches the
// event and shown as an error box; the program stays up, as it does for every error a handler reports
// itself. Handlers should not rely on this: it is the last line, not the way errors are reported.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // The box that shows escaped errors; none set: they are written to standard error.
    void setMessenger(Messenger* messenger) { m_messenger = messenger; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Messenger* m_messenger = nullptr;
    bool m_reporting = false;
};

} // namespace qv

#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qv {

// The program's one door to process signals (the only POSIX calls of the start-up): turns SIGTERM, SIGINT
// and SIGHUP into a call of `onSignal` on the user interface thread, also while a modal dialog runs its
// own event loop. Create it first thing, so that a signal ends the program at every stage; the embedded
// database engine puts its own handlers in place when it attaches, so call rearm() once the account set
// is open.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);

    // Keeps the signals away from every thread started from now on (the engine's and the toolkit's
    // threads inherit the mask): call it first thing in main. The constructor lets them reach the
    // user interface thread again.
    static void blockInNewThreads();
    ~TerminationSignals() override;

    // Puts the handlers back in place (after the database engine installed its own).
    void rearm();

private:
    static void handler(int);
    static int s_fds[2];
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_onSignal;
};

} // namespace qv

#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qv {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly end on the user interface thread (the embedded
// database engine would otherwise swallow them). Install it after the account set is open, so that it
// comes after the engine's own handlers.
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

private:
    static void handler(int);
    static int s_fds[2];
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_onSignal;
};

} // namespace qv

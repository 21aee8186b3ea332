/*
 * Relays termination signals to the event loop through a socket pair. The handler only writes one
 * byte into one end; a QSocketNotifier on the other end reads it on the owning thread and calls
 * the callback. The descriptors are static because the handler is a plain function with no object.
 */
#include "core/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

int TerminationSignals::s_fds[2] = {-1, -1};

namespace {
sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, sig);
    return set;
}
} // namespace

void TerminationSignals::blockInNewThreads()
{
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    // When the pair cannot be made there is no notifier, so rearm() installs nothing and the
    // signals keep their previous handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char c;
        if (::read(s_fds[1], &c, 1) > 0 && m_onSignal)
            m_onSignal();
    });
    rearm();
}

void TerminationSignals::rearm()
{
    if (!m_notifier)
        return;
    struct sigaction sa = {};
    sa.sa_handler = &TerminationSignals::handler;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    // Only this thread takes them; a signal landing in a thread of the database engine would break
    // the engine's own waits.
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
    // Handlers return to default before the sockets close, so a later signal is not routed to the
    // closed descriptor.
    for (int& fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::handler(int)
{
    const char c = 1;
    // write is one of the calls permitted inside a signal handler; a failed write is ignored.
    [[maybe_unused]] const auto n = ::write(s_fds[0], &c, 1);
}

} // namespace qv

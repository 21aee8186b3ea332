#pragma once

#include <QtGlobal>

namespace qvtest {

// A TCP port on 127.0.0.1 that one test process owns for as long as the lease lives, so that the port a
// test server is told to listen on cannot be taken in between by anyone else.
//
// Leased ports come from a range of their own below the system's ephemeral ports, which the kernel never
// hands out for listen(0) or outgoing connections; among test processes (of this run, or of another run
// on the same machine) a lock file per port decides who holds it. A fixed port (the cloud mode's 9291)
// is taken through the same lock, waiting while another test process holds it.
class PortLease
{
public:
    PortLease(); // a free port of the range; throws std::runtime_error when none is left
    explicit PortLease(quint16 fixedPort);
    ~PortLease();
    PortLease(const PortLease&) = delete;
    PortLease& operator=(const PortLease&) = delete;

    quint16 port() const { return m_port; }

    static constexpr quint16 kFirst = 24000; // the range of leased ports
    static constexpr quint16 kLast = 24999;

private:
    bool tryTake(quint16 port, bool wait);

    int m_lock = -1;
    quint16 m_port = 0;
};

} // namespace qvtest

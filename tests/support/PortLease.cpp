/*
 * Gives one test process sole use of a loopback TCP port by holding an flock on a per-port file in
 * a shared folder for as long as the lease object lives. The default constructor first checks that
 * the kernel's ephemeral range misses the lease range, then walks the range through tryTake
 * without waiting. The fixed-port constructor waits for the lock and then demands that the port
 * also binds.
 */
#include "PortLease.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {

namespace {

constexpr const char* kLockFolder = "/tmp/quorvane-test-ports";
constexpr int kFixedWaitMs = 300000;

std::runtime_error failure(const QString& text)
{
    return std::runtime_error(("port lease: " + text).toStdString());
}

// Whether a listening socket could be bound to 127.0.0.1:port now (with SO_REUSEADDR, as servers bind,
// so that connections of an earlier holder in TIME_WAIT do not count).
bool bindable(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

void checkRangeIsOutsideEphemeralPorts()
{
    QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> parts = f.readAll().simplified().split(' ');
    // Two closed ranges overlap: for "32768 60999", 32768 > 24999, so nothing is thrown; an
    // unreadable file or one without exactly two numbers skips the check.
    if (parts.size() == 2 && parts[0].toUInt() <= PortLease::kLast && parts[1].toUInt() >= PortLease::kFirst)
        throw failure(QStringLiteral("the ephemeral port range %1-%2 overlaps the test ports %3-%4")
                          .arg(QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1]))
                          .arg(PortLease::kFirst)
                          .arg(PortLease::kLast));
}

} // namespace

// On success the descriptor stays open in m_lock and keeps the lock. With wait false the deadline
// is zero, so one failed flock returns false at once; with wait true it retries every 100 ms and
// throws after five minutes. The mode given to mkdir is cut by the umask, hence the chmod.
bool PortLease::tryTake(quint16 port, bool wait)
{
    ::mkdir(kLockFolder, 01777);
    ::chmod(kLockFolder, 01777); // whoever made it first, every user's test runs share it
    const QByteArray path = QByteArray(kLockFolder) + '/' + QByteArray::number(port);
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw failure(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(path)));
    const QDeadlineTimer deadline(wait ? kFixedWaitMs : 0);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (deadline.hasExpired()) {
            ::close(fd);
            if (wait)
                throw failure(QStringLiteral("port %1 stayed held by another test process").arg(port));
            return false;
        }
        QThread::msleep(100);
    }
    // A waiting caller skips the bind check here and makes it itself once the lock is held.
    if (!bindable(port) && !wait) {
        ::close(fd); // something outside the test suite uses it
        return false;
    }
    m_lock = fd;
    m_port = port;
    return true;
}

PortLease::PortLease()
{
    checkRangeIsOutsideEphemeralPorts();
    // 1000 ports; with start 998 the walk tries 24998, 24999, 24000, 24001 and so on, each port
    // once.
    const int size = kLast - kFirst + 1;
    // Start at a random place so that parallel test programs rarely try the same ports.
    const int start = int(QRandomGenerator::global()->bounded(size));
    for (int i = 0; i < size; ++i) {
        if (tryTake(quint16(kFirst + (start + i) % size), false))
            return;
    }
    throw failure(QStringLiteral("no free port left in %1-%2").arg(kFirst).arg(kLast));
}

PortLease::PortLease(quint16 fixedPort)
{
    // Either returns true or throws, so the lock is held when the bind check runs; a failed check
    // releases it before throwing.
    tryTake(fixedPort, true);
    if (!bindable(fixedPort)) {
        ::close(m_lock);
        m_lock = -1;
        throw failure(QStringLiteral("port %1 is in use by a program outside the test suite").arg(fixedPort));
    }
}

PortLease::~PortLease()
{
    // Closing the descriptor releases the flock; the lock file stays for later leases.
    if (m_lock >= 0)
        ::close(m_lock);
}

} // namespace qvtest

#pragma once

#include <QString>
#include <functional>

class QIODevice;

namespace qv {

// The client side of the account-set service's line protocol (TCP, one exchange per connection: one
// command line ending in CR LF, one answer line, UTF-8).
class AccountServiceClient
{
public:
    static constexpr quint16 kDefaultPort = 9290;

    // Sends `command` and returns the first answer line without its line end. Throws qv::Error with the
    // network's text on failure.
    static QString request(const QString& host, quint16 port, const QString& command, int timeoutMs = 10000);
    // The server data folder ("dir"); it ends with a path separator.
    static QString dir(const QString& host, quint16 port = kDefaultPort);

    // Bytes asked for per request of a download.
    static constexpr qint64 kChunkSize = 64 * 1024;
    // A download ("DBK" + name): the service answers a length line; then, for each line with the number
    // of bytes received so far, it sends the next min(rest, kChunkSize) bytes; "END" closes the exchange
    // (also after a failure). The bytes go to `out` as they come. `progress` runs after each chunk (the
    // caller may process events there). Throws qv::Error with the service's own line when it answers
    // something other than a length, and with the network's text on failure.
    static qint64 download(const QString& host, quint16 port, const QString& command, QIODevice& out,
                           const std::function<void(qint64 received, qint64 total)>& progress = {},
                           int timeoutMs = 600000);
};

} // namespace qv

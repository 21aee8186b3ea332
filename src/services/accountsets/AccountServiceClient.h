#pragma once

#include <QString>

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
    // The LAN backup: only the operator "admin" may ask (otherwise "请使用admin管理员帐号备份。" and no
    // request is sent); the service makes the backup on the server and its answer line is returned to
    // be shown as it is.
    static QString backup(const QString& host, quint16 port, const QString& operatorCode, const QString& accountSet);
};

} // namespace qv

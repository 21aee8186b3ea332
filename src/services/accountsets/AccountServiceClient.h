#pragma once

#include <QString>
#include <functional>

class QIODevice;
class QSslCertificate;

namespace qv {

// What a counter proves to the account-set service before it may have a backup made or downloaded: the
// database user and password it opens the account set with (LAN: the server settings; cloud: the access
// key), and the certificate it expects the service to show.
struct ServiceAccess
{
    QString user;
    QString password; // never logged or shown
    // SHA-256 (hex) of the service's certificate: from the cloud key, or noted at the first exchange
    // (Servercfg/ServiceCert). Empty: the first exchange, whose certificate the caller may note.
    QString certificate;
};

// The client side of the account-set service's line protocol (TCP, one exchange per connection, lines
// ending in CR LF, UTF-8).
//
// "dir" is asked in the clear. Backups ("bak" + name, "DBK" + name) go over TLS: the client sends
// "STARTTLS", waits for "OK", checks the service's certificate against the one it expects, then sends the
// line "AUTH <user> <password>" (both Base64) and the command. A service on this very machine without a
// certificate is asked in the clear (the bytes never leave the machine).
class AccountServiceClient
{
public:
    static constexpr quint16 kDefaultPort = 9290;

    // Sends `command` and returns the first answer line without its line end. Throws qv::Error with the
    // network's text on failure.
    static QString request(const QString& host, quint16 port, const QString& command, int timeoutMs = 10000);
    // The server data folder ("dir"); it ends with a path separator.
    static QString dir(const QString& host, quint16 port = kDefaultPort);

    // "bak" + name, with `access`: returns the service's answer line. `seenCertificate` receives the
    // digest of the certificate the service showed (empty for a plain exchange on this machine).
    static QString backup(const QString& host, quint16 port, const QString& accountSet,
                          const ServiceAccess& access, QString* seenCertificate = nullptr,
                          int timeoutMs = 600000);

    // Bytes asked for per request of a download.
    static constexpr qint64 kChunkSize = 64 * 1024;
    // A download ("DBK" + name) with `access`: the service answers a length line; then, for each line with
    // the number of bytes received so far, it sends the next min(rest, kChunkSize) bytes; "END" closes the
    // exchange (also after a failure). The bytes go to `out` as they come. `progress` runs after each
    // chunk (the caller may process events there). Throws qv::Error with the service's own line when it
    // answers something other than a length, and with the network's text on failure.
    static qint64 download(const QString& host, quint16 port, const QString& accountSet,
                           const ServiceAccess& access, QIODevice& out,
                           const std::function<void(qint64 received, qint64 total)>& progress = {},
                           QString* seenCertificate = nullptr, int timeoutMs = 600000);

    // SHA-256 (hex, lower case) of a certificate, and of the first certificate in a PEM file (throws
    // qv::Error when the file holds none).
    static QString certificateDigest(const QSslCertificate& certificate);
    static QString certificateFileDigest(const QString& pemFile);

    // The line that carries the credentials.
    static QByteArray authLine(const QString& user, const QString& password);

    static inline const QString kCertificateChanged = QStringLiteral(
        "账套服务的证书与本机记录的不一致，可能有人冒充服务器，已停止。"
        "如果服务器确实换了证书，请向服务器管理员核对新证书的指纹后，在本机设置中删除原来记录的指纹。");
};

} // namespace qv

#pragma once

#include "data/Connection.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/session/Settings.h"

namespace qv {

// Account sets on a Firebird server (LAN mode) or a cloud server reached with an access key. The
// account-set service on the server tells where the files lie; the registry there lists them.
class RemoteAccountSets
{
public:
    enum class Mode { Lan, Cloud };

    struct CloudKey
    {
        QStringList fields; // the decoded key's blank-separated fields
        QString host() const { return fields.value(3); }
        QString password() const { return fields.value(4); }
        // The customer's own database user; keys made before customers had one carry none (SYSDBA).
        QString user() const { return fields.value(5, QStringLiteral("SYSDBA")); }
        bool hasOwnUser() const { return fields.size() > 5; }
        // SHA-256 (hex) of the account-set service's certificate, in keys made since the service encrypts.
        QString serviceCert() const { return fields.value(6); }
    };
    static CloudKey decodeCloudKey(const QString& stored);
    // A key pasted over several lines is stored as one line.
    static QString normalizeCloudKey(const QString& typed);

    RemoteAccountSets(Mode mode, const Settings& settings, quint16 servicePort = 9290);

    // Asks the service for its data folder and opens the registry; errors carry
    // "连接到远程服务器失败。" and the network or driver text.
    void connect();
    const QString& serverDir() const { return m_serverDir; }
    // Where the account-set service answers (the server's host).
    QString serviceHost() const { return serverParams().host; }
    quint16 servicePort() const { return m_servicePort; }
    QString cloudKey() const { return m_settings.ukey; }
    QList<AccountSetInfo> list();
    db::ConnectionParams registryParams() const;
    db::ConnectionParams accountSetParams(const QString& name) const;

private:
    db::ConnectionParams serverParams() const;

    Mode m_mode;
    Settings m_settings;
    quint16 m_servicePort;
    QString m_serverDir;
    db::Connection m_registry;
};

} // namespace qv

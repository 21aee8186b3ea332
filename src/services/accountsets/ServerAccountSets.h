#pragma once

#include "data/Connection.h"
#include "services/accountsets/LocalAccountSets.h"

namespace qv {

// Account sets kept by a Firebird server (LAN and cloud mode), administered through that server: the
// registry "Mutildb.FDB" and each account set "<name>.FDB" lie in the server data folder, and the server
// itself creates and deletes the files, so they always belong to the server's own user. The checks and
// messages are those of local mode.
class ServerAccountSets
{
public:
    static inline const QString kRegistryFile = QStringLiteral("Mutildb.FDB");

    // `server`: host, port, user and password of the server's administrator (its database is ignored);
    // `folder`: the server data folder as the server sees it.
    ServerAccountSets(const db::ConnectionParams& server, const QString& folder,
                      const QString& defaultPassword);

    const QString& folder() const { return m_folder; } // ends with '/'
    db::ConnectionParams registryParams() const;
    db::ConnectionParams accountSetParams(const QString& name) const;

    // Opens the registry, creating it on the server when there is none (the cloud variant with `cloud`).
    // Returns true when it made one. Errors carry "连接到账套管理文件失败。" and the driver's text.
    bool ensureRegistry(bool cloud = false);
    QList<AccountSetInfo> list();
    bool exists(const QString& name);
    // As LocalAccountSets::create; `customer` > 0 assigns the account set to that cloud customer.
    void create(const QString& name, const QString& note, qint64 customer = 0);
    void remove(const QString& name, const QString& password);
    void changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                        const QString& newPasswordAgain);

    db::Connection& registry();

private:
    bool attachable(const QString& name) const;

    db::ConnectionParams m_server;
    QString m_folder;
    QString m_defaultPassword;
    db::Connection m_registry;
};

} // namespace qv

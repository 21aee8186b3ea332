#pragma once

#include "services/accountsets/ServerBackup.h"

#include <QString>
#include <optional>

namespace qv {

// What the account-set service answers to one command line. It only speaks for the account sets in its
// own data folder and refuses names that would lead out of it.
class AccountServiceHandler
{
public:
    // The answer to "bak" after a backup was made: this text with the account set's name, then the file.
    static inline const QString kBackupDone = QStringLiteral("账套[%1]已成功备份至服务器：");

    explicit AccountServiceHandler(const QString& dataFolder);
    // Lets "bak" make backups on the server, connecting as `server` (the administrator of the Firebird
    // server that holds the data folder). Without it "bak" answers that backups are not offered.
    void enableBackups(const db::ConnectionParams& server);
    const QString& dataFolder() const { return m_folder; } // ends with '/'

    // The answer line (without line end) to a command line.
    QString answer(const QString& commandLine) const;
    // True when `name` is a plain account-set name whose file lies in the data folder.
    bool holds(const QString& name) const;

private:
    QString m_folder;
    std::optional<ServerBackup> m_backup;
};

} // namespace qv

#pragma once

#include "data/Connection.h"

#include <QDateTime>
#include <QString>

namespace qv {

// Backups made on the server by the account-set service: a consistent copy of an account set that stays
// open for the counters, compressed into "<data folder>Backup/<name>_<yyyyMMdd_hhmmss>.fbz" (the layout
// of BackupArchive, the same as a local backup).
//
// The copy is taken while the database is locked for backup (ALTER DATABASE BEGIN BACKUP: the server
// writes changes into a delta file meanwhile), then unlocked, and the copy is fixed up with the server's
// own tool (nbackup -F), so it opens as an ordinary database.
class ServerBackup
{
public:
    // `server`: host, port, user and password of the server's administrator; `folder`: the data folder.
    ServerBackup(const db::ConnectionParams& server, const QString& folder);

    QString backupFolder() const { return m_folder + QStringLiteral("Backup/"); }
    // Returns the path of the new backup; throws qv::Error with the reason.
    QString backup(const QString& name, const QDateTime& now = QDateTime::currentDateTime()) const;

private:
    void fixUp(const QString& copy) const;

    db::ConnectionParams m_server;
    QString m_folder;
};

} // namespace qv

#pragma once

#include "data/Connection.h"

#include <QDateTime>
#include <QString>

namespace qv {

// What the account-set service answers to one command line. It only speaks for the account sets in its
// own data folder and refuses names that would lead out of it.
//
// Backups ("bak" + name, "DBK" + name) are made in the folder "Backup" inside the data folder, through
// the Firebird server that holds the file (see DatabaseImage), and only for clients that the service's
// allow list names: the caller says whether the peer may ask.
class AccountServiceHandler
{
public:
    // The answer to "bak" after a backup was made: this text, then the path of the backup on the server.
    static inline const QString kBackupDone = QStringLiteral("账套已成功备份至服务器：");

    explicit AccountServiceHandler(const QString& dataFolder);
    const QString& dataFolder() const { return m_folder; } // ends with '/'
    QString backupFolder() const { return m_folder + QStringLiteral("Backup/"); }

    // How the service reaches the Firebird server that holds the account sets (host, port, user,
    // password); the database path is filled in per account set. Without it backups are refused.
    void setServer(const db::ConnectionParams& server)
    {
        m_server = server;
        m_hasServer = true;
    }

    static inline const QString kNotAllowed =
        QStringLiteral("账套服务拒绝了备份请求：本机不在服务的允许名单中。");

    // The answer line (without line end) to a command line. `mayBackUp` is false for a peer outside the
    // allow list.
    QString answer(const QString& commandLine, bool mayBackUp = false,
                   const QDateTime& now = QDateTime::currentDateTime()) const;
    // True when `name` is a plain account-set name whose file lies in the data folder.
    bool holds(const QString& name) const;

    // Makes a backup of `name` for a download into a new file in the backup folder and returns its path;
    // throws qv::Error with the line to answer instead.
    QString prepareDownload(const QString& name) const;
    // Removes the download copies in the backup folder that a service stopped before the download ended
    // (killed, the machine switched off) left behind; called once when the service starts, before it
    // serves anyone. Returns how many it removed.
    int removeLeftoverDownloads() const;
    // "bak": makes the backup "<name>_<yyyyMMddhhmmss>.fbz" in the backup folder; returns its path.
    QString backUp(const QString& name, const QDateTime& now) const;

    // The mark that a backup of `name` is running (see makeBackup).
    QString runningMark(const QString& name) const;

private:
    QString makeBackup(const QString& name, const QString& target) const;

    QString m_folder;
    db::ConnectionParams m_server;
    bool m_hasServer = false;
};

} // namespace qv

#pragma once

#include "services/accountsets/AccountServiceClient.h"
#include "services/admin/BackupArchive.h"

#include <QDateTime>
#include <QString>

namespace qv {

class Session;

// Backup and restore of the account set in use, in the three connection modes. Messages are the ones
// the user sees; refusals the user can mend come as kind Invalid (a warning or an information box).
//
// Local backups are consistent although the account set stays open: the engine holds the main file still
// while it is read (see DatabaseImage), so no connection has to be closed and a write by another
// attachment cannot tear the copy. A restore never touches the account set until the replacement has
// been decompressed beside it and opened as an account set; it then replaces the file in one rename.
class BackupService
{
public:
    explicit BackupService(Session& session);

    static inline const QString kAdminOnly = QStringLiteral("请使用admin管理员帐号备份。");
    static inline const QString kRestoreFailed = QStringLiteral("恢复失败。");

    // "abc" and "abc.fdb" both give "abc.fbz": a name without ".fdb" (in lower case) gets ".FDB", then
    // its last four characters become ".fbz".
    static QString backupNameFor(const QString& chosen);
    // Exit backup names: "yyyy-MM-dd hh_mm_ss.fbz" (local) and "DBK_<set>_Dbak<yyyyMMddhhmmss>.fbz" (cloud).
    static QString localExitName(const QDateTime& now);
    static QString cloudExitName(const QString& accountSet, const QDateTime& now);

    QString defaultFolder() const;  // program folder + "Backup/" (made when missing)
    QString accountSetFile() const; // program folder + "data/" + name + ".FDB"

    // Menu backup in local mode to the file the user chose (see backupNameFor); returns the ".fbz" path.
    QString backupLocal(const QString& chosenName, const BackupArchive::Progress& progress = {});
    // Exit backup in local mode into AutoDir (when set; it must exist) or the default folder; returns the
    // path written.
    QString exitBackupLocal(const QDateTime& now, const BackupArchive::Progress& progress = {});
    // LAN mode: asks the account-set service to back the account set up on the server and returns its
    // answer line. Only "admin" may ask (kAdminOnly, Invalid, before anything is sent). The service is
    // shown the database user and password the account set is open with, over TLS; the certificate it
    // shows first is noted in SysSet.ini (Servercfg/ServiceCert) and must stay the same.
    QString serverBackup(quint16 servicePort = 9290);
    // Cloud mode: downloads the service's backup as it comes (it is already in the ".fbz" layout) into
    // AutoDir; returns the path written. The certificate is checked against the key's (or, for an older
    // key, the one noted at the first exchange).
    QString cloudDownload(const QDateTime& now, const std::function<void(qint64, qint64)>& progress = {},
                          quint16 servicePort = 9290);

    // Local restore from a ".fbz" or ".fdb" file: replaces the account set file, reopens the connection
    // and writes the log entry "执行账套恢复操作" (also after a failure). LAN and cloud mode refuse with
    // the note that restores are made on the server.
    void restoreLocal(const QString& file);

    // Puts the account set in `source` (".fbz" decompressed, anything else copied) in place of `target`:
    // the new file is written beside the target, checked (it opens and holds the account set tables) on a
    // second copy, and renamed over the target. Throws kRestoreFailed (Parse) for a damaged or foreign
    // file; the target is then untouched.
    static void installVerified(const QString& source, const QString& target);
    // Opens `file` as a database and checks that the account set tables are there; throws otherwise.
    static void verifyAccountSet(const QString& file);

private:
    ServiceAccess serviceAccess() const;
    void noteCertificate(const ServiceAccess& access, const QString& seen);
    QString existingAutoDir(const QString& missingMessage) const;

    Session& m_session;
};

} // namespace qv

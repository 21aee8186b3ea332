#pragma once

#include "services/accountsets/AccountServiceClient.h"
#include "services/admin/BackupArchive.h"

#include <QDateTime>
#include <QString>
#include <optional>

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

    // The name typed in the backup dialog: "abc" and "abc.fdb" both give "abc.fbz": a name without ".fdb"
    // (in lower case) gets ".FDB", then its last four characters become ".fbz" (so "abc.fbz" gives
    // "abc.fbz.fbz").
    static QString backupNameFor(const QString& chosen);
    // A name given on the command line: one that ends in ".fbz" (in any case) is kept, any other is
    // turned into a backup name as in the dialog.
    static QString commandLineBackupName(const QString& given);
    // Exit backup names: "yyyy-MM-dd hh_mm_ss.fbz" (local) and "DBK_<set>_Dbak<yyyyMMddhhmmss>.fbz" (cloud).
    static QString localExitName(const QDateTime& now);
    static QString cloudExitName(const QString& accountSet, const QDateTime& now);

    QString defaultFolder() const;  // program folder + "Backup/" (made when missing; for the owner alone)
    QString accountSetFile() const; // program folder + "data/" + name + ".FDB"

    // Menu backup in local mode to the file the user chose (see backupNameFor); returns the ".fbz" path.
    QString backupLocal(const QString& chosenName, const BackupArchive::Progress& progress = {});
    // The same backup into exactly `target`. Backup files are for their owner alone.
    QString backupLocalAs(const QString& target, const BackupArchive::Progress& progress = {});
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

    // Local restore from a ".fbz" or ".fdb" file: first backs the account set in use up into the default
    // backup folder ("恢复前自动备份_<set>_<yyyyMMdd_hhmmss>.fbz"; without it nothing is restored), then
    // replaces the account set file, reopens the connection and writes the log entry "执行账套恢复操作" (also
    // after a failure). Returns the path of that backup (removed again when the restore failed). LAN and
    // cloud mode refuse with the note that restores are made on the server.
    QString restoreLocal(const QString& file, const QDateTime& now = QDateTime::currentDateTime());
    // The question asked before a restore: the file, its time and the account set it replaces.
    QString restoreQuestion(const QString& file) const;

    // Puts the account set in `source` (".fbz" decompressed, anything else copied) in place of `target`:
    // the new file is written beside the target, checked on a second copy (see verifyAccountSet), and
    // renamed over the target, for its owner alone. Throws kRestoreFailed (Parse) for a damaged file, and
    // kRestoreFailed followed by the reason for a file that is not a plain account set; the target is then
    // untouched. The target's folder must have room for two copies of the account set (it is measured
    // there unless `freeSpace` gives it): otherwise a refusal of kind Invalid comes before anything is
    // written, or as soon as a backup turns out to be larger than its length field says.
    static void installVerified(const QString& source, const QString& target,
                                std::optional<qint64> freeSpace = std::nullopt);
    // Judges `file` as an account set before anything of it runs: it is opened with database triggers off
    // and compared with the schema (db::AccountSetCheck). Throws Parse with the reason in the user's words
    // when it is not a plain account set of this program, and the driver's error when it does not open.
    static void verifyAccountSet(const QString& file);

private:
    ServiceAccess serviceAccess() const;
    void noteCertificate(const ServiceAccess& access, const QString& seen);
    QString existingAutoDir(const QString& missingMessage) const;

    Session& m_session;
};

} // namespace qv

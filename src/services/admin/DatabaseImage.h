#pragma once

#include "services/admin/BackupArchive.h"

#include <QString>

namespace qv::db {
class Connection;
}

namespace qv {

// A consistent image of a database file that stays open and in use. The engine is asked to hold the
// main file still ("ALTER DATABASE BEGIN BACKUP": changes go to a delta file beside it, the way nbackup
// works) while the file is read, and to merge the changes back afterwards ("END BACKUP"). The image's
// header page has its backup-state bits cleared, so the copy opens as an ordinary database (what
// "nbackup -F" does to a copy).
class DatabaseImage
{
public:
    static inline const QString kTargetExists =
        QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。");

    // Writes the ".fbz" layout of the database `file`, attached through `con`, into `target`; the
    // target appears complete or not at all. Throws qv::Error: kind NotFound when `file` is missing,
    // Io when the target already exists or cannot be written, Database when the engine refuses.
    //
    // `runningMark`, when given, names a file that exists exactly while this backup holds the database in
    // backup mode (from just before BEGIN BACKUP until END BACKUP has run). Finding it at the start means
    // a backup through the same mark was stopped in the middle, so a backup mode found then is its
    // leftover and is ended first. Without a mark, a database on a server is left in the state found (it
    // may be another program's backup); an embedded database is open in this process only, so a backup
    // mode found there is always a leftover.
    static void writeBackup(db::Connection& con, const QString& file, const QString& target,
                            const BackupArchive::Progress& progress = {}, const QString& runningMark = {});

    // The same ".fbz" layout of a database file that no attachment holds (the account set closed for a
    // restore): a plain read, no backup mode to leave behind if the process is stopped meanwhile.
    static void writeClosedBackup(const QString& file, const QString& target);

    // Ends a backup mode that a stopped backup left on the database `con` is attached to (merging its
    // delta file); waits for a merge still running; leaves a normal file as it is.
    static void endLeftoverBackupMode(db::Connection& con);

    // Clears the backup-state bits of a Firebird header page (ODS 12 and 13); false when `page` does not
    // start with a Firebird header page.
    static bool clearBackupState(QByteArray& page);
    // True when `page` starts with a Firebird header page.
    static bool isHeaderPage(const QByteArray& page);

private:
    // Refuses a missing source and an existing target.
    static void checkPaths(const QString& file, const QString& target);
    // Reads `file` into `target` (complete or not at all), clearing the header's backup-state bits.
    static void writeImage(const QString& file, const QString& target, const BackupArchive::Progress& progress);
};

} // namespace qv

/*
 * Backs up one account set on the server. It opens an administrator connection to the live
 * database, locks it for backup, copies its file to a dot-prefixed temporary file in the backup
 * folder, and unlocks it. The copy is then repaired with nbackup -F and compressed by
 * BackupArchive into a timestamped .fbz. RemoveAtEnd deletes the temporary copy however backup()
 * ends, by return or by exception.
 */
#include "services/accountsets/ServerBackup.h"

#include "core/Error.h"
#include "services/admin/BackupArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

namespace {

// nbackup gets at most ten minutes.
constexpr int kToolTimeoutMs = 10 * 60 * 1000;

// Removes a file when the scope ends, whatever happened.
struct RemoveAtEnd
{
    QString path;
    ~RemoveAtEnd() { QFile::remove(path); }
};

} // namespace

ServerBackup::ServerBackup(const db::ConnectionParams& server, const QString& folder) : m_server(server)
{
    // cleanPath collapses doubled separators and drops a trailing one, so exactly one '/' ends the
    // folder: "/srv/fb//" becomes "/srv/fb/".
    m_folder = QDir::cleanPath(folder) + '/';
}

void ServerBackup::fixUp(const QString& copy) const
{
    const QString nbackup = QStandardPaths::findExecutable(QStringLiteral("nbackup"));
    if (nbackup.isEmpty())
        throw Error(QStringLiteral("备份失败。服务器上没有 nbackup（firebird3.0-utils）。"), Error::Kind::Io);
    // Works on the copy as a file of its own (embedded); the live database is not involved.
    QProcess tool;
    // Errors are merged into the output, so the text read after a failure includes the tool's
    // error messages.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(nbackup, {QStringLiteral("-F"), copy, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(tool.readAll()).trimmed();
        // On a timeout the tool is still running; its output is read first and then the process is
        // killed.
        tool.kill();
        throw Error(QStringLiteral("备份失败。") + output, Error::Kind::Io);
    }
}

QString ServerBackup::backup(const QString& name, const QDateTime& now) const
{
    const QString n = name.trimmed();
    const QString source = m_folder + n + QStringLiteral(".FDB");
    if (!QDir().mkpath(backupFolder()))
        throw Error(QStringLiteral("备份失败。不能建立备份文件夹：%1").arg(backupFolder()), Error::Kind::Io);
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // The stamp has one-second resolution. Two backups of one account set within the same second
    // give the same target, and the second is refused.
    const QString target = backupFolder() + n + '_' + stamp + QStringLiteral(".fbz");
    if (QFile::exists(target))
        throw Error(QStringLiteral("备份失败。备份文件已存在：%1").arg(target), Error::Kind::Invalid);
    const RemoveAtEnd copy{backupFolder() + QStringLiteral(".") + n + '_' + stamp +
                           QStringLiteral(".copy.FDB")};
    // Clears a copy left behind by an earlier run that could not remove it.
    QFile::remove(copy.path);

    db::ConnectionParams params = m_server;
    params.database = source;
    db::Connection con(params);
    con.open();
    con.exec("ALTER DATABASE BEGIN BACKUP");
    bool copied = false;
    QString copyError;
    {
        QFile file(source);
        copied = file.copy(copy.path);
        // A copy failure is only recorded here. END BACKUP runs first, so a failed copy does not
        // leave the database locked.
        copyError = file.errorString();
    }
    try {
        con.exec("ALTER DATABASE END BACKUP");
    } catch (const Error& e) {
        throw Error(QStringLiteral("备份失败。") + e.message(), e.kind());
    }
    // The copy is repaired only after the live database is unlocked and the connection is closed.
    con.close();
    if (!copied)
        throw Error(QStringLiteral("备份失败。") + copyError, Error::Kind::Io);
    fixUp(copy.path);
    BackupArchive::compressFile(copy.path, target);
    return target;
}

} // namespace qv

#include "services/admin/DatabaseImage.h"

#include "core/Error.h"
#include "core/OwnerOnlyAccess.h"
#include "data/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QSaveFile>

namespace qv {

namespace {

// The header page: page type 1 at offset 0, the on-disk structure version (with its flag bit 0x8000) at
// offset 18, the header flags at offset 42; bits 0x0C00 of the flags hold the backup state.
constexpr int kOdsOffset = 18;
constexpr int kFlagsOffset = 42;
constexpr quint16 kBackupMask = 0x0C00;

quint16 readU16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | quint16(quint8(b[at + 1])) << 8);
}

} // namespace

bool DatabaseImage::isHeaderPage(const QByteArray& page)
{
    if (page.size() < 64 || quint8(page[0]) != 1)
        return false;
    const int ods = readU16(page, kOdsOffset) & 0x7fff;
    return ods == 12 || ods == 13;
}

bool DatabaseImage::clearBackupState(QByteArray& page)
{
    if (!isHeaderPage(page))
        return false;
    const quint16 flags = readU16(page, kFlagsOffset) & quint16(~kBackupMask);
    page[kFlagsOffset] = char(flags & 0xff);
    page[kFlagsOffset + 1] = char(flags >> 8);
    return true;
}

void DatabaseImage::writeImage(const QString& file, const QString& target, const BackupArchive::Progress& progress)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取账套文件：") + in.errorString(), Error::Kind::Io);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("不能写入备份文件：") + out.errorString(), Error::Kind::Io);
    // A copy of the account set is for its owner alone, like the account set (where the file system
    // keeps modes at all: a backup onto a stick that does not is still made).
    OwnerOnlyAccess::restrict(out);
    bool header = false;
    BackupArchive::compress(
        in, in.size(), out, [&](QByteArray& block) { header = clearBackupState(block); }, progress);
    if (!header) {
        out.cancelWriting();
        throw Error(QStringLiteral("账套文件不是Firebird数据库。"), Error::Kind::Parse);
    }
    if (!out.commit())
        throw Error(QStringLiteral("不能写入备份文件：") + out.errorString(), Error::Kind::Io);
}

void DatabaseImage::checkPaths(const QString& file, const QString& target)
{
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("源数据文件已经不存在，备份数据失败"), Error::Kind::NotFound);
    if (QFileInfo::exists(target))
        throw Error(kTargetExists, Error::Kind::Io);
}

void DatabaseImage::writeClosedBackup(const QString& file, const QString& target)
{
    checkPaths(file, target);
    writeImage(file, target, {});
}

void DatabaseImage::endLeftoverBackupMode(db::Connection& con)
{
    // MON$BACKUP_STATE: 0 normal, 1 stalled (in backup mode), 2 merging the delta back (an END BACKUP
    // finishing). Only a stalled file is ended here; one that turned normal meanwhile is left alone.
    const auto backupState = [&con] {
        const std::optional<db::Row> row =
            con.queryOne(QStringLiteral("SELECT MON$BACKUP_STATE AS S FROM MON$DATABASE"));
        return row ? row->integer(QStringLiteral("S")) : 0;
    };
    for (int wait = 0; wait < 100 && backupState() == 2; ++wait)
        QThread::msleep(100); // a merge still running finishes by itself
    if (backupState() == 1) {
        try {
            con.exec(QStringLiteral("ALTER DATABASE END BACKUP"));
        } catch (const Error&) {
            if (backupState() != 0)
                throw;
        }
    }
}

void DatabaseImage::writeBackup(db::Connection& con, const QString& file, const QString& target,
                                const BackupArchive::Progress& progress, const QString& runningMark)
{
    checkPaths(file, target);

    // A backup that ended between BEGIN and END (the process killed, the power gone) leaves the file in
    // backup mode, and BEGIN BACKUP is then refused for good. An embedded account set is open in this
    // process only, so a file found in that state is such a leftover: end it (merging the delta file)
    // before starting anew. On a server another program may be copying the file; there it stays as found
    // unless the running mark says it was a backup of ours.
    const bool marked = !runningMark.isEmpty();
    if (!con.params().isRemote() || (marked && QFileInfo::exists(runningMark)))
        endLeftoverBackupMode(con);
    if (marked) {
        QFile mark(runningMark);
        if (!mark.open(QIODevice::WriteOnly) || mark.write(target.toUtf8()) < 0 || !mark.flush())
            throw Error(QStringLiteral("不能写入备份文件：") + mark.errorString(), Error::Kind::Io);
    }
    try {
        con.exec(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    } catch (...) {
        if (marked)
            QFile::remove(runningMark); // the backup mode, if any, is not ours
        throw;
    }
    QString problem;
    Error::Kind kind = Error::Kind::Io;
    try {
        writeImage(file, target, progress);
    } catch (const Error& e) {
        problem = e.message();
        kind = e.kind();
    } catch (const std::exception& e) {
        problem = QString::fromLocal8Bit(e.what());
    }
    // The main file must be released whatever happened to the copy.
    try {
        con.exec(QStringLiteral("ALTER DATABASE END BACKUP"));
        if (marked)
            QFile::remove(runningMark);
    } catch (const Error& e) {
        if (problem.isEmpty()) {
            QFile::remove(target);
            problem = QStringLiteral("结束备份状态失败：") + e.message();
            kind = Error::Kind::Database;
        }
    }
    if (!problem.isEmpty())
        throw Error(problem, kind);
}

} // namespace qv

#include "services/admin/BackupService.h"

#include "core/Error.h"
#include "core/OwnerOnlyAccess.h"
#include "data/AccountSetCheck.h"
#include "data/Connection.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/admin/DatabaseImage.h"
#include "services/session/DataServices.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <filesystem>

namespace qv {

namespace {

const QString kOccupied = QStringLiteral("数据恢复失败，可能数据文件已经被占用，请稍后再试。");

// Room kept free beyond the two copies of a restore, for the engine and everything else on the disk.
constexpr qint64 kSpareRoom = qint64(32) << 20;

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

Error noRoom(const QString& folder, qint64 needed, qint64 available, bool atLeast)
{
    return Error(BackupService::kRestoreFailed +
                     QStringLiteral("磁盘空间不足：恢复需要%1 %2 MB，“%3”所在的磁盘只有 %4 MB 可用。")
                         .arg(atLeast ? QStringLiteral("至少") : QStringLiteral("约"), megabytes(needed),
                              QDir::toNativeSeparators(folder), megabytes(available)),
                 Error::Kind::Invalid);
}

bool isArchiveName(const QString& file)
{
    return QFileInfo(file).suffix().toLower() == QLatin1String("fbz");
}

// A restore cut off (the program killed, the power gone) leaves its two working copies beside the account
// set. The next restore removes those of the same account set that nothing has written to for a while; a
// restore still running writes to its copies all the time.
void removeStaleRestoreCopies(const QString& folder, const QString& base)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-10 * 60);
    const QDir dir(folder);
    const QStringList patterns{base + QStringLiteral(".restore-??????"),
                               base + QStringLiteral(".check-??????")};
    for (const QFileInfo& f : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden))
        if (f.lastModified().toUTC() < before)
            QFile::remove(f.absoluteFilePath());
}

} // namespace

BackupService::BackupService(Session& session) : m_session(session) {}

QString BackupService::backupNameFor(const QString& chosen)
{
    QString copy = chosen.trimmed();
    if (!copy.toLower().contains(QLatin1String(".fdb")))
        copy += QStringLiteral(".FDB");
    return copy.left(copy.size() - 4) + QStringLiteral(".fbz");
}

QString BackupService::commandLineBackupName(const QString& given)
{
    const QString name = given.trimmed();
    return name.endsWith(QLatin1String(".fbz"), Qt::CaseInsensitive) ? name : backupNameFor(name);
}

QString BackupService::localExitName(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss")) + QStringLiteral(".fbz");
}

QString BackupService::cloudExitName(const QString& accountSet, const QDateTime& now)
{
    return QStringLiteral("DBK_") + accountSet.trimmed() + QStringLiteral("_Dbak") +
           now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".fbz");
}

QString BackupService::defaultFolder() const
{
    const QString folder = m_session.programFolder() + QStringLiteral("Backup/");
    OwnerOnlyAccess::makeFolder(folder);
    return folder;
}

QString BackupService::accountSetFile() const
{
    return m_session.programFolder() + QStringLiteral("data/") + m_session.curDBName.trimmed() +
           QStringLiteral(".FDB");
}

QString BackupService::backupLocal(const QString& chosenName, const BackupArchive::Progress& progress)
{
    return backupLocalAs(backupNameFor(chosenName), progress);
}

QString BackupService::backupLocalAs(const QString& target, const BackupArchive::Progress& progress)
{
    try {
        DatabaseImage::writeBackup(m_session.connection(), accountSetFile(), target, progress);
    } catch (const Error& e) {
        if (e.kind() == Error::Kind::NotFound || e.message() == DatabaseImage::kTargetExists)
            throw;
        throw Error(QStringLiteral("备份失败。") + e.message(), e.kind());
    }
    return target;
}

QString BackupService::existingAutoDir(const QString& missingMessage) const
{
    const QString dir = m_session.settings().autoDir.trimmed();
    if (dir.isEmpty() ||
        QDir::cleanPath(dir) == QDir::cleanPath(m_session.programFolder() + QStringLiteral("Backup")))
        return defaultFolder(); // the program's own folder is made when missing
    if (!QFileInfo(dir).isDir())
        throw Error(missingMessage, Error::Kind::Invalid);
    return QDir(dir).absolutePath() + '/';
}

QString BackupService::exitBackupLocal(const QDateTime& now, const BackupArchive::Progress& progress)
{
    const QString folder =
        existingAutoDir(QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
    const QString target = folder + localExitName(now);
    try {
        DatabaseImage::writeBackup(m_session.connection(), accountSetFile(), target, progress);
    } catch (const Error& e) {
        if (e.kind() == Error::Kind::Parse || e.kind() == Error::Kind::Io)
            throw Error(QStringLiteral("备份失败。") + e.message(), e.kind());
        throw Error(QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。"), Error::Kind::Invalid);
    }
    return target;
}

ServiceAccess BackupService::serviceAccess() const
{
    // The credentials this counter opened the account set with: the service checks them the same way.
    const db::ConnectionParams params = m_session.connection().params();
    ServiceAccess access{params.user, params.password, m_session.settings().serviceCert.trimmed()};
    if (m_session.dbType == Session::Cloud) {
        const QString pinned = RemoteAccountSets::decodeCloudKey(m_session.cloudKey).serviceCert();
        if (!pinned.isEmpty())
            access.certificate = pinned;
    }
    return access;
}

void BackupService::noteCertificate(const ServiceAccess& access, const QString& seen)
{
    // The first encrypted exchange notes the service's certificate; later ones must show the same.
    if (!access.certificate.isEmpty() || seen.isEmpty())
        return;
    Settings::writeValue(m_session.programFolder(), QStringLiteral("Servercfg"),
                         QStringLiteral("ServiceCert"), seen);
    m_session.settings().serviceCert = seen;
}

QString BackupService::serverBackup(quint16 servicePort)
{
    if (m_session.curUserCode != QLatin1String("admin"))
        throw Error(kAdminOnly, Error::Kind::Invalid);
    const ServiceAccess access = serviceAccess();
    QString seen;
    const QString answer = AccountServiceClient::backup(m_session.settings().serverIP, servicePort,
                                                        m_session.curDBName, access, &seen, 600000);
    noteCertificate(access, seen);
    return answer;
}

QString BackupService::cloudDownload(const QDateTime& now,
                                     const std::function<void(qint64, qint64)>& progress, quint16 servicePort)
{
    if (m_session.curUserCode != QLatin1String("admin"))
        throw Error(kAdminOnly, Error::Kind::Invalid);
    const QString folder =
        existingAutoDir(QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
    const QString host = RemoteAccountSets::decodeCloudKey(m_session.cloudKey).host();
    const QString target = folder + cloudExitName(m_session.curDBName, now);
    // The service sends the backup in the ".fbz" layout already: it is stored as it comes.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("不能写入备份文件：") + out.errorString(), Error::Kind::Io);
    OwnerOnlyAccess::restrict(out); // where the file system keeps modes at all
    const ServiceAccess access = serviceAccess();
    QString seen;
    AccountServiceClient::download(host, servicePort, m_session.curDBName, access, out, progress, &seen);
    if (!out.commit())
        throw Error(QStringLiteral("不能写入备份文件：") + out.errorString(), Error::Kind::Io);
    noteCertificate(access, seen);
    return target;
}

void BackupService::verifyAccountSet(const QString& file)
{
    db::ConnectionParams p;
    p.database = file;
    p.noDatabaseTriggers = true; // nothing of a file from outside runs before it is judged
    db::Connection con(p);
    con.open();
    const db::AccountSetCheck::Findings findings = db::AccountSetCheck::inspect(con);
    con.close();
    if (!findings.passed())
        throw Error(findings.describe(), Error::Kind::Parse);
}

void BackupService::installVerified(const QString& source, const QString& target,
                                    std::optional<qint64> freeSpace)
{
    const QString folder = QFileInfo(target).absolutePath() + '/';
    const QString base = QFileInfo(target).fileName();
    removeStaleRestoreCopies(folder, base);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("源文件不存在。"), Error::Kind::NotFound);
    const bool archive = isArchiveName(source);

    // Two copies are written: room for both, with the smallest size the account set can have (an archive's
    // length field holds the low 32 bits of its size), before anything is written; a larger archive stops
    // where the room ends.
    const qint64 least = archive ? BackupArchive::storedLength(in) : in.size();
    if (least < 0)
        throw Error(kRestoreFailed, Error::Kind::Parse);
    const qint64 available = freeSpace ? *freeSpace : QStorageInfo(folder).bytesAvailable();
    if (available >= 0 && 2 * least + kSpareRoom > available)
        throw noRoom(folder, 2 * least + kSpareRoom, available, false);
    const qint64 limit = available >= 0 ? qMin(BackupArchive::kMaxImageSize, (available - kSpareRoom) / 2)
                                        : BackupArchive::kMaxImageSize;

    // The replacement and a second copy that is opened for the check (opening a database writes to
    // its header, and the replacement is to stay byte for byte what the backup holds).
    QTemporaryFile fresh(folder + base + QStringLiteral(".restore-XXXXXX"));
    QTemporaryFile probe(folder + base + QStringLiteral(".check-XXXXXX"));
    if (!fresh.open() || !probe.open())
        throw Error(kOccupied, Error::Kind::Io);

    // Writes each piece to both copies.
    class Tee : public QIODevice
    {
    public:
        Tee(QIODevice& a, QIODevice& b) : m_a(a), m_b(b) { open(QIODevice::WriteOnly); }

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 size) override
        {
            return m_a.write(data, size) == size && m_b.write(data, size) == size ? size : -1;
        }

    private:
        QIODevice& m_a;
        QIODevice& m_b;
    } both(fresh, probe);

    bool judging = false;
    try {
        if (archive) {
            BackupArchive::decompress(in, both, {}, limit);
        } else {
            while (!in.atEnd()) {
                const QByteArray block = in.read(1 << 20);
                if (block.isEmpty() || both.write(block) != block.size())
                    throw Error(QStringLiteral("复制文件失败。"), Error::Kind::Io);
            }
        }
        if (!fresh.flush() || !probe.flush())
            throw Error(QStringLiteral("写入文件失败。"), Error::Kind::Io);
        probe.close();
        judging = true;
        verifyAccountSet(probe.fileName());
    } catch (const Error& e) {
        if (e.kind() == Error::Kind::Io)
            throw Error(kOccupied, Error::Kind::Io);
        if (e.kind() == Error::Kind::Overflow) {
            if (limit < BackupArchive::kMaxImageSize)
                throw noRoom(folder, 2 * (limit + 1) + kSpareRoom, available, true);
            throw Error(
                kRestoreFailed +
                    QStringLiteral("账套文件超过 %1 GB 的上限。").arg(BackupArchive::kMaxImageSize >> 30),
                Error::Kind::Parse);
        }
        if (judging && e.kind() == Error::Kind::Parse)
            throw Error(kRestoreFailed + e.message(), Error::Kind::Parse);
        throw Error(kRestoreFailed, Error::Kind::Parse);
    }
    fresh.close();
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(fresh.fileName().toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec)
        throw Error(kOccupied, Error::Kind::Io);
    fresh.setAutoRemove(false);
    OwnerOnlyAccess::restrictFile(target);
}

QString BackupService::restoreQuestion(const QString& file) const
{
    const QFileInfo info(file.trimmed());
    return QStringLiteral(
               "确定要用备份文件“%1”（%2）恢复账套“%3”吗？\n当前账套的数据将被替换；恢复前会把它自动备份到 "
               "Backup 文件夹。")
        .arg(info.fileName(), info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
             m_session.curDBName.trimmed());
}

QString BackupService::restoreLocal(const QString& file, const QDateTime& now)
{
    if (m_session.dbType != Session::Local)
        throw Error(QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"),
                    Error::Kind::Invalid);
    const QString source = file.trimmed();
    db::Connection& con = m_session.connection();
    const auto log = [&] {
        DataServices(con).writeLog(m_session.curUserName, QStringLiteral("执行账套恢复操作"));
    };
    if (!QFileInfo(source).isFile()) {
        log();
        throw Error(QStringLiteral("源文件不存在。"), Error::Kind::NotFound);
    }
    // The account set about to be replaced is kept first: a restore chosen by mistake can be undone.
    const QString stem = defaultFolder() + QStringLiteral("恢复前自动备份_") + m_session.curDBName.trimmed() +
                         QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString kept = stem + QStringLiteral(".fbz");
    for (int n = 2; QFileInfo::exists(kept); ++n) // two restores in one second keep both copies
        kept = stem + QStringLiteral("_%1.fbz").arg(n);
    // The account set is closed first and read as a plain file: a restore stopped at any point leaves no
    // backup mode behind on the file it was about to replace. Changes still held apart by a backup that
    // was stopped earlier are merged into the file before (a copy of the main file alone would miss them).
    const db::ConnectionParams params = con.params();
    try {
        DatabaseImage::endLeftoverBackupMode(con);
        con.close();
        DatabaseImage::writeClosedBackup(accountSetFile(), kept);
    } catch (const Error& e) {
        if (!con.isOpen())
            con.open(params);
        log();
        throw Error(QStringLiteral("恢复前不能备份当前账套，没有恢复：") + e.message(), e.kind());
    }
    try {
        installVerified(source, accountSetFile());
    } catch (...) {
        QFile::remove(kept); // nothing was replaced
        con.open(params);
        log();
        throw;
    }
    con.open(params);
    log();
    return kept;
}

} // namespace qv

#include "services/accountsets/AccountServiceHandler.h"

#include "core/Error.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/admin/DatabaseImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace qv {

AccountServiceHandler::AccountServiceHandler(const QString& dataFolder)
{
    m_folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    if (!m_folder.endsWith('/'))
        m_folder += '/';
}

bool AccountServiceHandler::holds(const QString& name) const
{
    const QString n = name.trimmed();
    if (!LocalAccountSets::nameProblem(n).isEmpty())
        return false;
    const QFileInfo file(m_folder + n + QStringLiteral(".FDB"));
    // The file must really be inside the folder (no link leading elsewhere).
    return file.exists() && file.isFile() &&
           QFileInfo(file.canonicalFilePath()).absolutePath() + '/' ==
               QFileInfo(m_folder).canonicalFilePath() + '/';
}

QString AccountServiceHandler::makeBackup(const QString& name, const QString& target) const
{
    if (!m_hasServer)
        throw Error(QStringLiteral("账套服务没有配置数据库服务器的登录信息，不能备份。"));
    if (!QDir().mkpath(backupFolder()))
        throw Error(QStringLiteral("不能建立备份目录：") + backupFolder(), Error::Kind::Io);
    db::ConnectionParams p = m_server;
    p.database = m_folder + name.trimmed() + QStringLiteral(".FDB");
    db::Connection con(p);
    con.open();
    // The mark lets the next backup end a backup mode that a service stopped in the middle left behind.
    DatabaseImage::writeBackup(con, p.database, target, {}, runningMark(name));
    con.close();
    return target;
}

QString AccountServiceHandler::runningMark(const QString& name) const
{
    return backupFolder() + name.trimmed() + QStringLiteral(".backup-running");
}

QString AccountServiceHandler::backUp(const QString& name, const QDateTime& now) const
{
    return makeBackup(name, backupFolder() + name.trimmed() + '_' +
                                now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".fbz"));
}

QString AccountServiceHandler::prepareDownload(const QString& name) const
{
    if (!holds(name))
        throw Error(QStringLiteral("账套不存在：%1").arg(name.trimmed()), Error::Kind::NotFound);
    return makeBackup(name, backupFolder() + QStringLiteral("download-") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fbz"));
}

int AccountServiceHandler::removeLeftoverDownloads() const
{
    int removed = 0;
    const QDir dir(backupFolder());
    for (const QFileInfo& f :
         dir.entryInfoList({QStringLiteral("download-*.fbz")}, QDir::Files | QDir::Hidden))
        if (QFile::remove(f.absoluteFilePath()))
            ++removed;
    return removed;
}

QString AccountServiceHandler::answer(const QString& commandLine, bool mayBackUp, const QDateTime& now) const
{
    const QString line = commandLine.trimmed();
    if (line == QLatin1String("dir"))
        return m_folder;
    if (line.startsWith(QLatin1String("bak")) || line.startsWith(QLatin1String("DBK"))) {
        const QString name = line.mid(3);
        if (!mayBackUp)
            return kNotAllowed;
        if (!holds(name))
            return QStringLiteral("账套不存在：%1").arg(name.trimmed());
        if (line.startsWith(QLatin1String("DBK")))
            return QStringLiteral("下载备份需要连续的请求。"); // the service itself runs the exchange
        try {
            return kBackupDone + backUp(name, now);
        } catch (const Error& e) {
            return QStringLiteral("服务器备份失败：") + e.message();
        }
    }
    return QStringLiteral("未知的命令。");
}

} // namespace qv

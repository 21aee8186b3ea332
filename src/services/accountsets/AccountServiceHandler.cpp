#include "services/accountsets/AccountServiceHandler.h"

#include "core/Error.h"
#include "services/accountsets/LocalAccountSets.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

AccountServiceHandler::AccountServiceHandler(const QString& dataFolder)
{
    m_folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    if (!m_folder.endsWith('/'))
        m_folder += '/';
}

void AccountServiceHandler::enableBackups(const db::ConnectionParams& server)
{
    m_backup.emplace(server, m_folder);
}

bool AccountServiceHandler::holds(const QString& name) const
{
    const QString n = name.trimmed();
    if (!LocalAccountSets::nameProblem(n).isEmpty())
        return false;
    const QFileInfo file(m_folder + n + QStringLiteral(".FDB"));
    // The file must really be inside the folder (no link leading elsewhere).
    return file.exists() && file.isFile() && QFileInfo(file.canonicalFilePath()).absolutePath() + '/' ==
                                                 QFileInfo(m_folder).canonicalFilePath() + '/';
}

QString AccountServiceHandler::answer(const QString& commandLine) const
{
    const QString line = commandLine.trimmed();
    if (line == QLatin1String("dir"))
        return m_folder;
    if (line.startsWith(QLatin1String("bak")) || line.startsWith(QLatin1String("DBK"))) {
        const QString name = line.mid(3);
        if (!holds(name))
            return QStringLiteral("账套不存在：%1").arg(name.trimmed());
        if (line.startsWith(QLatin1String("bak")) && m_backup) {
            try {
                const QString file = m_backup->backup(name);
                return kBackupDone.arg(name.trimmed()) + file;
            } catch (const Error& e) {
                // One answer line: the driver's text may run over several.
                return e.message().simplified();
            }
        }
        return QStringLiteral("服务器暂不支持该备份命令。");
    }
    return QStringLiteral("未知的命令。");
}

} // namespace qv

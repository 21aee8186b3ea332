#include "core/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace qv {

SingleInstance::SingleInstance(const QString& name)
{
    m_folder = qEnvironmentVariable("QUORVANE_LOCK_DIR");
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
    m_folder = QDir::toNativeSeparators(QDir::cleanPath(m_folder));
    m_path = QDir(m_folder).filePath(name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // Never stale by age: a lock counts as long as the process that wrote it runs.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_lock->isLocked())
        return Outcome::Acquired;
    const QFileInfo folder(m_folder);
    if (!folder.isDir())
        return Outcome::FolderUnusable;
    if (m_lock->tryLock(0))
        return Outcome::Acquired;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        // Held: by a running process, or left behind by one that is gone, which is taken over.
        if (m_lock->removeStaleLockFile() && m_lock->tryLock(0))
            return Outcome::Acquired;
        return m_lock->error() == QLockFile::LockFailedError ? Outcome::Running : Outcome::FolderUnusable;
    case QLockFile::NoError:
        return Outcome::Acquired;
    case QLockFile::PermissionError:
    case QLockFile::UnknownError:
        break;
    }
    return Outcome::FolderUnusable;
}

QString SingleInstance::problem() const
{
    return QStringLiteral("无法在文件夹“%1”中建立运行锁（该文件夹不存在或不能写入），程序不能启动。")
        .arg(m_folder);
}

void SingleInstance::release()
{
    m_lock->unlock();
}

} // namespace qv

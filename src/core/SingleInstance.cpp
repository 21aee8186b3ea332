#include "core/SingleInstance.h"

#include <QDir>
#include <QLockFile>

namespace qv {

SingleInstance::SingleInstance(const QString& name)
{
    QString dir = qEnvironmentVariable("QUORVANE_LOCK_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_path = QDir(dir).filePath(name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // Never stale by age: a lock counts as long as the process that wrote it runs.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (m_lock->isLocked())
        return true;
    if (m_lock->tryLock(0))
        return true;
    // A lock whose owner is gone is removed and taken.
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->removeStaleLockFile())
        return m_lock->tryLock(0);
    return false;
}

void SingleInstance::release()
{
    m_lock->unlock();
}

} // namespace qv

/*
 * Sets owner-only permissions through chmod and fchmod on POSIX systems; the Windows build only
 * creates folders and reports success for the rest. Failures come back as false instead of an
 * exception, so each caller decides what a failure means.
 */
#include "core/OwnerOnlyAccess.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace qv {

#ifndef Q_OS_WIN

bool OwnerOnlyAccess::restrict(QFileDevice& openFile)
{
    // A closed device has a negative handle, which gives false instead of a call on an invalid
    // descriptor.
    const int fd = openFile.handle();
    return fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
}

bool OwnerOnlyAccess::restrictFile(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) == 0;
}

bool OwnerOnlyAccess::makeFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (!QFileInfo(clean).isDir()) {
        const QString parent = QFileInfo(clean).absolutePath();
        if (!QDir().mkpath(parent))
            return false;
        // Made with the owner's rights only, so that it is never open to others for a moment.
        if (!QDir().mkdir(clean, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
            !QFileInfo(clean).isDir())
            return false;
    }
    // A mkdir that failed because another process made the folder first is accepted once the
    // folder exists. chmod then brings a new or existing folder to 0700.
    return ::chmod(QFile::encodeName(clean).constData(), S_IRWXU) == 0;
}

#else

bool OwnerOnlyAccess::restrict(QFileDevice&)
{
    return true;
}

bool OwnerOnlyAccess::restrictFile(const QString&)
{
    return true;
}

bool OwnerOnlyAccess::makeFolder(const QString& path)
{
    return QDir().mkpath(path);
}

#endif

} // namespace qv

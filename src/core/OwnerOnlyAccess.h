#pragma once

#include <QString>

class QFileDevice;

namespace qv {

// Files and folders that hold business data (account sets, their backups and the program's backup folder)
// are for the user who runs the program alone: POSIX mode 0600 for files, 0700 for folders. The only place
// of these calls. On Windows a new file takes the access rules of its folder (the user's own folders there),
// and these functions do nothing and report success.
class OwnerOnlyAccess
{
public:
    // An open file: call it before anything is written into it.
    static bool restrict(QFileDevice& openFile);
    static bool restrictFile(const QString& path);
    // Makes the folder (and missing parents, which keep the usual mode) when it is missing, created as
    // 0700, and sets 0700 on it when it already exists. False when it cannot be made or changed.
    static bool makeFolder(const QString& path);
};

} // namespace qv

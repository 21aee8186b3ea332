#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The folder that holds SysSet.ini, data/, Backup/, GridDB/, Reports/ and Excel/. It is the executable's
// folder when that is writable (a portable install); otherwise a per-user data folder. "--home DIR" on
// the command line or the environment variable QUORVANE_HOME names another one.
class ProgramFolder
{
public:
    // Resolves the folder from the arguments (removing "--home DIR" from them) and the environment.
    // The result always ends with '/'; the folder is created when missing.
    static QString resolve(QStringList& arguments);
    static QString resolve(const QString& explicitHome);
    static QString withSlash(const QString& path);
};

} // namespace qv

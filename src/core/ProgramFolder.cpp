/*
 * Picks the program's home folder in a fixed order: a --home argument, then QUORVANE_HOME, then
 * the executable's folder when writable, then a Quorvane folder under the generic data location.
 * The path is made absolute and cleaned, given a trailing slash and created; if it cannot be
 * created, an Io error is thrown.
 */
#include "core/ProgramFolder.h"

#include "core/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

QString ProgramFolder::withSlash(const QString& path)
{
    // cleanPath strips any trailing slash, so one is added back afterwards.
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!p.endsWith('/'))
        p += '/';
    return p;
}

QString ProgramFolder::resolve(QStringList& arguments)
{
    QString home;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A bare --home as the last argument has no value and is left in the list; only the first
        // occurrence is used and removed.
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = arguments[i + 1];
            arguments.remove(i, 2);
            break;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            // mid(7) skips the seven characters of "--home=".
            home = a.mid(7);
            arguments.remove(i);
            break;
        }
    }
    return resolve(home);
}

QString ProgramFolder::resolve(const QString& explicitHome)
{
    QString home = explicitHome;
    if (home.isEmpty())
        home = qEnvironmentVariable("QUORVANE_HOME");
    if (home.isEmpty()) {
        // Without an application object there is no executable folder, so the per-user location is
        // used.
        const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
            home = exeDir;
        else
            home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorvane";
    }
    const QString path = withSlash(home);
    if (!QDir().mkpath(path))
        throw Error(QStringLiteral("不能建立程序文件夹：%1").arg(path), Error::Kind::Io);
    return path;
}

} // namespace qv

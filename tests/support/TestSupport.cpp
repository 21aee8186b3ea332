#include "TestSupport.h"

#include "data/DatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace qvtest {

TempHome::TempHome() : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qvtest-XXXXXX"))
{
    if (!m_dir->isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempHome::path() const
{
    return m_dir->path() + '/';
}

QString TempHome::file(const QString& relative) const
{
    return path() + relative;
}

bool isDaySince(const QDate& date, const QDate& since)
{
    return date.isValid() && date >= since && date <= QDate::currentDate();
}

QString createAccountSet(const TempHome& home, const QString& name)
{
    static QTemporaryDir templateDir(QDir::tempPath() + "/qvtest-template-XXXXXX");
    static const QString templatePath = [] {
        const QString path = templateDir.path() + "/template.FDB";
        qv::db::ConnectionParams p;
        p.database = path;
        qv::db::DatabaseBuilder::createAccountSet(p);
        return path;
    }();
    QDir().mkpath(home.path() + "data");
    const QString target = home.path() + "data/" + name + ".FDB";
    if (!QFile::copy(templatePath, target))
        throw std::runtime_error("cannot copy the test account set");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

} // namespace qvtest

#include "TestSupport.h"

#include <QDir>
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

} // namespace qvtest

#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qvtest {

// A fresh program folder under /tmp for one test; removed when the object goes.
class TempHome
{
public:
    TempHome();
    QString path() const; // ends with '/'
    QString file(const QString& relative) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace qvtest

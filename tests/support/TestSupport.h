#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include "data/Connection.h"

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

// A fresh account set file in `home` (data/<name>.FDB), copied from a template built once per test run.
QString createAccountSet(const TempHome& home, const QString& name = QStringLiteral("test"));

} // namespace qvtest

#pragma once

#include "data/Connection.h"
#include <QDate>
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

// True when `date` is a day from `since` (read before an action that stamps "today") up to today; two
// days qualify when midnight passed meanwhile, so such checks do not fail at the turn of a day.
bool isDaySince(const QDate& date, const QDate& since);

// A fresh account set file in `home` (data/<name>.FDB), copied from a template built once per test run.
QString createAccountSet(const TempHome& home, const QString& name = QStringLiteral("test"));

} // namespace qvtest

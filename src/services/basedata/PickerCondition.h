#pragma once

#include <QList>
#include <QString>

namespace qv {

// What a picker (partners, employees) narrows its list to, beyond "in use": a typed key, which wins, or
// a class with the classes below it. Both empty: every row in use.
struct PickerCondition
{
    QList<qint64> classIds;
    QString key; // trimmed; compared with LIKE, so case counts
};

} // namespace qv

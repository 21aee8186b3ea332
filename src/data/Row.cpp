/*
 * Finds a row's columns by name without regard to case, taking the first match in select-list
 * order; a row without names finds nothing, so value throws.
 */
#include "data/Row.h"

#include "core/Error.h"

namespace qv::db {

int Row::indexOf(const QString& name) const
{
    if (!m_names)
        return -1;
    for (int i = 0; i < m_names->size(); ++i)
        if (m_names->at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QStringList& Row::names() const
{
    // A static empty list, so the returned reference stays valid when a row has no names.
    static const QStringList none;
    return m_names ? *m_names : none;
}

const Value& Row::value(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw qv::Error(QStringLiteral("结果中没有列 %1").arg(name), qv::Error::Kind::NotFound);
    return m_values.at(i);
}

} // namespace qv::db

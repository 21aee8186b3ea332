#pragma once

#include "data/Value.h"

#include <QStringList>
#include <memory>

namespace qv::db {

// One fetched row. Columns are found by name without regard to case (the names of the select list,
// or their aliases), or by position.
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> names, QList<Value> values)
        : m_names(std::move(names)), m_values(std::move(values))
    {
    }

    int size() const { return m_values.size(); }
    int indexOf(const QString& name) const; // -1 when absent
    bool has(const QString& name) const { return indexOf(name) >= 0; }
    const QStringList& names() const;
    const Value& at(int i) const { return m_values.at(i); }
    const Value& value(const QString& name) const; // throws qv::Error for an unknown column
    const QList<Value>& values() const { return m_values; }

    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString text(const QString& name) const { return value(name).toText(); }
    qint64 integer(const QString& name) const { return value(name).toInteger(); }
    qv::Decimal decimal(const QString& name) const { return value(name).toDecimal(); }
    bool boolean(const QString& name) const { return value(name).toBool(); }
    QDate date(const QString& name) const { return value(name).toDate(); }
    QByteArray bytes(const QString& name) const { return value(name).toBytes(); }

private:
    std::shared_ptr<const QStringList> m_names;
    QList<Value> m_values;
};

using Rows = QList<Row>;

} // namespace qv::db

#pragma once

#include "core/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <variant>

namespace qv::db {

// An exact numeric as Firebird delivers it: an integer with a decimal scale (value = raw * 10^scale).
struct Scaled
{
    qint64 raw = 0;
    int scale = 0; // 0 or negative
    bool operator==(const Scaled&) const = default;
};

// One parameter or column value. Text is always Unicode; exact numerics never pass through double.
class Value
{
public:
    using Storage = std::variant<std::monostate, QString, qint64, Scaled, double, bool, QDate, QTime, QDateTime,
                                 QByteArray>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(const QString& s) : m_v(s) {}
    Value(const char* s) : m_v(QString::fromUtf8(s)) {}
    Value(int i) : m_v(qint64(i)) {}
    Value(qint64 i) : m_v(i) {}
    Value(long i) : m_v(qint64(i)) {}
    Value(uint i) : m_v(qint64(i)) {}
    Value(double d) : m_v(d) {}
    Value(bool b) : m_v(b) {}
    Value(const QDate& d) : m_v(d) {}
    Value(const QTime& t) : m_v(t) {}
    Value(const QDateTime& dt) : m_v(dt) {}
    Value(const QByteArray& b) : m_v(b) {}
    Value(const qv::Decimal& d) : m_v(Scaled{d.raw(), -4}) {}
    Value(Scaled s) : m_v(s) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    const Storage& storage() const { return m_v; }

    // Conversions used by rows; a null converts to the empty value of the type.
    QString toText() const;
    qint64 toInteger() const;          // exact numerics are truncated toward zero
    qv::Decimal toDecimal() const;     // more than four decimals round half away from zero
    double toDouble() const;
    bool toBool() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;

    bool operator==(const Value&) const = default;

private:
    Storage m_v;
};

using Params = QList<Value>;

} // namespace qv::db

/*
 * Converts the variant held by a Value into each target type that rows ask for. Exact numerics
 * arrive as Scaled, a raw integer with a decimal scale, and become text, integers or a four-place
 * Decimal through integer arithmetic, with pow10 and scaledText as helpers. A null, or an
 * alternative a conversion has no branch for, gives the empty or zero value of the target. Text
 * that does not parse in toInteger throws a Parse error, and toDecimal throws an Overflow error
 * when scaling up leaves the qint64 range.
 */
#include "data/Value.h"

#include "core/Error.h"

namespace qv::db {

namespace {

// Gives 10^n by repeated multiplication. Any n of zero or below gives 1.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Exact text of a scaled integer, e.g. raw 12345 scale -2 -> "123.45".
QString scaledText(Scaled s)
{
    // A zero scale has no fraction, so raw is printed as it is.
    if (s.scale >= 0)
        return QString::number(s.raw);
    const bool neg = s.raw < 0;
    QString digits = QString::number(s.raw).remove('-');
    const int places = -s.scale;
    // Example: raw -5, scale -2. The digits "5" are padded to "005", the point goes in before the
    // last two digits to give "0.05", and the sign is put back to give "-0.05".
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, '0') + digits;
    digits.insert(digits.size() - places, '.');
    return neg ? '-' + digits : digits;
}

} // namespace

QString Value::toText() const
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, Scaled>)
                return scaledText(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("True") : QStringLiteral("False");
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString(QStringLiteral("yyyy-MM-dd"));
            else if constexpr (std::is_same_v<T, QTime>)
                return v.toString(QStringLiteral("hh:mm:ss"));
            else if constexpr (std::is_same_v<T, QDateTime>)
                return v.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            else
                return QString::fromUtf8(v);
        },
        m_v);
}

qint64 Value::toInteger() const
{
    if (auto p = std::get_if<qint64>(&m_v))
        return *p;
    if (auto p = std::get_if<Scaled>(&m_v))
        return p->scale >= 0 ? p->raw * pow10(p->scale) : p->raw / pow10(-p->scale);
    if (auto p = std::get_if<bool>(&m_v))
        return *p ? 1 : 0;
    // The cast also truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
    if (auto p = std::get_if<double>(&m_v))
        return qint64(*p);
    if (auto p = std::get_if<QString>(&m_v)) {
        bool ok = false;
        const qint64 v = p->trimmed().toLongLong(&ok);
        if (!ok)
            throw qv::Error(QStringLiteral("'%1' 不是有效的整数").arg(*p), qv::Error::Kind::Parse);
        return v;
    }
    return 0;
}

qv::Decimal Value::toDecimal() const
{
    if (auto p = std::get_if<Scaled>(&m_v)) {
        // A Decimal keeps four places, the same scale the Value constructor gives it, so raw
        // carries over unchanged.
        if (p->scale == -4)
            return qv::Decimal::fromRaw(p->raw);
        if (p->scale > -4) {
            // Example: raw 12345 at scale -2 has f = 100, giving raw 1234500 (123.4500). The
            // product is formed in 128 bits, so going past qint64 is caught instead of wrapping.
            const qint64 f = pow10(4 + p->scale);
            __int128 r = __int128(p->raw) * f;
            if (r > std::numeric_limits<qint64>::max() || r < std::numeric_limits<qint64>::min())
                throw qv::Error(QStringLiteral("数值超出范围"), qv::Error::Kind::Overflow);
            return qv::Decimal::fromRaw(qint64(r));
        }
        const qint64 d = pow10(-4 - p->scale);
        qint64 q = p->raw / d;
        const qint64 rem = p->raw % d;
        // Example: raw 1234550 at scale -6 has d = 100, q = 12345 and rem = 50. Since 2*50 >= 100,
        // q becomes 12346 (1.2346). A negative raw has a negative remainder, so it rounds away
        // from zero as well.
        if (2 * (rem < 0 ? -rem : rem) >= d)
            q += p->raw < 0 ? -1 : 1;
        return qv::Decimal::fromRaw(q);
    }
    if (auto p = std::get_if<qint64>(&m_v))
        return qv::Decimal::fromInt(*p);
    if (auto p = std::get_if<double>(&m_v))
        return qv::Decimal::fromDouble(*p);
    if (auto p = std::get_if<QString>(&m_v))
        return qv::Decimal::parse(*p);
    if (auto p = std::get_if<bool>(&m_v))
        return qv::Decimal::fromInt(*p ? 1 : 0);
    return qv::Decimal();
}

double Value::toDouble() const
{
    if (auto p = std::get_if<double>(&m_v))
        return *p;
    if (auto p = std::get_if<qint64>(&m_v))
        return double(*p);
    // Going through the exact decimal text avoids dividing raw by a power of ten in floating
    // point.
    if (auto p = std::get_if<Scaled>(&m_v))
        return scaledText(*p).toDouble();
    if (auto p = std::get_if<QString>(&m_v))
        return p->trimmed().toDouble();
    if (auto p = std::get_if<bool>(&m_v))
        return *p ? 1.0 : 0.0;
    return 0.0;
}

bool Value::toBool() const
{
    if (auto p = std::get_if<bool>(&m_v))
        return *p;
    if (auto p = std::get_if<qint64>(&m_v))
        return *p != 0;
    if (auto p = std::get_if<Scaled>(&m_v))
        return p->raw != 0;
    if (auto p = std::get_if<QString>(&m_v)) {
        const QString t = p->trimmed().toLower();
        // After trimming and lowering case, only "true" and "1" count as true. Any other text is
        // false.
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    return false;
}

QDate Value::toDate() const
{
    if (auto p = std::get_if<QDate>(&m_v))
        return *p;
    if (auto p = std::get_if<QDateTime>(&m_v))
        return p->date();
    if (auto p = std::get_if<QString>(&m_v))
        return QDate::fromString(p->trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return {};
}

QDateTime Value::toDateTime() const
{
    if (auto p = std::get_if<QDateTime>(&m_v))
        return *p;
    // A plain date becomes midnight of that day.
    if (auto p = std::get_if<QDate>(&m_v))
        return QDateTime(*p, QTime(0, 0));
    if (auto p = std::get_if<QString>(&m_v))
        return QDateTime::fromString(p->trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return {};
}

QByteArray Value::toBytes() const
{
    if (auto p = std::get_if<QByteArray>(&m_v))
        return *p;
    if (auto p = std::get_if<QString>(&m_v))
        return p->toUtf8();
    return {};
}

} // namespace qv::db

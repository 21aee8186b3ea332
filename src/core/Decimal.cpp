/*
 * Implements Decimal's checked fixed-point arithmetic on a raw int64 count of ten-thousandths.
 * Text and doubles both enter through parseRaw: it reads digits into a saturating 128-bit
 * magnitude and rounds at the fifth decimal, and doubles are first printed as shortest fixed text.
 * Multiplication and division widen to Int128, divide once in divideRounded and narrow back,
 * throwing Overflow instead of wrapping. roundsAway is the one rounding decision, shared by the
 * parser and the divider.
 */
#include "core/Decimal.h"

#include "core/Error.h"
#include "core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv {

namespace {

__extension__ typedef unsigned __int128 UInt128;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr Int128 kInt128Min = static_cast<Int128>(UInt128(1) << 127);

[[noreturn]] void throwOverflow()
{
    throw Error(QStringLiteral(u"数值超出范围"), Error::Kind::Overflow);
}

[[noreturn]] void throwParse(const QString& text)
{
    throw Error(QStringLiteral(u"不是有效的数字：%1").arg(text), Error::Kind::Parse);
}

// Every Int128 result comes back through here, so a value outside qint64 throws Overflow instead
// of being truncated.
qint64 narrow(Int128 value)
{
    if (value > kMax || value < kMin)
        throwOverflow();
    return static_cast<qint64>(value);
}

// Negates in unsigned arithmetic, so the most negative value gets its true magnitude without
// signed overflow.
UInt128 magnitude(Int128 value)
{
    return value < 0 ? UInt128(0) - UInt128(value) : UInt128(value);
}

// Whether a truncated magnitude moves one step away from zero, given how the discarded remainder
// compares with one half (-1 below, 0 exactly, 1 above; `inexact` false when nothing was discarded).
bool roundsAway(bool inexact, int versusHalf, bool truncatedIsOdd, Decimal::Rounding rounding)
{
    if (!inexact)
        return false;
    switch (rounding) {
    case Decimal::Rounding::TowardZero:
        return false;
    case Decimal::Rounding::HalfAwayFromZero:
        return versusHalf >= 0;
    case Decimal::Rounding::HalfEven:
        // Ties go to the even neighbour: a truncated 2 with a half stays 2, a truncated 3 becomes
        // 4.
        return versusHalf > 0 || (versusHalf == 0 && truncatedIsOdd);
    }
    return false;
}

// n / d rounded once; d must not be zero.
Int128 divideRounded(Int128 n, Int128 d, Decimal::Rounding rounding)
{
    // The only Int128 quotient that does not fit, so it is rejected before dividing.
    if (d == -1 && n == kInt128Min)
        throwOverflow();
    Int128 quotient = n / d;
    const Int128 remainder = n % d;
    const UInt128 twice = magnitude(remainder) * 2;
    const UInt128 divisor = magnitude(d);
    // Compares |remainder| with half of |d| by doubling the remainder: n=7, d=2 leaves remainder
    // 1, doubled 2, equal to the divisor, so a tie.
    const int versusHalf = twice < divisor ? -1 : (twice == divisor ? 0 : 1);
    if (roundsAway(remainder != 0, versusHalf, (quotient & 1) != 0, rounding))
        quotient += ((n < 0) != (d < 0)) ? -1 : 1;
    return quotient;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The parser behind parse() and fromDouble(): throws Parse for bad text, Overflow for range.
qint64 parseRaw(QStringView original, Decimal::Rounding rounding)
{
    const QStringView s = original.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }

    // Integer digits, optionally grouped by commas in threes. The magnitude saturates once it is
    // certainly out of range so that long inputs cannot wrap.
    constexpr UInt128 kCeiling = UInt128(1) << 100;
    // 2^100 is far beyond any magnitude that can fit after scaling, so digits stop accumulating
    // there and the later check throws Overflow.
    UInt128 whole = 0;
    int digits = 0;
    int leadingGroup = 0;
    int group = -1; // digits since the last comma; -1 before any comma
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u',') {
            // A comma needs digits before it; the first may follow at most three leading digits,
            // each later one exactly three: "1,234,567" passes, "1234,567" and "1,23,456" fail.
            if (digits == 0 || (group < 0 && leadingGroup > 3) || (group >= 0 && group != 3))
                throwParse(original.toString());
            group = 0;
        } else if (isAsciiDigit(c)) {
            ++digits;
            if (group < 0)
                ++leadingGroup;
            else
                ++group;
            if (whole < kCeiling)
                whole = whole * 10 + (c.unicode() - u'0');
        } else {
            break;
        }
    }
    // The last group must be complete too, so "1,23" and "12," fail.
    if (group >= 0 && group != 3)
        throwParse(original.toString());

    // Fraction: four digits kept, the fifth decides the rounding, any later non-zero digit breaks a tie.
    qint64 fraction = 0;
    int fractionDigits = 0;
    int fifth = 0;
    bool sticky = false;
    if (i < s.size() && s[i] == u'.') {
        for (++i; i < s.size() && isAsciiDigit(s[i]); ++i, ++fractionDigits) {
            const int d = s[i].unicode() - u'0';
            if (fractionDigits < Decimal::Scale)
                fraction = fraction * 10 + d;
            else if (fractionDigits == Decimal::Scale)
                fifth = d;
            else if (d != 0)
                sticky = true;
        }
    }
    // Text with no digits, such as "-" or ".", or anything left after the number, is a parse
    // error.
    if (digits + fractionDigits == 0 || i != s.size())
        throwParse(original.toString());
    for (int k = fractionDigits; k < Decimal::Scale; ++k)
        fraction *= 10;

    if (whole >= kCeiling)
        throwOverflow();
    UInt128 raw = whole * Decimal::One + UInt128(fraction);
    const bool inexact = fifth != 0 || sticky;
    // The fifth digit decides above or below half; a fifth digit of 5 is a tie only with no later
    // non-zero digit: "0.00005" ties, "0.000051" is above.
    const int versusHalf = fifth < 5 ? -1 : (fifth > 5 || sticky ? 1 : 0);
    if (roundsAway(inexact, versusHalf, (raw & 1) != 0, rounding))
        ++raw;
    // A negative magnitude may reach one more than qint64's maximum, so the minimum raw value
    // parses while its positive counterpart overflows.
    const UInt128 limit = negative ? UInt128(kMax) + 1 : UInt128(kMax);
    if (raw > limit)
        throwOverflow();
    return negative ? static_cast<qint64>(UInt128(0) - raw) : static_cast<qint64>(raw);
}

} // namespace

Decimal Decimal::fromInt(qint64 value)
{
    return Decimal(narrow(Int128(value) * One));
}

Decimal Decimal::parse(const QString& text)
{
    return Decimal(parseRaw(text, Rounding::HalfAwayFromZero));
}

std::optional<Decimal> Decimal::tryParse(const QString& text)
{
    try {
        return parse(text);
    } catch (const Error&) {
        return std::nullopt;
    }
}

Decimal Decimal::fromDouble(double value, Rounding rounding)
{
    if (std::isnan(value))
        throwParse(QStringLiteral("NaN"));
    if (std::isinf(value) || std::fabs(value) >= 1e16)
        throwOverflow();
    // Shortest round-trip text in plain notation; the smallest subnormal needs about 330 characters.
    char buffer[512];
    // Fixed format without a precision gives the shortest text that reads back as the same double,
    // which parseRaw then rounds exactly like user input.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        throwOverflow();
    return Decimal(parseRaw(QString::fromLatin1(buffer, result.ptr - buffer), rounding));
}

double Decimal::toDouble() const
{
    return static_cast<double>(m_raw) / static_cast<double>(One);
}

double Decimal::roundedAmount(double value)
{
    return fromDouble(value).toDouble();
}

QString Decimal::toString() const
{
    const quint64 mag = m_raw < 0 ? quint64(0) - quint64(m_raw) : quint64(m_raw);
    return QStringLiteral("%1%2.%3")
        .arg(m_raw < 0 ? QStringLiteral("-") : QString())
        .arg(mag / One)
        .arg(mag % One, Scale, 10, QLatin1Char('0'));
}

QString Decimal::format(const QString& pattern) const
{
    return NumberFormat::format(*this, pattern);
}

Decimal Decimal::mul(Decimal other, Rounding rounding) const
{
    // The product is in units of 1e-8; dividing by One's raw value returns to 1e-4 with one
    // rounding: 1.5 × 1.5 is 15000 × 15000 = 225000000, divided by 10000 gives 22500, that is
    // 2.25.
    return divideExact(productRaw8(*this, other), fromRaw(One), rounding);
}

Decimal Decimal::div(Decimal other, Rounding rounding) const
{
    if (other.isZero())
        throw Error(QStringLiteral(u"除数不能为零"));
    // The dividend is scaled by One first, so the raw quotient is already in ten-thousandths: 1 /
    // 3 is 100000000 / 30000 = 3333.33, rounded to raw 3333.
    return Decimal(narrow(divideRounded(Int128(m_raw) * One, other.m_raw, rounding)));
}

Decimal Decimal::mulDiv(Decimal a, Decimal b, Decimal c, Rounding rounding)
{
    return divideExact(productRaw8(a, b), c, rounding);
}

Decimal Decimal::divideExact(Int128 numeratorRaw8, Decimal divisor, Rounding rounding)
{
    if (divisor.isZero())
        throw Error(QStringLiteral(u"除数不能为零"));
    // (n * 1e-8) / (d * 1e-4) = (n / d) * 1e-4: the quotient of the raw numbers is already the raw result.
    return Decimal(narrow(divideRounded(numeratorRaw8, divisor.m_raw, rounding)));
}

Decimal Decimal::weightedAverage(Decimal price0, Decimal qty0, Decimal price1, Decimal qty1,
                                 Rounding rounding)
{
    Int128 total = 0;
    if (__builtin_add_overflow(productRaw8(price0, qty0), productRaw8(price1, qty1), &total))
        throwOverflow();
    // The quantity sum itself throws Overflow when out of range; a zero sum reaches divideExact's
    // zero check.
    return divideExact(total, qty0 + qty1, rounding);
}

Decimal Decimal::roundTo(int decimals, Rounding rounding) const
{
    if (decimals < 0)
        throw Error(QStringLiteral(u"小数位数不能为负：%1").arg(decimals));
    if (decimals >= Scale)
        return *this;
    // step is 10^(4 - decimals): 1.2345 to two places is raw 12345 / 100 = 123.45, rounded to 123,
    // times 100 gives 12300, that is 1.23.
    qint64 step = 1;
    for (int k = decimals; k < Scale; ++k)
        step *= 10;
    return Decimal(narrow(divideRounded(m_raw, step, rounding) * step));
}

Decimal Decimal::roundToFormat(const QString& pattern) const
{
    return roundTo(NumberFormat::decimals(pattern), Rounding::HalfAwayFromZero);
}

Decimal Decimal::abs() const
{
    // Goes through unary minus so the minimum value throws rather than staying negative.
    return m_raw < 0 ? -*this : *this;
}

Decimal Decimal::operator-() const
{
    if (m_raw == kMin)
        throwOverflow();
    return Decimal(-m_raw);
}

Decimal& Decimal::operator+=(Decimal other)
{
    qint64 result = 0;
    // The builtin reports wrap-around, so m_raw changes only when the sum fits.
    if (__builtin_add_overflow(m_raw, other.m_raw, &result))
        throwOverflow();
    m_raw = result;
    return *this;
}

Decimal& Decimal::operator-=(Decimal other)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &result))
        throwOverflow();
    m_raw = result;
    return *this;
}

} // namespace qv

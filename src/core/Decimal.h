#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace qv {

// Exact 128-bit integer for intermediate products (a product of two raw values fits with room to spare).
__extension__ typedef __int128 Int128;

// A fixed-point amount with exactly four decimals, held as a count of ten-thousandths. This is the shape
// in which NUMERIC(18,4) columns arrive from the database (int64, scale -4), so quantities, prices and
// money pass through the program without binary floating-point error.
//
// Every operation checks the int64 range and throws qv::Error (kind Overflow) instead of wrapping.
// Multiplication and division compute the full result exactly and round once, at the fourth decimal.
class Decimal
{
public:
    enum class Rounding { HalfEven, HalfAwayFromZero, TowardZero };

    static constexpr int Scale = 4;
    static constexpr qint64 One = 10000; // raw value of 1

    constexpr Decimal() = default;

    static constexpr Decimal fromRaw(qint64 raw) { return Decimal(raw); }
    constexpr qint64 raw() const { return m_raw; }

    // The whole number `value`; throws Overflow outside ±922337203685477.
    static Decimal fromInt(qint64 value);

    // Reads plain decimal text: blanks around, an optional sign, digits with an optional point
    // ("12", "12.5", ".5", "12.", "-0.0001", "+3"). Commas may group the integer digits in threes
    // ("1,234.5", "12,345,678"); a comma elsewhere is an error. Decimals beyond the fourth are rounded
    // half away from zero ("0.00005" reads as 0.0001, "-0.00005" as -0.0001). Bad text throws kind Parse,
    // a number outside the range throws kind Overflow.
    static Decimal parse(const QString& text);
    // As parse(), but any failure gives no value.
    static std::optional<Decimal> tryParse(const QString& text);

    // The exact decimal of the double's shortest round-trip text (0.1 is 0.1, not 0.1000000000000000055),
    // rounded to four decimals. NaN throws kind Parse, infinities and too-large values kind Overflow.
    static Decimal fromDouble(double value, Rounding rounding = Rounding::HalfAwayFromZero);
    // The nearest double (exact for every raw value below 2^53 in magnitude).
    double toDouble() const;
    // A floating amount read from a decimal column, brought to the fixed-point amount: rounded half away
    // from zero to four decimals and handed back as a double.
    static double roundedAmount(double value);

    // Canonical text: always four decimals, '-' for negative values ("12.5000", "-0.5000", "0.0000").
    QString toString() const;
    // Text by a display pattern; see NumberFormat.
    QString format(const QString& pattern) const;

    Decimal mul(Decimal other, Rounding rounding) const;
    // Throws kind General on division by zero.
    Decimal div(Decimal other, Rounding rounding) const;
    // a * b / c with an exact 128-bit intermediate and a single rounding.
    static Decimal mulDiv(Decimal a, Decimal b, Decimal c, Rounding rounding);
    // Divides an exact sum of products, in units of 1e-8 (the product of two raw values), by `divisor`.
    static Decimal divideExact(Int128 numeratorRaw8, Decimal divisor, Rounding rounding);
    // The exact product of two values in units of 1e-8, for building numerators of divideExact.
    static Int128 productRaw8(Decimal a, Decimal b) { return Int128(a.m_raw) * b.m_raw; }
    // (price0 * qty0 + price1 * qty1) / (qty0 + qty1), exact until the one rounding: the moving
    // average cost after a receipt. Throws kind General when the quantities add up to zero.
    static Decimal weightedAverage(Decimal price0, Decimal qty0, Decimal price1, Decimal qty1,
                                   Rounding rounding = Rounding::HalfAwayFromZero);

    // Rounds to `decimals` places (0..4; more than four leaves the value as it is). Negative counts
    // throw kind General.
    Decimal roundTo(int decimals, Rounding rounding) const;
    // Rounds half away from zero to the decimals that the display pattern shows.
    Decimal roundToFormat(const QString& pattern) const;

    bool isZero() const { return m_raw == 0; }
    int sign() const { return (m_raw > 0) - (m_raw < 0); }
    Decimal abs() const;

    Decimal operator-() const;
    Decimal& operator+=(Decimal other);
    Decimal& operator-=(Decimal other);
    friend Decimal operator+(Decimal a, Decimal b) { return a += b; }
    friend Decimal operator-(Decimal a, Decimal b) { return a -= b; }
    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    friend constexpr std::strong_ordering operator<=>(Decimal a, Decimal b) = default;

private:
    constexpr explicit Decimal(qint64 raw) : m_raw(raw) {}

    qint64 m_raw = 0;
};

} // namespace qv

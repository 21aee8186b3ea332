/*
 * Qt Test cases for qv::Decimal and NumberFormat. Decimal holds a value as a signed 64-bit raw
 * count of 0.0001 units, so raw 125000 is 12.5. The cases cover parsing, text output, pattern
 * formatting, rounding under three modes, conversion from and to double, products and quotients
 * whose intermediates exceed 64 bits, the weighted average, comparisons, and the qv::Error kind
 * thrown on bad input, overflow and zero divisors. Most slots are data driven: the matching _data
 * slot defines the rows.
 */
#include "core/Decimal.h"
#include "core/Error.h"
#include "core/NumberFormat.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

using qv::Decimal;
using qv::NumberFormat;
using Kind = qv::Error::Kind;
using R = Decimal::Rounding;

namespace {

// The raw bounds of Decimal: 922337203685477.5807 and -922337203685477.5808.
constexpr qint64 kMaxRaw = std::numeric_limits<qint64>::max();
constexpr qint64 kMinRaw = std::numeric_limits<qint64>::min();
const Decimal kMax = Decimal::fromRaw(kMaxRaw);
const Decimal kMin = Decimal::fromRaw(kMinRaw);

// Shorthand for Decimal::parse; it throws on text it cannot read.
Decimal d(const QString& text)
{
    return Decimal::parse(text);
}

// The kind of qv::Error that `f` throws, or -1 when it returns normally.
template <typename F> int thrownKind(F&& f)
{
    try {
        f();
    } catch (const qv::Error& e) {
        return int(e.kind());
    }
    return -1;
}

// Columns with the expected raw result under each rounding mode.
void addModeColumns()
{
    // The order of these columns must match the order in which rows list their values: half even,
    // then half away from zero, then toward zero.
    QTest::addColumn<qint64>("halfEven");
    QTest::addColumn<qint64>("halfAway");
    QTest::addColumn<qint64>("towardZero");
}

// Runs `op` under each mode and compares with the mode columns.
template <typename Op> void checkModes(Op op)
{
    // QFETCH reads the current row, so this helper works only in a slot whose _data slot called
    // addModeColumns().
    QFETCH(qint64, halfEven);
    QFETCH(qint64, halfAway);
    QFETCH(qint64, towardZero);
    QCOMPARE(op(R::HalfEven).raw(), halfEven);
    QCOMPARE(op(R::HalfAwayFromZero).raw(), halfAway);
    QCOMPARE(op(R::TowardZero).raw(), towardZero);
}

} // namespace

class TestDecimal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("raw");
        // The raw value is the number times 10000.
        QTest::newRow("integer") << "12" << qint64(120000);
        QTest::newRow("one decimal") << "12.5" << qint64(125000);
        QTest::newRow("leading point") << ".5" << qint64(5000);
        QTest::newRow("trailing point") << "12." << qint64(120000);
        QTest::newRow("smallest negative") << "-0.0001" << qint64(-1);
        QTest::newRow("plus sign") << "+3" << qint64(30000);
        // Leading and trailing blanks are ignored, but a blank inside the number is rejected (see
        // parseRejects).
        QTest::newRow("blanks around") << " \t 7.25  " << qint64(72500);
        // Commas group the integer part in threes.
        QTest::newRow("thousands") << "1,234.5" << qint64(12345000);
        QTest::newRow("two groups") << "-12,345,678" << qint64(-123456780000);
        QTest::newRow("minus zero") << "-0" << qint64(0);
        QTest::newRow("leading zeros") << "007.50" << qint64(75000);
        // A fifth decimal or more rounds half away from zero to four places: 11.99995 becomes
        // 12.0000, and -0.00005 becomes raw -1.
        QTest::newRow("tie rounds up") << "11.99995" << qint64(120000);
        QTest::newRow("tie at smallest") << "0.00005" << qint64(1);
        QTest::newRow("negative tie") << "-0.00005" << qint64(-1);
        QTest::newRow("below tie") << "0.0000499999" << qint64(0);
        // Every digit beyond the fourth counts, so 0.000050000001 lies above the tie and rounds up
        // to raw 20001.
        QTest::newRow("above tie far digit") << "2.000050000001" << qint64(20001);
        QTest::newRow("fifth digit 6") << "1.23456" << qint64(12346);
        QTest::newRow("negative below tie") << "-2.000049" << qint64(-20000);
        QTest::newRow("max") << "922337203685477.5807" << kMaxRaw;
        QTest::newRow("max grouped") << "922,337,203,685,477.5807" << kMaxRaw;
        QTest::newRow("min") << "-922337203685477.5808" << kMinRaw;
        // -922337203685477.58075 rounds to exactly kMinRaw and is accepted. The same step on the
        // positive side goes past kMaxRaw and overflows ("max rounded up").
        QTest::newRow("min by rounding") << "-922337203685477.58075" << kMinRaw;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, raw);
        QCOMPARE(Decimal::parse(text).raw(), raw);
        // tryParse must give the same raw value as parse, without throwing.
        const std::optional<Decimal> tried = Decimal::tryParse(text);
        QVERIFY(tried.has_value());
        QCOMPARE(tried->raw(), raw);
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // Malformed text gives Kind::Parse. Text that is well-formed but out of range gives
        // Kind::Overflow, however long it is.
        const int parse = int(Kind::Parse);
        const int overflow = int(Kind::Overflow);
        QTest::newRow("empty") << "" << parse;
        QTest::newRow("blanks") << "   " << parse;
        QTest::newRow("word") << "abc" << parse;
        QTest::newRow("two points") << "1.2.3" << parse;
        QTest::newRow("exponent") << "1e5" << parse;
        QTest::newRow("two signs") << "--1" << parse;
        QTest::newRow("sign only") << "+" << parse;
        QTest::newRow("point only") << "." << parse;
        QTest::newRow("blank after sign") << "- 1" << parse;
        QTest::newRow("inner blank") << "12 34" << parse;
        // After the first comma every group has exactly three digits, and the first group has one
        // to three. Commas are allowed only before the decimal point.
        QTest::newRow("short group") << "1,23" << parse;
        QTest::newRow("long leading group") << "1234,567" << parse;
        QTest::newRow("leading comma") << ",123" << parse;
        QTest::newRow("double comma") << "1,,234" << parse;
        QTest::newRow("comma in decimals") << "1.5,0" << parse;
        QTest::newRow("trailing garbage") << "12abc" << parse;
        // Only ASCII digits are accepted.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << parse;
        QTest::newRow("full-width digits") << QString::fromUtf8("\uFF11\uFF12") << parse;
        QTest::newRow("above max") << "922337203685477.5808" << overflow;
        QTest::newRow("below min") << "-922337203685477.5809" << overflow;
        QTest::newRow("max rounded up") << "922337203685477.58075" << overflow;
        // Sixteen integer digits are too many; the largest integer part has fifteen.
        QTest::newRow("one more digit") << "9223372036854775" << overflow;
        QTest::newRow("very long") << "123456789012345678901234567890123456789012345" << overflow;
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(thrownKind([&] { Decimal::parse(text); }), kind);
        // Wherever parse throws, tryParse returns empty, whatever the kind.
        QVERIFY(!Decimal::tryParse(text).has_value());
    }

    void toString_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("text");
        // toString always writes four decimals, zero included.
        QTest::newRow("zero") << qint64(0) << "0.0000";
        QTest::newRow("positive") << qint64(125000) << "12.5000";
        QTest::newRow("negative below one") << qint64(-5000) << "-0.5000";
        QTest::newRow("smallest") << qint64(-1) << "-0.0001";
        QTest::newRow("max") << kMaxRaw << "922337203685477.5807";
        QTest::newRow("min") << kMinRaw << "-922337203685477.5808";
    }
    void toString()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, text);
        QCOMPARE(Decimal::fromRaw(raw).toString(), text);
        // Parsing the text again must give back the same raw value.
        QCOMPARE(Decimal::parse(text).raw(), raw);
    }

    void format_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // In these patterns "0" is a required digit, "#" an optional digit, "." the decimal point
        // and "," grouping. Values round half away from zero to the pattern's places, and "0."
        // means no decimals.
        QTest::newRow("0") << "1234.5678"
                           << "0"
                           << "1235";
        QTest::newRow("0.") << "1234.5678"
                            << "0."
                            << "1235";
        QTest::newRow("0.0") << "1234.5678"
                             << "0.0"
                             << "1234.6";
        QTest::newRow("0.00") << "1234.5678"
                              << "0.00"
                              << "1234.57";
        QTest::newRow("0.000") << "1234.5678"
                               << "0.000"
                               << "1234.568";
        QTest::newRow("0.0000") << "1234.5678"
                                << "0.0000"
                                << "1234.5678";
        QTest::newRow("0. tie") << "0.5"
                                << "0."
                                << "1";
        // Half away from zero: -2.5 becomes -3.
        QTest::newRow("0 negative tie") << "-2.5"
                                        << "0"
                                        << "-3";
        // Rounding 11.9999 to three places carries into the integer part, giving 12.000.
        QTest::newRow("0.000 carry") << "11.9999"
                                     << "0.000"
                                     << "12.000";
        QTest::newRow("0.00 tie") << "12.345"
                                  << "0.00"
                                  << "12.35";
        QTest::newRow("0.00 negative tie") << "-12.345"
                                           << "0.00"
                                           << "-12.35";
        QTest::newRow("0.00 zero") << "0"
                                   << "0.00"
                                   << "0.00";
        // When a negative value rounds to zero, no minus sign is printed.
        QTest::newRow("no negative zero") << "-0.004"
                                          << "0.00"
                                          << "0.00";
        QTest::newRow("negative rounds away") << "-0.005"
                                              << "0.00"
                                              << "-0.01";
        QTest::newRow("grouped") << "1234567.5"
                                 << "#,##0.00"
                                 << "1,234,567.50";
        QTest::newRow("grouped negative") << "-1234567.5"
                                          << "#,##0.00"
                                          << "-1,234,567.50";
        QTest::newRow("grouped small") << "999"
                                       << "#,##0"
                                       << "999";
        QTest::newRow("grouped thousand") << "1000"
                                          << "#,##0"
                                          << "1,000";
        QTest::newRow("grouped below one") << "0.5"
                                           << "#,##0.00"
                                           << "0.50";
        // Optional places drop trailing zeros, and when none remain the decimal point goes too.
        QTest::newRow("optional none") << "12"
                                       << "0.##"
                                       << "12";
        QTest::newRow("optional one") << "12.5"
                                      << "0.##"
                                      << "12.5";
        QTest::newRow("optional tie") << "12.345"
                                      << "0.##"
                                      << "12.35";
        QTest::newRow("optional carry") << "0.999"
                                        << "0.##"
                                        << "1";
        // An integer part made only of "#" prints no leading zero: 0.5 gives ".5", and 0 prints no
        // characters.
        QTest::newRow("no integer zero") << "0.5"
                                         << "#.##"
                                         << ".5";
        QTest::newRow("zero without zeros") << "0"
                                            << "#.##"
                                            << "";
        QTest::newRow("# rounds up") << "0.5"
                                     << "#"
                                     << "1";
        QTest::newRow("# rounds to nothing") << "0.4"
                                             << "#"
                                             << "";
        QTest::newRow("mixed decimals") << "1.5"
                                        << "0.0#"
                                        << "1.5";
        QTest::newRow("mixed decimals full") << "1.25"
                                             << "0.0#"
                                             << "1.25";
        // Three required integer digits pad with zeros, and 7.25 rounds half away to 7.3.
        QTest::newRow("min integer digits") << "7.25"
                                            << "000.0"
                                            << "007.3";
        // Places beyond the fourth are padded with zeros when the pattern requires them and
        // omitted when they are optional.
        QTest::newRow("more than four") << "1.5"
                                        << "0.000000"
                                        << "1.500000";
        QTest::newRow("optional beyond four") << "1.5"
                                              << "0.0#####"
                                              << "1.5";
        // Literal text around the digits is kept, and the minus sign goes before a prefix.
        QTest::newRow("prefix") << "1234.5" << QString::fromUtf8("¥#,##0.00")
                                << QString::fromUtf8("¥1,234.50");
        QTest::newRow("sign before prefix")
            << "-1234.5" << QString::fromUtf8("¥#,##0.00") << QString::fromUtf8("-¥1,234.50");
        QTest::newRow("suffix") << "7.5" << QString::fromUtf8("0.00元") << QString::fromUtf8("7.50元");
        // Single and double quotes mark literal text, so the quoted '#' prints as a hash and not
        // as a digit.
        QTest::newRow("quoted") << "7"
                                << "'#'0\" pcs\""
                                << "#7 pcs";
        // The empty pattern gives the general form, which drops trailing zeros.
        QTest::newRow("general") << "1234.5"
                                 << ""
                                 << "1234.5";
        QTest::newRow("general integer") << "3"
                                         << ""
                                         << "3";
        QTest::newRow("general smallest") << "-0.0001"
                                          << ""
                                          << "-0.0001";
        QTest::newRow("max") << "922337203685477.5807"
                             << "#,##0.0000"
                             << "922,337,203,685,477.5807";
        // Formatting the maximum to no decimals succeeds as text, even though roundTo(0) on the
        // same value overflows (see overflow).
        QTest::newRow("max rounded") << "922337203685477.5807"
                                     << "0"
                                     << "922337203685478";
        QTest::newRow("min rounded") << "-922337203685477.5808"
                                     << "0.00"
                                     << "-922337203685477.58";
    }
    void format()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(d(value).format(pattern), text);
        // Decimal::format and NumberFormat::format must agree on every row.
        QCOMPARE(NumberFormat::format(d(value), pattern), text);
    }

    void formatRejects_data()
    {
        QTest::addColumn<QString>("pattern");
        // Each of these patterns makes both format and decimals throw Kind::Parse.
        QTest::newRow("sections") << "0.00;(0.00)";
        QTest::newRow("exponent") << "0.00E+00";
        QTest::newRow("no digits") << "abc";
        QTest::newRow("open quote") << "'0.00";
        QTest::newRow("text between digits") << "0 0";
    }
    void formatRejects()
    {
        QFETCH(QString, pattern);
        QCOMPARE(thrownKind([&] { d("1").format(pattern); }), int(Kind::Parse));
        QCOMPARE(thrownKind([&] { NumberFormat::decimals(pattern); }), int(Kind::Parse));
    }

    void decimals_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("rounded");
        // decimals() counts the pattern's places, and roundToFormat rounds half away from zero to
        // that count: 2.5 gives 3 and 1.25 gives 1.3.
        QTest::newRow("0") << "0" << 0 << "2.5" << qint64(30000);
        QTest::newRow("0.") << "0." << 0 << "-2.5" << qint64(-30000);
        QTest::newRow("0.0") << "0.0" << 1 << "1.25" << qint64(13000);
        QTest::newRow("0.00") << "0.00" << 2 << "1234.5678" << qint64(12345700);
        QTest::newRow("0.000") << "0.000" << 3 << "-0.0005" << qint64(-10);
        QTest::newRow("0.0000") << "0.0000" << 4 << "1.2345" << qint64(12345);
        QTest::newRow("grouped") << "#,##0.00" << 2 << "12.345" << qint64(123500);
        // Optional places count as well: "0.##" gives 2, so 0.004 rounds to 0.
        QTest::newRow("optional") << "0.##" << 2 << "0.004" << qint64(0);
        QTest::newRow("suffix") << QString::fromUtf8("0.00元") << 2 << "0.005" << qint64(100);
        // Six places leave a four-place value unchanged.
        QTest::newRow("more than four") << "0.000000" << 6 << "1.2345" << qint64(12345);
        // The empty pattern counts as four places.
        QTest::newRow("general") << "" << 4 << "-1.2345" << qint64(-12345);
    }
    void decimals()
    {
        QFETCH(QString, pattern);
        QFETCH(int, decimals);
        QFETCH(QString, value);
        QFETCH(qint64, rounded);
        QCOMPARE(NumberFormat::decimals(pattern), decimals);
        QCOMPARE(d(value).roundToFormat(pattern).raw(), rounded);
    }

    void patternForDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("pattern");
        // Counts clamp to 0–4, and 0 gives "0." rather than "0". The check below confirms that
        // decimals() reads the clamped count back.
        QTest::newRow("negative clamps") << -1 << "0.";
        QTest::newRow("0") << 0 << "0.";
        QTest::newRow("1") << 1 << "0.0";
        QTest::newRow("2") << 2 << "0.00";
        QTest::newRow("3") << 3 << "0.000";
        QTest::newRow("4") << 4 << "0.0000";
        QTest::newRow("5 clamps") << 5 << "0.0000";
    }
    void patternForDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(QString, pattern);
        QCOMPARE(NumberFormat::patternForDecimals(decimals), pattern);
        QCOMPARE(NumberFormat::decimals(pattern), std::clamp(decimals, 0, 4));
    }

    void roundTo_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        addModeColumns();
        // Each row holds a value, the places, then the raw results for half even, half away and
        // toward zero. Example: 2.5 to 0 places gives 2, 3 and 2.
        QTest::newRow("2.5 to 0") << "2.5" << 0 << qint64(20000) << qint64(30000) << qint64(20000);
        QTest::newRow("3.5 to 0") << "3.5" << 0 << qint64(40000) << qint64(40000) << qint64(30000);
        QTest::newRow("-2.5 to 0") << "-2.5" << 0 << qint64(-20000) << qint64(-30000) << qint64(-20000);
        QTest::newRow("-3.5 to 0") << "-3.5" << 0 << qint64(-40000) << qint64(-40000) << qint64(-30000);
        // Ties at two places: 1.235 gives 1.24 under half even, and 1.245 also gives 1.24 there,
        // because the digit kept is even.
        QTest::newRow("1.235 to 2") << "1.235" << 2 << qint64(12400) << qint64(12400) << qint64(12300);
        QTest::newRow("1.245 to 2") << "1.245" << 2 << qint64(12400) << qint64(12500) << qint64(12400);
        QTest::newRow("1.2451 to 2") << "1.2451" << 2 << qint64(12500) << qint64(12500) << qint64(12400);
        // -1.2449 lies below the tie, so every mode gives -1.24.
        QTest::newRow("-1.2449 to 2") << "-1.2449" << 2 << qint64(-12400) << qint64(-12400) << qint64(-12400);
        QTest::newRow("0.0005 to 3") << "0.0005" << 3 << qint64(0) << qint64(10) << qint64(0);
        // -0.0015 to three places gives -0.002 when rounding away or to even, and -0.001 toward
        // zero.
        QTest::newRow("-0.0015 to 3") << "-0.0015" << 3 << qint64(-20) << qint64(-20) << qint64(-10);
        // Rounding up 9.9999 to one place carries to 10.0, while toward zero gives 9.9.
        QTest::newRow("9.9999 to 1") << "9.9999" << 1 << qint64(100000) << qint64(100000) << qint64(99000);
        QTest::newRow("to 4 unchanged") << "1.2345" << 4 << qint64(12345) << qint64(12345) << qint64(12345);
        // Four or more places leave the value untouched in every mode.
        QTest::newRow("to 6 unchanged")
            << "-1.2345" << 6 << qint64(-12345) << qint64(-12345) << qint64(-12345);
        // Near the minimum: -…477.5798 rounds to -…477.580 under half even and half away, which
        // still fits, and to -…477.579 toward zero.
        QTest::newRow("near min to 3") << "-922337203685477.5798" << 3 << qint64(-9223372036854775800)
                                       << qint64(-9223372036854775800) << qint64(-9223372036854775790);
    }
    void roundTo()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        checkModes([&](R mode) { return d(value).roundTo(decimals, mode); });
    }

    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        addModeColumns();
        // The expected values treat each double as the short decimal it is written as, so 11.99995
        // is an exact tie at the fifth place and toward zero gives 119999.
        QTest::newRow("11.99995") << 11.99995 << qint64(120000) << qint64(120000) << qint64(119999);
        QTest::newRow("0.00005") << 0.00005 << qint64(0) << qint64(1) << qint64(0);
        QTest::newRow("-0.00005") << -0.00005 << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("0.00015") << 0.00015 << qint64(2) << qint64(2) << qint64(1);
        QTest::newRow("0.00025") << 0.00025 << qint64(2) << qint64(3) << qint64(2);
        QTest::newRow("-0.00025") << -0.00025 << qint64(-2) << qint64(-3) << qint64(-2);
        QTest::newRow("1.00005") << 1.00005 << qint64(10000) << qint64(10001) << qint64(10000);
        QTest::newRow("-2.00005") << -2.00005 << qint64(-20000) << qint64(-20001) << qint64(-20000);
        // Binary error below the fourth decimal has no effect: 0.1 + 0.2 and 1.005 come out exact
        // in every mode.
        QTest::newRow("0.1") << 0.1 << qint64(1000) << qint64(1000) << qint64(1000);
        QTest::newRow("1.005") << 1.005 << qint64(10050) << qint64(10050) << qint64(10050);
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << qint64(3000) << qint64(3000) << qint64(3000);
        QTest::newRow("pi") << 3.14159265358979 << qint64(31416) << qint64(31416) << qint64(31415);
        QTest::newRow("large") << 123456789.12345 << qint64(1234567891234) << qint64(1234567891235)
                               << qint64(1234567891234);
        // 9e14 is just under the maximum of about 9.22e14; 1e15 overflows (see fromDoubleRejects).
        QTest::newRow("9e14") << 9e14 << qint64(9000000000000000000) << qint64(9000000000000000000)
                              << qint64(9000000000000000000);
        QTest::newRow("tiny") << 1e-300 << qint64(0) << qint64(0) << qint64(0);
        // Negative zero becomes raw 0.
        QTest::newRow("negative zero") << -0.0 << qint64(0) << qint64(0) << qint64(0);
    }
    void fromDouble()
    {
        QFETCH(double, value);
        checkModes([&](R mode) { return Decimal::fromDouble(value, mode); });
        QFETCH(qint64, halfAway);
        // Without a mode, fromDouble rounds half away from zero, and roundedAmount returns that
        // same result as a double.
        QCOMPARE(Decimal::fromDouble(value).raw(), halfAway);
        QCOMPARE(Decimal::roundedAmount(value), Decimal::fromRaw(halfAway).toDouble());
    }

    void fromDoubleRejects_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("kind");
        // NaN counts as unreadable input; infinities and values beyond the range count as
        // overflow.
        QTest::newRow("NaN") << std::nan("") << int(Kind::Parse);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << int(Kind::Overflow);
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << int(Kind::Overflow);
        QTest::newRow("1e15") << 1e15 << int(Kind::Overflow);
        QTest::newRow("-1e300") << -1e300 << int(Kind::Overflow);
    }
    void fromDoubleRejects()
    {
        QFETCH(double, value);
        QFETCH(int, kind);
        QCOMPARE(thrownKind([&] { Decimal::fromDouble(value); }), kind);
    }

    void toDouble_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << qint64(0) << 0.0;
        QTest::newRow("12.5") << qint64(125000) << 12.5;
        QTest::newRow("-0.0001") << qint64(-1) << -0.0001;
        QTest::newRow("0.0003") << qint64(3) << 0.0003;
        QTest::newRow("1234.5678") << qint64(12345678) << 1234.5678;
    }
    void toDouble()
    {
        QFETCH(qint64, raw);
        QFETCH(double, value);
        QCOMPARE(Decimal::fromRaw(raw).toDouble(), value);
        // Converting back with the default mode must give the original raw value.
        QCOMPARE(Decimal::fromDouble(value).raw(), raw);
    }

    void mul_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        addModeColumns();
        // Each row holds a, b, then the raw product under each mode. mul() checks both operand
        // orders.
        QTest::newRow("whole") << "3"
                               << "10" << qint64(300000) << qint64(300000) << qint64(300000);
        QTest::newRow("exact") << "1.5"
                               << "1.5" << qint64(22500) << qint64(22500) << qint64(22500);
        // 12.3456 × 7.891 = 97.4191296. The remainder is below half, so every mode gives 974191.
        QTest::newRow("below half") << "12.3456"
                                    << "7.891" << qint64(974191) << qint64(974191) << qint64(974191);
        QTest::newRow("negative") << "-12.3456"
                                  << "7.891" << qint64(-974191) << qint64(-974191) << qint64(-974191);
        // 2.9999 × 3.3333 = 9.99956667, which rounds to 99996, or to 99995 toward zero.
        QTest::newRow("above half") << "2.9999"
                                    << "3.3333" << qint64(99996) << qint64(99996) << qint64(99995);
        // 0.0001 × 0.5 = 0.00005, half a raw unit: half even gives 0 and half away gives 1.
        QTest::newRow("tie to even 0") << "0.0001"
                                       << "0.5" << qint64(0) << qint64(1) << qint64(0);
        QTest::newRow("tie to even 2") << "0.0003"
                                       << "0.5" << qint64(2) << qint64(2) << qint64(1);
        QTest::newRow("negative tie") << "-0.0001"
                                      << "0.5" << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("two negatives") << "-0.0003"
                                       << "-0.5" << qint64(2) << qint64(2) << qint64(1);
        // The product of the raws is about 9.2e22, beyond 64 bits, yet the exact result
        // 922244969965108.4523 fits.
        QTest::newRow("wide intermediate") << "922337203685477"
                                           << "0.9999" << qint64(9222449699651084523)
                                           << qint64(9222449699651084523) << qint64(9222449699651084523);
        // The minimum times 1 must stay the minimum without overflowing on the way.
        QTest::newRow("min times one") << "-922337203685477.5808"
                                       << "1" << kMinRaw << kMinRaw << kMinRaw;
    }
    void mul()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        checkModes([&](R mode) { return d(a).mul(d(b), mode); });
        checkModes([&](R mode) { return d(b).mul(d(a), mode); });
    }

    void div_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        addModeColumns();
        QTest::newRow("10/3") << "10"
                              << "3" << qint64(33333) << qint64(33333) << qint64(33333);
        QTest::newRow("34/3") << "34"
                              << "3" << qint64(113333) << qint64(113333) << qint64(113333);
        // 20 / 3 = 6.66666…, which rounds to 6.6667, or to 6.6666 toward zero.
        QTest::newRow("20/3") << "20"
                              << "3" << qint64(66667) << qint64(66667) << qint64(66666);
        QTest::newRow("-20/3") << "-20"
                               << "3" << qint64(-66667) << qint64(-66667) << qint64(-66666);
        QTest::newRow("1/-3") << "1"
                              << "-3" << qint64(-3333) << qint64(-3333) << qint64(-3333);
        QTest::newRow("1/8") << "1"
                             << "8" << qint64(1250) << qint64(1250) << qint64(1250);
        QTest::newRow("tie to even 0") << "0.0001"
                                       << "2" << qint64(0) << qint64(1) << qint64(0);
        QTest::newRow("tie to even 2") << "0.0003"
                                       << "2" << qint64(2) << qint64(2) << qint64(1);
        // -0.0005 / 2 = -0.00025, raw -2.5: half even gives -2, half away -3 and toward zero -2.
        QTest::newRow("negative tie") << "-0.0005"
                                      << "2" << qint64(-2) << qint64(-3) << qint64(-2);
        // 922337203685477 / 7 = 131762457669353.857142…, and the quotient keeps all four decimals
        // of that 15-digit dividend.
        QTest::newRow("wide numerator") << "922337203685477"
                                        << "7" << qint64(1317624576693538571) << qint64(1317624576693538571)
                                        << qint64(1317624576693538571);
        QTest::newRow("max/1") << "922337203685477.5807"
                               << "1" << kMaxRaw << kMaxRaw << kMaxRaw;
        QTest::newRow("min/1") << "-922337203685477.5808"
                               << "1" << kMinRaw << kMinRaw << kMinRaw;
        // Equal operands give exactly 1.
        QTest::newRow("same") << "922337203685477"
                              << "922337203685477" << qint64(10000) << qint64(10000) << qint64(10000);
    }
    void div()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        checkModes([&](R mode) { return d(a).div(d(b), mode); });
    }

    void mulDiv_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        addModeColumns();
        // mulDiv rounds once, after computing a × b ÷ c. Here a × b is about 9.2e17, above the
        // maximum, but dividing by 1000 brings it back into range.
        QTest::newRow("wide exact") << "922337203685477"
                                    << "1000"
                                    << "1000" << qint64(9223372036854770000) << qint64(9223372036854770000)
                                    << qint64(9223372036854770000);
        // 9e14 × 3 / 7 = 385714285714285.714285…, which rounds to raw …143, or …142 toward zero.
        QTest::newRow("wide 3/7") << "900000000000000"
                                  << "3"
                                  << "7" << qint64(3857142857142857143) << qint64(3857142857142857143)
                                  << qint64(3857142857142857142);
        QTest::newRow("wide negative") << "-900000000000000"
                                       << "3"
                                       << "7" << qint64(-3857142857142857143) << qint64(-3857142857142857143)
                                       << qint64(-3857142857142857142);
        QTest::newRow("thirds") << "10"
                                << "3"
                                << "9" << qint64(33333) << qint64(33333) << qint64(33333);
        // 0.0001 × 1 / 2 is half a raw unit.
        QTest::newRow("tie") << "0.0001"
                             << "1"
                             << "2" << qint64(0) << qint64(1) << qint64(0);
    }
    void mulDiv()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        checkModes([&](R mode) { return Decimal::mulDiv(d(a), d(b), d(c), mode); });
        // Going through productRaw8 and divideExact must give the same result as mulDiv in every
        // mode.
        checkModes(
            [&](R mode) { return Decimal::divideExact(Decimal::productRaw8(d(a), d(b)), d(c), mode); });
    }

    // Moving average cost: (price0 * qty0 + price1 * qty1) / (qty0 + qty1).
    void weightedAverage_data()
    {
        QTest::addColumn<QString>("price0");
        QTest::addColumn<QString>("qty0");
        QTest::addColumn<QString>("price1");
        QTest::addColumn<QString>("qty1");
        addModeColumns();
        // (10 × 3 + 12 × 1) / 4 = 10.5.
        QTest::newRow("3 @ 10 + 1 @ 12") << "10"
                                         << "3"
                                         << "12"
                                         << "1" << qint64(105000) << qint64(105000) << qint64(105000);
        QTest::newRow("1 @ 10 + 2 @ 12") << "10"
                                         << "1"
                                         << "12"
                                         << "2" << qint64(113333) << qint64(113333) << qint64(113333);
        // (10 + 22) / 3 = 10.6666…, which gives 106667, or 106666 toward zero.
        QTest::newRow("1 @ 10 + 2 @ 11") << "10"
                                         << "1"
                                         << "11"
                                         << "2" << qint64(106667) << qint64(106667) << qint64(106666);
        // (25.3085 + 13.20975) / 3.75 = 10.271533…, which is 102715 in every mode.
        QTest::newRow("fractional") << "10.1234"
                                    << "2.5"
                                    << "10.5678"
                                    << "1.25" << qint64(102715) << qint64(102715) << qint64(102715);
        // A negative quantity is allowed: (-10 + 36) / 2 = 13.
        QTest::newRow("negative stock") << "10"
                                        << "-1"
                                        << "12"
                                        << "3" << qint64(130000) << qint64(130000) << qint64(130000);
        // The products 2.7e15 and 3.6e15 both exceed the maximum; only their average, 9e14, fits.
        QTest::newRow("wide sum") << "900000000000000"
                                  << "3"
                                  << "900000000000000"
                                  << "4" << qint64(9000000000000000000) << qint64(9000000000000000000)
                                  << qint64(9000000000000000000);
    }
    void weightedAverage()
    {
        QFETCH(QString, price0);
        QFETCH(QString, qty0);
        QFETCH(QString, price1);
        QFETCH(QString, qty1);
        checkModes(
            [&](R mode) { return Decimal::weightedAverage(d(price0), d(qty0), d(price1), d(qty1), mode); });
        checkModes([&](R mode) {
            // Adding the two wide products and dividing by the summed quantities must match
            // weightedAverage in every mode.
            const qv::Int128 sum =
                Decimal::productRaw8(d(price0), d(qty0)) + Decimal::productRaw8(d(price1), d(qty1));
            return Decimal::divideExact(sum, d(qty0) + d(qty1), mode);
        });
    }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<qint64>("difference");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("signOfA");
        // Each row holds a, b, raw a + b, raw a − b, the sign of comparing a with b, and the sign
        // of a.
        QTest::newRow("positive") << "1.5"
                                  << "2.25" << qint64(37500) << qint64(-7500) << -1 << 1;
        QTest::newRow("equal") << "-1"
                               << "-1" << qint64(-20000) << qint64(0) << 0 << -1;
        QTest::newRow("opposite") << "0.0001"
                                  << "-0.0001" << qint64(0) << qint64(2) << 1 << 1;
        QTest::newRow("zero") << "0"
                              << "-0.0001" << qint64(-1) << qint64(1) << 1 << 0;
        // These sums and differences land exactly on the bounds without overflowing.
        QTest::newRow("up to max") << "922337203685477.5806"
                                   << "0.0001" << kMaxRaw << kMaxRaw - 2 << 1 << 1;
        QTest::newRow("down to min") << "-922337203685477.5807"
                                     << "0.0001" << kMinRaw + 2 << kMinRaw << -1 << -1;
    }
    void arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(qint64, sum);
        QFETCH(qint64, difference);
        QFETCH(int, order);
        QFETCH(int, signOfA);
        const Decimal x = d(a);
        const Decimal y = d(b);
        QCOMPARE((x + y).raw(), sum);
        QCOMPARE((y + x).raw(), sum);
        QCOMPARE((x - y).raw(), difference);
        Decimal compound = x;
        compound += y;
        QCOMPARE(compound.raw(), sum);
        compound -= y;
        // Adding y and then subtracting it must give back x.
        QCOMPARE(compound, x);
        QCOMPARE(x == y, order == 0);
        QCOMPARE(x != y, order != 0);
        QCOMPARE(x < y, order < 0);
        QCOMPARE(x > y, order > 0);
        QCOMPARE(x <= y, order <= 0);
        QCOMPARE(x.sign(), signOfA);
        QCOMPARE(x.isZero(), signOfA == 0);
    }

    void unaryAndAbs_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<qint64>("absolute");
        QTest::addColumn<int>("sign");
        QTest::newRow("zero") << qint64(0) << qint64(0) << 0;
        QTest::newRow("positive") << qint64(5) << qint64(5) << 1;
        QTest::newRow("negative") << qint64(-125000) << qint64(125000) << -1;
        QTest::newRow("max") << kMaxRaw << kMaxRaw << 1;
        // The absolute value of min + 1 is exactly the maximum; abs of the minimum itself
        // overflows (see overflow).
        QTest::newRow("min plus one") << kMinRaw + 1 << kMaxRaw << -1;
    }
    void unaryAndAbs()
    {
        QFETCH(qint64, raw);
        QFETCH(qint64, absolute);
        QFETCH(int, sign);
        const Decimal x = Decimal::fromRaw(raw);
        QCOMPARE(x.abs().raw(), absolute);
        QCOMPARE((-x).raw(), -raw);
        QCOMPARE(x.sign(), sign);
        QCOMPARE(x.isZero(), sign == 0);
        QCOMPARE((x + -x).raw(), qint64(0));
    }

    void fromInt_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("zero") << qint64(0) << qint64(0);
        QTest::newRow("twelve") << qint64(12) << qint64(120000);
        QTest::newRow("negative") << qint64(-3) << qint64(-30000);
        // The largest whole number that fits: 922337203685477 gives raw …770000.
        QTest::newRow("largest") << qint64(922337203685477) << qint64(9223372036854770000);
        QTest::newRow("smallest") << qint64(-922337203685477) << qint64(-9223372036854770000);
    }
    void fromInt()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, raw);
        QCOMPARE(Decimal::fromInt(value).raw(), raw);
    }

    // The minimum has no positive counterpart, so it gets its own checks.
    void minEdge()
    {
        QCOMPARE(kMin.toString(), QStringLiteral("-922337203685477.5808"));
        QCOMPARE(kMin.format(QStringLiteral("#,##0.0000")), QStringLiteral("-922,337,203,685,477.5808"));
        QCOMPARE(kMin.sign(), -1);
        // Raising the minimum by one raw unit gives exactly the negated maximum.
        QCOMPARE(kMin + Decimal::fromRaw(1), -kMax);
        QCOMPARE((kMin + kMax).raw(), qint64(-1));
        QCOMPARE(kMin.roundTo(3, R::TowardZero).raw(), qint64(-9223372036854775800));
        // The minimum ÷ -2 is exactly 2^62, raw 4611686018427387904, with nothing to round.
        QCOMPARE(kMin.div(Decimal::fromInt(-2), R::HalfEven).raw(), qint64(4611686018427387904));
        QCOMPARE(kMin.mul(Decimal::parse("0.5"), R::HalfEven).raw(), qint64(-4611686018427387904));
        QVERIFY(kMin < kMax);
        QVERIFY(kMin < Decimal());
    }

    void overflow_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        const QString max = QStringLiteral("922337203685477.5807");
        const QString min = QStringLiteral("-922337203685477.5808");
        // Each row names an operation and two operands, and the operation must throw
        // Kind::Overflow.
        QTest::newRow("max + smallest") << "+" << max << "0.0001";
        QTest::newRow("min + -smallest") << "+" << min << "-0.0001";
        QTest::newRow("max + max") << "+" << max << max;
        QTest::newRow("min - smallest") << "-" << min << "0.0001";
        QTest::newRow("max - min") << "-" << max << min;
        QTest::newRow("1e9 * 1e6") << "*"
                                   << "1000000000"
                                   << "1000000";
        // Both the minimum × -1 and the minimum ÷ -1 would be its negation, which lies beyond the
        // maximum.
        QTest::newRow("min * -1") << "*" << min << "-1";
        QTest::newRow("max * max") << "*" << max << max;
        QTest::newRow("max / 0.5") << "/" << max << "0.5";
        QTest::newRow("min / -1") << "/" << min << "-1";
        // 1e12 ÷ 0.0001 = 1e16, which exceeds the range.
        QTest::newRow("1 / tiny") << "/"
                                  << "1000000000000"
                                  << "0.0001";
        QTest::newRow("-min") << "neg" << min << "0";
        QTest::newRow("abs min") << "abs" << min << "0";
        // Half away rounds the maximum to 922337203685478, out of range. Half even rounds the
        // minimum to three places at raw …810, below the minimum.
        QTest::newRow("max rounded to 0") << "round0" << max << "0";
        QTest::newRow("min rounded to 3") << "round3" << min << "0";
        QTest::newRow("max * 2 / 1") << "muldiv" << max << "2";
        // These rows make weightedAverage overflow: the quantity sum in avgQty, and the result in
        // avgResult, where (max × 2 + 0) / (2 − 1) = 2 × max.
        QTest::newRow("average of quantities") << "avgQty" << max << max;
        QTest::newRow("average result") << "avgResult" << max << "2";
        QTest::newRow("average products") << "avgProducts" << min << min;
    }
    void overflow()
    {
        QFETCH(QString, operation);
        QFETCH(QString, a);
        QFETCH(QString, b);
        const Decimal x = d(a);
        const Decimal y = d(b);
        const Decimal one = Decimal::fromInt(1);
        QCOMPARE(thrownKind([&] {
                     if (operation == "+")
                         (void)(x + y);
                     else if (operation == "-")
                         (void)(x - y);
                     else if (operation == "*")
                         x.mul(y, R::HalfAwayFromZero);
                     else if (operation == "/")
                         x.div(y, R::HalfAwayFromZero);
                     else if (operation == "neg")
                         (void)-x;
                     else if (operation == "abs")
                         x.abs();
                     else if (operation == "round0")
                         x.roundTo(0, R::HalfAwayFromZero);
                     else if (operation == "round3")
                         x.roundTo(3, R::HalfEven);
                     else if (operation == "muldiv")
                         Decimal::mulDiv(x, y, one, R::HalfEven);
                     else if (operation == "avgQty")
                         Decimal::weightedAverage(one, x, one, y);
                     else if (operation == "avgResult")
                         Decimal::weightedAverage(x, y, Decimal(), -one);
                     else if (operation == "avgProducts")
                         Decimal::weightedAverage(x, y, x, y);
                 }),
                 int(Kind::Overflow));
        // A failed compound operation leaves its target untouched.
        if (operation == "+" || operation == "-") {
            Decimal target = x;
            QCOMPARE(thrownKind([&] {
                         if (operation == "+")
                             target += y;
                         else
                             target -= y;
                     }),
                     int(Kind::Overflow));
            QCOMPARE(target, x);
        }
    }

    void fromIntOverflow_data()
    {
        QTest::addColumn<qint64>("value");
        // One beyond the largest and smallest whole numbers that fromInt accepts.
        QTest::newRow("above") << qint64(922337203685478);
        QTest::newRow("below") << qint64(-922337203685478);
        QTest::newRow("int64 max") << kMaxRaw;
        QTest::newRow("int64 min") << kMinRaw;
    }
    void fromIntOverflow()
    {
        QFETCH(qint64, value);
        QCOMPARE(thrownKind([&] { Decimal::fromInt(value); }), int(Kind::Overflow));
    }

    // A zero divisor throws Kind::General, not Overflow. For weightedAverage the divisor is the
    // summed quantities, here 1 + (-1). A negative place count passed to roundTo gives the same
    // kind.
    void divisionByZero()
    {
        const Decimal zero;
        const Decimal one = Decimal::fromInt(1);
        const int general = int(Kind::General);
        QCOMPARE(thrownKind([&] { one.div(zero, R::HalfEven); }), general);
        QCOMPARE(thrownKind([&] { Decimal::mulDiv(one, one, zero, R::HalfEven); }), general);
        QCOMPARE(thrownKind([&] { Decimal::divideExact(1, zero, R::HalfEven); }), general);
        QCOMPARE(thrownKind([&] { Decimal::weightedAverage(one, one, one, -one); }), general);
        QCOMPARE(thrownKind([&] { one.roundTo(-1, R::HalfEven); }), general);
    }
};

// The test needs no GUI. The moc output is included because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"

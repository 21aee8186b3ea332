/*
 * Turns a display pattern of '0', '#', '.' and ',' into a Layout and renders a Decimal by it.
 * parseLayout scans the pattern once, taking literal text before and after the number characters
 * as prefix and suffix and counting required and optional places. decimals and format both reparse
 * the pattern on each call, so a bad pattern throws Parse from either. format rounds half away
 * from zero to the shown places, then pads, groups and trims the digits.
 */
#include "core/NumberFormat.h"

#include "core/Error.h"

#include <algorithm>

namespace qv {

namespace {

struct Layout
{
    QString prefix;
    QString suffix;
    int minInt = 0;  // '0' places before the point
    int minFrac = 0; // places after the point up to the last '0'
    int maxFrac = 0; // all places after the point
    bool grouping = false;
};

[[noreturn]] void throwPattern(const QString& pattern, const QString& why)
{
    throw Error(QStringLiteral(u"无效的显示格式“%1”：%2").arg(pattern, why), Error::Kind::Parse);
}

bool isNumberChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

Layout parseLayout(const QString& pattern)
{
    Layout layout;
    // An empty pattern shows at least one integer digit and up to four decimals without trailing
    // zeros: 2.5 prints as "2.5".
    if (pattern.isEmpty()) {
        layout.minInt = 1;
        layout.maxFrac = Decimal::Scale;
        return layout;
    }

    QString literal; // literal text since the last number character
    bool inNumber = false;
    bool afterPoint = false;
    int places = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            // Quoted text runs to the next matching quote and is taken verbatim, so number
            // characters inside quotes stay literal.
            const qsizetype close = pattern.indexOf(c, i + 1);
            if (close < 0)
                throwPattern(pattern, QStringLiteral(u"引号不成对"));
            literal += pattern.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u';') {
            throwPattern(pattern, QStringLiteral(u"不支持分节格式"));
        } else if ((c == u'E' || c == u'e') && i + 1 < pattern.size() &&
                   (pattern[i + 1] == u'+' || pattern[i + 1] == u'-')) {
            throwPattern(pattern, QStringLiteral(u"不支持科学计数法"));
        } else if (isNumberChar(c)) {
            // Text before the first number character is the prefix; text between number characters
            // is rejected, and what follows the last one becomes the suffix.
            if (!inNumber) {
                layout.prefix = literal;
                inNumber = true;
            } else if (!literal.isEmpty()) {
                throwPattern(pattern, QStringLiteral(u"数字位之间不能有文字"));
            }
            literal.clear();
            if (c == u'0' || c == u'#') {
                ++places;
                if (!afterPoint) {
                    layout.minInt += c == u'0';
                } else {
                    ++layout.maxFrac;
                    // minFrac follows the last '0' after the point: "0.0#0#" gives minFrac 3 and
                    // maxFrac 4.
                    if (c == u'0')
                        layout.minFrac = layout.maxFrac;
                }
            } else if (c == u'.') {
                afterPoint = true; // a second point is ignored
            } else {
                layout.grouping = true;
            }
        } else {
            literal += c;
        }
    }
    if (places == 0)
        throwPattern(pattern, QStringLiteral(u"没有数字位"));
    layout.suffix = literal;
    return layout;
}

} // namespace

int NumberFormat::decimals(const QString& pattern)
{
    return parseLayout(pattern).maxFrac;
}

QString NumberFormat::patternForDecimals(int decimals)
{
    return QStringLiteral("0.") + QString(std::clamp(decimals, 0, int(Decimal::Scale)), u'0');
}

QString NumberFormat::format(Decimal value, const QString& pattern)
{
    const Layout layout = parseLayout(pattern);
    const int kept = std::min(layout.maxFrac, int(Decimal::Scale));
    quint64 step = 1;
    for (int k = kept; k < Decimal::Scale; ++k)
        step *= 10;
    // Rounded half away from zero on the magnitude, which cannot overflow an unsigned 64-bit number.
    quint64 mag = value.raw() < 0 ? quint64(0) - quint64(value.raw()) : quint64(value.raw());
    // Rounds the magnitude to a multiple of step: raw 12345 with two places kept gives (12345 +
    // 50) / 100 × 100 = 12400, that is 1.24.
    mag = (mag + step / 2) / step * step;

    const quint64 whole = mag / quint64(Decimal::One);
    // A zero integer part starts empty, so "#.00" shows 0.5 as ".50" while "0.00" pads it to
    // "0.50".
    QString integer = whole == 0 ? QString() : QString::number(whole);
    if (integer.size() < layout.minInt)
        integer.prepend(QString(layout.minInt - integer.size(), u'0'));
    if (layout.grouping) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    }

    QString fraction = QStringLiteral("%1")
                           .arg(mag % quint64(Decimal::One), Decimal::Scale, 10, QLatin1Char('0'))
                           .left(kept);
    if (layout.maxFrac > kept)
        fraction += QString(layout.maxFrac - kept, u'0');
    while (fraction.size() > layout.minFrac && fraction.endsWith(u'0'))
        fraction.chop(1);

    QString text;
    // The sign is tested after rounding, so -0.004 shown with two places prints "0.00" without
    // '-'.
    if (value.raw() < 0 && mag != 0)
        text += u'-';
    text += layout.prefix + integer;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text + layout.suffix;
}

} // namespace qv

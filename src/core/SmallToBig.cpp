/*
 * Spells an amount in Chinese capital digits, one digit and one unit per place. It formats the
 * absolute value with two decimals and walks that text from the right.
 */
#include "core/SmallToBig.h"

#include "core/Error.h"
#include "core/NumberFormat.h"

#include <array>

namespace qv {

QString smallToBig(Decimal amount)
{
    static const std::array<QString, 10> capitals = {
        QStringLiteral(u"零"), QStringLiteral(u"壹"), QStringLiteral(u"贰"), QStringLiteral(u"叁"),
        QStringLiteral(u"肆"), QStringLiteral(u"伍"), QStringLiteral(u"陆"), QStringLiteral(u"柒"),
        QStringLiteral(u"捌"), QStringLiteral(u"玖")};
    // Units by position, from fen (-2) up to qian-yi (11).
    static const std::array<QString, 14> units = {
        QStringLiteral(u"分"), QStringLiteral(u"角"), QStringLiteral(u"元"), QStringLiteral(u"拾"),
        QStringLiteral(u"佰"), QStringLiteral(u"仟"), QStringLiteral(u"万"), QStringLiteral(u"拾"),
        QStringLiteral(u"佰"), QStringLiteral(u"仟"), QStringLiteral(u"亿"), QStringLiteral(u"拾"),
        QStringLiteral(u"佰"), QStringLiteral(u"仟")};

    const QString digits = amount.abs().format(NumberFormat::patternForDecimals(2));
    // 12 integer digits plus 2 decimals make 15 characters, 14 without the point, which passes; 13
    // integer digits give 15 and throw.
    if (digits.size() - 1 > qsizetype(units.size()))
        throw Error(QStringLiteral(u"金额过大，无法转换为大写：%1").arg(amount.toString()),
                    Error::Kind::Overflow);

    QString text;
    int position = 0; // index into units: position -2 is fen
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'.')
            continue;
        // Example 12.5: the text is "12.50", and reading it from the right prepends 零分, 伍角, 贰元,
        // 壹拾, giving 壹拾贰元伍角零分.
        text.prepend(capitals[digits[i].unicode() - u'0'] + units[position]);
        ++position;
    }
    // The sign comes from the unrounded amount, so -0.001 gives 负零元零角零分.
    if (amount.sign() < 0)
        text.prepend(QStringLiteral(u"负"));
    return text;
}

} // namespace qv

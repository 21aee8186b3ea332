/*
 * Formats and checks the program's date and time text, always as yyyy-MM-dd and hh:mm:ss. It also
 * cuts strings around a separator or before a WHERE.
 */
#include "core/TextUtil.h"

#include <QDateTime>

namespace qv {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");

// Positions 4 and 7 must be '-' and the other eight ASCII digits, so a month without its leading
// zero or full-width digits fail before QDate judges the calendar.
bool hasDateShape(const QString& text)
{
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool ok = (i == 4 || i == 7) ? c == u'-' : (c >= u'0' && c <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool TextUtil::isValidDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    return hasDateShape(trimmed) && QDate::fromString(trimmed, kDateFormat).isValid();
}

QDate TextUtil::lastDayOfMonth(QDate date)
{
    if (!date.isValid())
        return {};
    // daysInMonth accounts for leap years, giving 29 for February in a leap year.
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString TextUtil::sqlHead(const QString& sql)
{
    const QString upper = sql.toUpper();
    const qsizetype at = upper.indexOf(QStringLiteral("WHERE"));
    // The search runs on the upper-cased text, so "where" written in any case is found.
    return at < 0 ? sql : upper.left(at);
}

QString TextUtil::textBefore(const QString& text, const QString& separator)
{
    // indexOf finds an empty separator at 0, so it is ruled out explicitly and gives empty text,
    // as a miss does.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

QString TextUtil::textAfter(const QString& text, const QString& separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

QString TextUtil::nowText()
{
    return QDateTime::currentDateTime().toString(kDateFormat + u' ' + kTimeFormat);
}

QString TextUtil::dateText(QDate date)
{
    return date.toString(kDateFormat);
}

QString TextUtil::timeText(QTime time)
{
    return time.toString(kTimeFormat);
}

} // namespace qv

#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace qv {

// Small text and date helpers shared by forms and services. Dates travel as "yyyy-MM-dd" text.
class TextUtil
{
public:
    // True when the trimmed text is exactly "yyyy-MM-dd" (ASCII digits) and names a real calendar date.
    static bool isValidDate(const QString& text);
    // The last day of the date's month; an invalid date gives an invalid date.
    static QDate lastDayOfMonth(QDate date);
    // The statement up to its filter: when the upper-cased text contains "WHERE", the upper-cased text
    // before the first "WHERE"; otherwise the text unchanged.
    static QString sqlHead(const QString& sql);
    // The part before / after the first occurrence of the separator; empty when it does not occur
    // (an empty separator never occurs).
    static QString textBefore(const QString& text, const QString& separator);
    static QString textAfter(const QString& text, const QString& separator);
    // Local time now as "yyyy-MM-dd hh:mm:ss".
    static QString nowText();
    static QString dateText(QDate date); // "yyyy-MM-dd"
    static QString timeText(QTime time); // "hh:mm:ss"
};

} // namespace qv

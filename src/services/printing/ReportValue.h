#pragma once

#include "core/Decimal.h"
#include "data/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv::print {

// A value inside a report expression. Numbers stay exact decimals (four places) from the database to the
// page and are turned into text once, by the memo's display format.
struct ReportValue
{
    enum class Kind { Null, Number, Text, Date, DateTime, Bool };
    Kind kind = Kind::Null;
    Decimal number;
    QString text;
    QDateTime dateTime;
    bool boolean = false;

    static ReportValue fromNumber(Decimal d)
    {
        ReportValue v;
        v.kind = Kind::Number;
        v.number = d;
        return v;
    }
    static ReportValue fromText(const QString& s)
    {
        ReportValue v;
        v.kind = Kind::Text;
        v.text = s;
        return v;
    }
    static ReportValue fromBool(bool b)
    {
        ReportValue v;
        v.kind = Kind::Bool;
        v.boolean = b;
        return v;
    }
    static ReportValue fromDate(const QDate& d)
    {
        ReportValue v;
        v.kind = Kind::Date;
        v.dateTime = QDateTime(d, QTime(0, 0));
        return v;
    }
    static ReportValue fromDateTime(const QDateTime& dt)
    {
        ReportValue v;
        v.kind = Kind::DateTime;
        v.dateTime = dt;
        return v;
    }
    // A database value: exact numerics and integers become numbers, dates dates, text text.
    static ReportValue fromDb(const db::Value& value);

    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Number; }
    // The number a value stands for: numbers as they are, text read as a decimal (blank is 0),
    // booleans 1/0. Text that is no number throws qv::Error (kind Parse).
    Decimal toNumber() const;
    bool toBool() const;
    // Plain text: numbers without trailing zeros ("12.5"), dates "yyyy-mm-dd", date-times
    // "yyyy-mm-dd hh:mm:ss", booleans "True"/"False", null empty.
    QString toText() const;
};

} // namespace qv::print

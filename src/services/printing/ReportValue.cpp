/*
 * Converts database values into report expression values and reads them back as numbers, booleans
 * or text for operators and display.
 */
#include "services/printing/ReportValue.h"

#include "core/Error.h"

namespace qv::print {

ReportValue ReportValue::fromDb(const db::Value& value)
{
    const auto& s = value.storage();
    // Null is checked first, so a null of any column type becomes a Null report value.
    if (value.isNull())
        return {};
    if (std::holds_alternative<QString>(s))
        return fromText(std::get<QString>(s));
    // Integers, scaled numerics and doubles all go through toDecimal, giving one exact Number
    // kind.
    if (std::holds_alternative<qint64>(s) || std::holds_alternative<db::Scaled>(s) ||
        std::holds_alternative<double>(s))
        return fromNumber(value.toDecimal());
    if (std::holds_alternative<bool>(s))
        return fromBool(std::get<bool>(s));
    if (std::holds_alternative<QDate>(s))
        return fromDate(std::get<QDate>(s));
    if (std::holds_alternative<QDateTime>(s))
        return fromDateTime(std::get<QDateTime>(s));
    // Report values have no time-of-day kind, so a time becomes text such as "14:05:00".
    if (std::holds_alternative<QTime>(s))
        return fromText(std::get<QTime>(s).toString(QStringLiteral("hh:mm:ss")));
    return fromText(value.toText());
}

Decimal ReportValue::toNumber() const
{
    switch (kind) {
    case Kind::Null:
        return Decimal();
    case Kind::Number:
        return number;
    case Kind::Bool:
        return Decimal::fromInt(boolean ? 1 : 0);
    case Kind::Text:
        // Blank text, such as "  ", counts as zero so an empty field adds nothing to a sum.
        if (text.trimmed().isEmpty())
            return Decimal();
        return Decimal::parse(text);
    case Kind::Date:
    case Kind::DateTime:
        // Dates fall through to the throw, so Date + 1 fails instead of yielding a number.
        break;
    }
    throw Error(QStringLiteral("日期不能当作数字计算。"), Error::Kind::Parse);
}

bool ReportValue::toBool() const
{
    switch (kind) {
    case Kind::Null:
        return false;
    case Kind::Bool:
        return boolean;
    case Kind::Number:
        return !number.isZero();
    case Kind::Text:
        // Only the text "True" in any case is true; "1", "yes" or "T" give false.
        return text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    case Kind::Date:
    case Kind::DateTime:
        return dateTime.isValid();
    }
    return false;
}

QString ReportValue::toText() const
{
    switch (kind) {
    case Kind::Null:
        return QString();
    case Kind::Text:
        return text;
    case Kind::Bool:
        return boolean ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Number:
        return number.format(QString()); // exact, trailing zeros removed
    case Kind::Date:
        // A Date carries midnight in dateTime, and only its date part is shown.
        return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    case Kind::DateTime:
        return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return QString();
}

} // namespace qv::print

#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// One column of a list grid: which field of the fetched rows it shows and how.
struct GridColumn
{
    // How the value is shown: the three number kinds use the display patterns of the settings
    // (Quantity: countSet, Price: priceSet, Money: moneySet). A Ratio (a discount) shows its exact value
    // without trailing zeros ("0.9", "0.85", "1"), as it was typed.
    enum class Kind { Text, Quantity, Price, Money, Integer, Date, Boolean, Ratio };

    QString field;   // column name of the select, matched without regard to case
    QString caption; // header text
    Kind kind = Kind::Text;
    bool visible = true;
    int width = 100;
    bool footerSum = false; // the footer row shows the exact sum of the column
    // The fields that name what the value belongs to when several rows repeat it (the current stock of
    // one warehouse and product on the rows of its variants): the footer counts it once per key. Empty:
    // every row counts.
    QStringList sumOncePer;
    QString trueText = QStringLiteral("是"); // Boolean columns
    QString falseText = QStringLiteral("否");
    QString titleColor; // "#rrggbb" of the header text; empty: the grid's own

    // A column of `field` with its header text; Boolean columns show "是"/"否" unless given other texts.
    static GridColumn of(const char* field, const QString& caption, Kind kind = Kind::Text, int width = 100)
    {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.kind = kind;
        c.width = width;
        return c;
    }
    static GridColumn flag(const char* field, const QString& caption, const QString& trueText,
                           const QString& falseText, int width = 100)
    {
        GridColumn c = of(field, caption, Kind::Boolean, width);
        c.trueText = trueText;
        c.falseText = falseText;
        return c;
    }

    // A value the column must show whole at its first width: bill codes, time stamps and dates are never
    // cut, whatever the font. Empty: the width alone counts.
    QString sampleText() const
    {
        const QString f = field.toUpper();
        if (f == QLatin1String("BILLCODE") || f == QLatin1String("DBILLCODE"))
            return QStringLiteral("RK.20261213-00001");
        if (f == QLatin1String("INPUTDATE") || f == QLatin1String("LASTDATE"))
            return QStringLiteral("2026-12-13 23:59:59");
        if (kind == Kind::Date)
            return QStringLiteral("2026-12-13");
        return {};
    }

    bool isNumber() const
    {
        return kind == Kind::Quantity || kind == Kind::Price || kind == Kind::Money ||
               kind == Kind::Integer || kind == Kind::Ratio;
    }
};

} // namespace qv

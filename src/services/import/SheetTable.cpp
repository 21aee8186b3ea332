/*
 * Helpers that turn raw worksheet values into the text the import keeps, plus a builder that turns
 * scattered cells into a rectangular table. numberText normalises any decimal or exponent form to
 * a plain decimal string of at most 15 significant digits; formatCodeKind and builtinFormatKind
 * decide from a number format whether a number is a date, a time or both, and serialText renders
 * such a serial number. TableBuilder gathers cells through set, enforcing the row, column and cell
 * limits as it goes. finish then takes the first row holding any cell as the header and returns
 * the rows below it, each padded to the header's width and tagged with its 1-based worksheet row.
 */
#include "services/import/SheetTable.h"

#include "core/Error.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace qv::sheet {

QString columnLetters(int column)
{
    QString s;
    // Bijective base 26 with no zero digit: column 0 gives "A", 25 gives "Z", and 27 gives n=28,
    // so r=1 ('B'), then n=1 gives 'A', for "AB".
    int n = column + 1;
    while (n > 0) {
        const int r = (n - 1) % 26;
        s.prepend(QChar('A' + r));
        n = (n - 1) / 26;
    }
    return s;
}

QString numberText(QStringView repr)
{
    // Split into sign, digits and a decimal exponent: value = digits * 10^exp.
    qsizetype i = 0;
    const qsizetype n = repr.size();
    while (i < n && repr[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (repr[i] == u'-' || repr[i] == u'+')) {
        negative = repr[i] == u'-';
        ++i;
    }
    QString digits;
    int exp = 0;
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = repr[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (digits.isEmpty() && c == u'0') {
                if (point)
                    --exp;
                continue;
            }
            if (digits.size() < 40) {
                digits += c;
                if (point)
                    --exp;
            } else if (!point) {
                ++exp;
            }
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return {};
    // An exponent part needs at least one digit. Its value stops growing at 100000, which is far
    // beyond the ±400 bounds checked below.
    if (i < n && (repr[i] == u'e' || repr[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (repr[i] == u'-' || repr[i] == u'+')) {
            expNegative = repr[i] == u'-';
            ++i;
        }
        int e = 0;
        bool expDigit = false;
        for (; i < n && repr[i] >= u'0' && repr[i] <= u'9'; ++i) {
            expDigit = true;
            if (e < 100000)
                e = e * 10 + (repr[i].unicode() - '0');
        }
        if (!expDigit)
            return {};
        exp += expNegative ? -e : e;
    }
    while (i < n && repr[i].isSpace())
        ++i;
    // Anything left after trailing spaces, such as "12abc", makes the text not a number, and empty
    // is returned.
    if (i != n)
        return {};
    // All-zero input, or an exponent beyond the bounds checked here, yields "0".
    if (digits.isEmpty() || exp > 400 || exp < -400 - int(digits.size()))
        return QStringLiteral("0");
    // Round to 15 significant digits, half away from zero.
    constexpr int kDigits = 15;
    // "0.12345678901234567" has 17 digits; digit 16 is '6', so the 15 kept digits round up to
    // "...346" and exp goes from -17 to -15, giving "0.123456789012346". A carry through all nines
    // prepends a '1'.
    if (digits.size() > kDigits) {
        const bool up = digits[kDigits] >= u'5';
        exp += int(digits.size()) - kDigits;
        digits.truncate(kDigits);
        if (up) {
            int k = kDigits - 1;
            while (k >= 0 && digits[k] == u'9') {
                digits[k] = u'0';
                --k;
            }
            if (k < 0)
                digits.prepend(u'1');
            else
                digits[k] = QChar(digits[k].unicode() + 1);
        }
    }
    // Drop trailing zeros into the exponent.
    while (digits.size() > 1 && digits.endsWith(u'0')) {
        digits.chop(1);
        ++exp;
    }
    QString out;
    // A non-negative exponent appends zeros, so "1.5e3" (digits "15", exp 2) gives "1500". A
    // negative one places the point, padding with leading zeros as in "0.00125".
    if (exp >= 0) {
        out = digits + QString(exp, u'0');
    } else {
        const int fraction = -exp;
        if (fraction >= digits.size())
            out = QStringLiteral("0.") + QString(fraction - digits.size(), u'0') + digits;
        else
            out = digits.left(digits.size() - fraction) + u'.' + digits.right(fraction);
    }
    // No "-0" is ever produced.
    if (negative && out != QLatin1String("0"))
        out.prepend(u'-');
    return out;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // The shortest round-trip form can be exponential (1e21 prints as "1e+21"), which the text
    // overload expands to "1000000000000000000000".
    return numberText(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QString zeroPadded(const QString& number, int width)
{
    // Only all-digit text shorter than width is padded: "42" with width 5 gives "00042", while
    // "-4" or "1.5" stay unchanged.
    if (width <= 0 || number.isEmpty() || number.size() >= width)
        return number;
    for (const QChar c : number)
        if (c < u'0' || c > u'9')
            return number;
    return QString(width - number.size(), u'0') + number;
}

DateKind builtinFormatKind(int id)
{
    // Format ids in these built-in ranges are dates, times or a date-time; all other ids count as
    // not a date.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

DateKind formatCodeKind(const QString& code)
{
    // Only the first section (positive numbers) counts; quoted text, escaped characters and bracketed
    // parts ([Red], [$-804]) are no date letters, but elapsed time ([h], [mm], [ss]) is time.
    bool date = false;
    bool time = false;
    bool month = false;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {
            ++i;
            while (i < n && code[i] != u'"')
                ++i;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // A bracket holding only one repeated letter among h, m and s, such as [h] or [mm], is
            // elapsed time; [Red] or [$-804] are skipped without effect.
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's') &&
                inner.count(inner[0]) == inner.size())
                time = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == u';') {
            break;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        } else if (c == u'g' && code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            i += 6;
        }
    }
    // 'm' is a month unless the section also has hours or seconds: "h:mm" is a time and "yyyy-mm"
    // is a date.
    if (month && !time)
        date = true;
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    if (time)
        return DateKind::Time;
    return DateKind::None;
}

int zeroFormatWidth(const QString& code)
{
    // Only a code made purely of '0' characters, up to 30 of them, counts; "000" gives 3 and
    // "0.00" gives 0.
    if (code.isEmpty() || code.size() > 30)
        return 0;
    for (const QChar c : code)
        if (c != u'0')
            return 0;
    return int(code.size());
}

QString serialText(double serial, DateKind kind, bool date1904)
{
    // Negative, non-finite or too-large serials give empty text, and the caller then keeps the
    // plain number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return {};
    qint64 days = qint64(std::floor(serial));
    double fraction = serial - double(days);
    qint64 msecs = qint64(std::llround(fraction * 86400000.0));
    // Round to whole seconds as Excel shows them.
    qint64 secs = (msecs + 500) / 1000;
    if (secs >= 86400) {
        secs -= 86400;
        ++days;
    }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days >= 61) {
        date = QDate(1899, 12, 30).addDays(days);
    } else if (days >= 1) {
        // Excel counts a 29 February 1900 that never was; serials before it run from 1 January 1900.
        date = QDate(1899, 12, 31).addDays(days == 60 ? 59 : days);
    } else {
        // Serial 0 maps to the day before serial 1.
        date = QDate(1899, 12, 31);
    }
    const QTime time = QTime(0, 0).addSecs(int(secs));
    switch (kind) {
    case DateKind::Time:
        return time.toString(QStringLiteral("hh:mm:ss"));
    case DateKind::DateTime:
        if (date.year() < 1900 || date.year() > 9999)
            return {};
        return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("hh:mm:ss"));
    case DateKind::Date:
    // A number whose format is not a date is still rendered as a date here.
    case DateKind::None:
        if (date.year() < 1900 || date.year() > 9999)
            return {};
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return {};
}

TableBuilder::TableBuilder(const QString& sheetName, const SheetLimits& limits)
    : m_name(sheetName), m_limits(limits)
{
}

void TableBuilder::set(int row, int column, SheetCell cell)
{
    // Empty cells are ignored entirely, so they neither widen the table nor move the first and
    // last rows.
    if (cell.kind == SheetCell::Kind::Empty)
        return;
    if (row < 0 || column < 0)
        throw Error(kDamaged + QStringLiteral("单元格位置无效。"), Error::Kind::Parse);
    if (row > m_limits.maxRows)
        throw Error(kTooManyRows.arg(m_limits.maxRows), Error::Kind::Parse);
    if (column >= m_limits.maxColumns)
        throw Error(kTooManyColumns.arg(m_limits.maxColumns), Error::Kind::Parse);
    if (row >= m_rows.size())
        m_rows.resize(row + 1);
    QList<SheetCell>& r = m_rows[row];
    if (column >= r.size()) {
        // Counts every slot the row grows by, including blank ones filled in before `column`, so
        // sparse rows also use up maxCells.
        m_cells += column + 1 - r.size();
        if (m_cells > m_limits.maxCells)
            throw Error(kTooLarge, Error::Kind::Parse);
        r.resize(column + 1);
    }
    r[column] = std::move(cell);
    if (m_firstRow < 0 || row < m_firstRow)
        m_firstRow = row;
    if (row > m_lastRow)
        m_lastRow = row;
    if (m_firstColumn < 0 || column < m_firstColumn)
        m_firstColumn = column;
    if (column > m_lastColumn)
        m_lastColumn = column;
}

SheetTable TableBuilder::finish()
{
    // A sheet with no non-empty cell cannot supply a header.
    if (m_firstRow < 0)
        throw Error(kEmptySheet.arg(m_name), Error::Kind::Parse);
    // The header row is not counted: the data rows span m_lastRow - m_firstRow.
    if (m_lastRow - m_firstRow > m_limits.maxRows)
        throw Error(kTooManyRows.arg(m_limits.maxRows), Error::Kind::Parse);
    const int width = m_lastColumn - m_firstColumn + 1;
    if (qint64(width) * (m_lastRow - m_firstRow + 1) > m_limits.maxCells)
        throw Error(kTooLarge, Error::Kind::Parse);
    SheetTable t;
    t.sheetName = m_name;
    // The header row's trimmed texts become the column names. A gap is kept as an empty name, but
    // two equal names are refused, citing both column letters.
    const QList<SheetCell>& header = m_rows[m_firstRow];
    for (int c = 0; c < width; ++c) {
        const int column = m_firstColumn + c;
        const SheetCell cell = column < header.size() ? header[column] : SheetCell{};
        // A column without a name stays in the table (nothing can be mapped to it); names must differ.
        const QString name = cell.text.trimmed();
        const int earlier = name.isEmpty() ? -1 : int(t.columns.indexOf(name));
        if (earlier >= 0)
            throw Error(kDuplicateHeader.arg(name, columnLetters(m_firstColumn + earlier), columnLetters(column)),
                        Error::Kind::Parse);
        t.columns << name;
    }
    // With m_firstRow 2 and m_lastRow 5 (0-based), the table gets three data rows, tagged with
    // sheet rows 4, 5 and 6.
    const int count = m_lastRow - m_firstRow;
    t.rows.reserve(count);
    t.sheetRows.reserve(count);
    for (int r = m_firstRow + 1; r <= m_lastRow; ++r) {
        QList<SheetCell> src = std::move(m_rows[r]);
        QList<SheetCell> row;
        // A row that already spans exactly the table's columns from column 0 is moved whole;
        // others are cut to the used column range and padded with empty cells.
        if (m_firstColumn == 0 && src.size() == width) {
            row = std::move(src);
        } else {
            row.resize(width);
            for (int c = 0; c < width; ++c) {
                const int column = m_firstColumn + c;
                if (column < src.size())
                    row[c] = std::move(src[column]);
            }
        }
        t.rows.append(std::move(row));
        t.sheetRows.append(r + 1);
    }
    // The builder's rows have been moved out, so the builder is spent once finish returns.
    m_rows.clear();
    return t;
}

} // namespace qv::sheet

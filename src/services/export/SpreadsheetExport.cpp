/*
 * Turns an ExportTable into a one-sheet .xlsx file through libxlsxwriter. Each QVariant is reduced
 * to a Cell: a number when a double shows it exactly, text otherwise. The same text drives the
 * column widths. exportXlsx checks the table against Excel's row and column limits before creating
 * anything, keeps only the first cell-write error, and deletes a file that closed correctly but
 * did not take every cell.
 */
#include "services/export/SpreadsheetExport.h"

#include "core/Decimal.h"
#include "core/ImCode.h"

#include <QFile>
#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace qv {

namespace {

// Counted in characters by sheetName, with a surrogate pair counting as one.
constexpr int kMaxSheetName = 31;
constexpr qsizetype kMaxCellText = 32767; // Excel's limit per cell
// Column widths are in Excel character units; each column starts at the minimum and is capped at
// the maximum when set.
constexpr int kMinColumnWidth = 8;
constexpr int kMaxColumnWidth = 60;

// A cell reduced to what the writer needs: a number or a text, plus the text used for sizing.
struct Cell
{
    // When false, text is written instead, or nothing at all if text is empty.
    bool isNumber = false;
    double number = 0;
    QString text;
};

// Significant digits of a run of decimal digits (leading and trailing zeros do not count).
int significantDigits(QString digits)
{
    // Example: "0012300" loses two leading and two trailing zeros and counts 3; "000" counts 0.
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return int(digits.size());
}

// A number given as exact decimal text: as a number when a double holds it exactly enough, else as text.
Cell exactNumber(const QString& text)
{
    Cell cell;
    cell.text = text;
    QString digits = text;
    // The sign and the point carry no digits, so "-1234.5" counts 5 and "0.000001" counts 1.
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char('.'));
    // Above kMaxExactDigits the value stays text so that every digit shows; a 16-digit value such
    // as 1234567890123456 is written as text.
    if (significantDigits(digits) <= SpreadsheetExport::kMaxExactDigits) {
        cell.isNumber = true;
        cell.number = text.toDouble(); // correctly rounded, so the shown digits survive
    }
    return cell;
}

// Shortest exact text of a fixed-point amount: "12.5", "-0.0001", "3".
QString decimalText(Decimal value)
{
    const qint64 raw = value.raw();
    // Negating in unsigned arithmetic also covers the most negative raw value, which has no
    // positive qint64.
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    QString text = QString::number(magnitude / quint64(Decimal::One));
    const quint64 fraction = magnitude % quint64(Decimal::One);
    if (fraction != 0) {
        // Padding to Scale digits keeps the fraction's leading zeros before the trailing ones are
        // cut. The sign is added last, so a value between -1 and 0 still reads "-0.…".
        QString decimals = QString::number(fraction).rightJustified(Decimal::Scale, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    return raw < 0 ? QLatin1Char('-') + text : text;
}

Cell toCell(const QVariant& value)
{
    Cell cell;
    // A null or invalid value gives a default Cell: not a number and empty text, so no cell is
    // written.
    if (!value.isValid() || value.isNull())
        return cell;
    const QMetaType type = value.metaType();
    // Decimal is a user type with no fixed id, so it is matched by metatype before the switch.
    if (type == QMetaType::fromType<Decimal>())
        return exactNumber(decimalText(value.value<Decimal>()));
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        // Integers go through their decimal text so that values with more than 15 significant
        // digits become text rather than rounded doubles.
        return exactNumber(QString::number(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return exactNumber(QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A double is written as it is; its text, rounded to 15 significant digits, is used only
        // for sizing. Infinity and NaN are not numbers, so they are written as that text.
        cell.text = QString::number(d, 'g', SpreadsheetExport::kMaxExactDigits);
        cell.isNumber = std::isfinite(d);
        cell.number = d;
        return cell;
    }
    default:
        // Any other type, QString included, becomes its text.
        cell.text = value.toString();
        return cell;
    }
}

// Approximate display width in Excel character units: East Asian characters take two.
int displayWidth(const QString& text)
{
    int width = 0;
    // toUcs4 yields code points, so a character outside the basic plane counts once, not as two
    // UTF-16 units.
    for (const auto c : text.toUcs4()) {
        const bool wide = c >= 0x2E80 && !(c >= 0xFF61 && c <= 0xFFDC) && !(c >= 0xD800 && c <= 0xDFFF);
        width += wide ? 2 : 1;
    }
    return width;
}

QString lxwMessage(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

QString SpreadsheetExport::sheetName(const QString& title)
{
    // The title is first turned into its imCode form; then the characters Excel forbids in sheet
    // names are dropped and blanks are trimmed.
    QString name = imCode(title);
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    name.removeIf([](QChar c) { return forbidden.contains(c); });
    name = name.trimmed();
    qsizetype cut = 0; // after the first kMaxSheetName characters, a surrogate pair counting as one
    // Stops after kMaxSheetName characters. A high surrogate followed by its low surrogate
    // advances cut by two, so no pair is split: 30 plain characters followed by an emoji keep all
    // 32 UTF-16 units.
    for (int count = 0; cut < name.size() && count < kMaxSheetName; ++count)
        cut += name[cut].isHighSurrogate() && cut + 1 < name.size() && name[cut + 1].isLowSurrogate() ? 2 : 1;
    name.truncate(cut);
    // Quotes are stripped after truncation, so the name can end up shorter than the limit, or
    // empty.
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // "History" is reserved by Excel for its change history.
    if (name.isEmpty() || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Sheet1");
    return name;
}

QString SpreadsheetExport::xlsxFileName(const QString& fileName)
{
    // The check ignores case: "a.XLSX" is kept, while "a.xls" becomes "a.xls.xlsx".
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QStringLiteral(".xlsx");
}

bool SpreadsheetExport::exportXlsx(const ExportTable& table, const QString& fileName, QString* errorText)
{
    // Sets errorText only when the caller passed one, and always returns false so that it can end
    // the function.
    auto fail = [errorText](const QString& message) {
        if (errorText)
            *errorText = message;
        return false;
    };
    if (table.rows.isEmpty())
        return fail(QStringLiteral("没有可导出的数据"));
    if (fileName.trimmed().isEmpty())
        return fail(QStringLiteral("请指定导出文件名"));
    // The extra row is the header row.
    if (table.rows.size() + 1 > LXW_ROW_MAX)
        return fail(QStringLiteral("数据行数超过 Excel 的上限"));
    // The widest row decides the column count, so ragged rows may be wider than the headers.
    qsizetype columnCount = table.headers.size();
    for (const auto& row : table.rows)
        columnCount = std::max(columnCount, row.size());
    if (columnCount > LXW_COL_MAX)
        return fail(QStringLiteral("数据列数超过 Excel 的上限"));

    const QString path = xlsxFileName(fileName);
    // encodeName gives the path in the local file-system encoding that the C library takes.
    const QByteArray encodedPath = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(encodedPath.constData());
    if (!workbook)
        return fail(QStringLiteral("无法创建文件 %1").arg(path));
    const QByteArray sheet = sheetName(table.title).toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.constData());
    if (!worksheet) {
        // The workbook is still closed to free it; the partial file is removed only when that
        // close succeeds.
        if (workbook_close(workbook) == LXW_NO_ERROR)
            QFile::remove(path);
        return fail(QStringLiteral("无法创建工作表 %1").arg(QString::fromUtf8(sheet)));
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);

    // Every column starts at the minimum width; measure only ever widens it.
    QList<int> widths(columnCount, kMinColumnWidth);
    lxw_error error = LXW_NO_ERROR;
    auto writeText = [&](lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
        if (text.isEmpty())
            return;
        // Text longer than kMaxCellText UTF-16 units is cut off, but the width is still measured
        // on the full text.
        const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
        const lxw_error e = worksheet_write_string(worksheet, row, col, utf8.constData(), format);
        // Only the first failure is kept, so later errors cannot replace its message.
        if (error == LXW_NO_ERROR)
            error = e;
    };
    auto measure = [&](qsizetype col, const QString& text) {
        // Two characters of padding: a header of four wide characters gives max(8, 8 + 2) = 10.
        widths[col] = std::max(widths[col], displayWidth(text) + 2);
    };

    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        writeText(0, lxw_col_t(c), table.headers[c], bold);
        measure(c, table.headers[c]);
    }
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            const Cell cell = toCell(row[c]);
            if (cell.isNumber) {
                const lxw_error e =
                    worksheet_write_number(worksheet, lxw_row_t(r + 1), lxw_col_t(c), cell.number, nullptr);
                if (error == LXW_NO_ERROR)
                    error = e;
            } else {
                writeText(lxw_row_t(r + 1), lxw_col_t(c), cell.text, nullptr);
            }
            measure(c, cell.text);
        }
    }
    // The cap is applied here, not in measure, so an 80-unit text sets its column to 60.
    for (qsizetype c = 0; c < columnCount; ++c)
        worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], kMaxColumnWidth),
                             nullptr);

    const lxw_error closed = workbook_close(workbook); // writes the file and frees the workbook
    // A close error takes precedence over a cell error in the message, and in that case the file
    // is not removed.
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(path, lxwMessage(closed)));
    if (error != LXW_NO_ERROR) {
        QFile::remove(path); // written, but not with every cell
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(path, lxwMessage(error)));
    }
    return true;
}

} // namespace qv

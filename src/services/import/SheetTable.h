#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// One cell of a loaded worksheet, always as text:
// - Text: the cell's text as stored (shared, inline or formula string), nothing trimmed;
// - Number: the stored number as plain decimal text without exponent, at most 15 significant digits
//   (what Excel shows): 123, 6901234567890, 0.3, -12.5, 100000000000000000000. A zero-padded display
//   format ("00000") pads the whole number, so a code kept as 123 under that format reads "00123";
// - a boolean (TRUE/FALSE) is the number 1 or 0, as Excel stores it: the .xls reader cannot tell the two
//   apart, so neither reader does;
// - Date: "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss", by the cell's number format;
// - Error: the error text ("#N/A", "#DIV/0!" …);
// - Empty: no value (an empty text is Empty too).
struct SheetCell
{
    enum class Kind : quint8 { Empty, Text, Number, Date, Error };
    Kind kind = Kind::Empty;
    QString text;

    bool isEmpty() const { return kind == Kind::Empty; }
    bool operator==(const SheetCell&) const = default;
};

// A worksheet as the import sees it: the cells of its first used row name the columns (a column whose
// first cell is empty has an empty name and cannot be mapped), every later row
// up to the last used one is a row (empty rows in between included). Columns run from the first to the
// last used column.
struct SheetTable
{
    QString sheetName;
    QStringList columns;
    QList<QList<SheetCell>> rows; // every row has columns.size() cells
    QList<int> sheetRows;         // the worksheet row number (1-based) of each row

    int columnIndex(const QString& name) const { return columns.indexOf(name); }
    bool operator==(const SheetTable&) const = default;
};

// Bounds on what a load may hold, so that no file can exhaust memory.
struct SheetLimits
{
    int maxRows = 300000;        // data rows below the header
    int maxColumns = 256;        // from the first to the last used column
    qint64 maxCells = 8000000;   // rows times columns of the table (32 bytes each before any text)
    qint64 maxTextChars = 96LL * 1024 * 1024; // all distinct texts of a workbook together
    qint64 maxXmlBytes = 2LL * 1024 * 1024 * 1024; // uncompressed size of one part of an .xlsx
};

namespace sheet {

// Refusal texts of the readers (thrown as qv::Error kind Parse or Io).
inline const QString kNotWorkbook =
    QStringLiteral("所选文件不是Excel工作簿（.xls 或 .xlsx），请选择正确的Excel文件。");
inline const QString kDamaged = QStringLiteral("Excel文件已损坏，无法读取：");
inline const QString kEncrypted =
    QStringLiteral("Excel文件设有打开密码（已加密），不能读取。请先在Excel中取消密码，保存后再载入。");
inline const QString kCannotOpen = QStringLiteral("无法打开文件：");
inline const QString kEmptySheet = QStringLiteral("工作表“%1”是空的，没有可载入的内容。");
inline const QString kNoSheet = QStringLiteral("Excel文件中没有工作表。");
inline const QString kDuplicateHeader =
    QStringLiteral("工作表第一行有重复的列名“%1”（%2 列和 %3 列）。请修改列名后再载入。");
inline const QString kTooManyRows =
    QStringLiteral("工作表的数据超过 %1 行，不能一次载入。请把数据分成几个文件分别导入。");
inline const QString kTooManyColumns = QStringLiteral("工作表超过 %1 列，不能载入。");
inline const QString kNoFormulaValue =
    QStringLiteral("工作表第 %1 行 %2 列是公式，但文件中没有保存公式的计算结果，不能读取。"
                   "请用Excel打开该文件、保存后再载入。");
inline const QString kTooLarge = QStringLiteral("Excel文件的内容过大，不能载入。");

// "A", "B", … "Z", "AA" … for a 0-based column.
QString columnLetters(int column);

// The plain decimal text of a number given as decimal text ("1.5", "6.9012345678900E+12", "1e-3"),
// rounded half away from zero to 15 significant digits; empty for text that is no number.
QString numberText(QStringView repr);
// numberText() of a double (its shortest round-trip text).
QString numberText(double value);
// A whole number padded with leading zeros to `width` digits ("123", 5 → "00123"); other text unchanged.
QString zeroPadded(const QString& number, int width);

// Kinds of number format.
enum class DateKind { None, Date, DateTime, Time };
// The kind of a built-in number format id of Excel.
DateKind builtinFormatKind(int id);
// The kind of a number format code ("yyyy-mm-dd", "h:mm", "0.00", "[Red]0.0", "\"年\"0" …).
DateKind formatCodeKind(const QString& code);
// The width of a format made of zeros only ("00000" → 5), else 0.
int zeroFormatWidth(const QString& code);
// An Excel date serial as text of the kind; empty text when it is outside 1900..9999.
QString serialText(double serial, DateKind kind, bool date1904);

// Builds a table cell by cell in any order and checks the header row.
class TableBuilder
{
public:
    TableBuilder(const QString& sheetName, const SheetLimits& limits);
    // 0-based row and column. Empty cells are ignored.
    void set(int row, int column, SheetCell cell);
    // The finished table; throws qv::Error (kind Parse) for an empty sheet or a bad header row.
    SheetTable finish();

private:
    QString m_name;
    SheetLimits m_limits;
    QList<QList<SheetCell>> m_rows; // indexed by worksheet row; columns from 0
    int m_firstRow = -1;
    int m_lastRow = -1;
    int m_firstColumn = -1;
    int m_lastColumn = -1;
    qint64 m_cells = 0;
};

} // namespace sheet

} // namespace qv

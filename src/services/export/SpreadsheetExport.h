#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// A grid's content as it is exported: the window title names the worksheet, row 1 holds the headers.
// A cell is a QString, an integer, a double or a qv::Decimal; an invalid QVariant is an empty cell and
// any other value is written as its text.
struct ExportTable
{
    QString title;
    QStringList headers;
    QList<QList<QVariant>> rows;
};

class SpreadsheetExport
{
public:
    // Writes `table` as an .xlsx workbook with one worksheet. Numbers with at most 15 significant digits
    // are written as numbers; longer ones as text so that no digit is lost. Text is written as it is
    // (tabs and line breaks stay inside the cell). Returns false with a message in `errorText` when the
    // table has no rows, the file name is blank or the file cannot be written.
    static bool exportXlsx(const ExportTable& table, const QString& fileName, QString* errorText);

    // The worksheet name for a window title: its pinyin quick code, made legal for Excel.
    static QString sheetName(const QString& title);
    // `fileName` with ".xlsx" appended unless it already ends so.
    static QString xlsxFileName(const QString& fileName);

    static constexpr int kMaxExactDigits = 15;
};

} // namespace qv

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::kc {

// Rows of text under named columns, written as CSV or as JSON for list commands.
class RecordTable
{
public:
    explicit RecordTable(const QStringList& columns);

    // Adds a row; throws std::invalid_argument when it has not one value per column.
    void addRow(const QStringList& values);

    // RFC 4180: a header line, then one line per row, each ended by CRLF. A field is quoted when it holds
    // a comma, a double quote, CR or LF, or begins or ends with a blank; quotes inside are doubled.
    QString toCsv() const;
    // An array of objects keyed by the column names, indented, ending with a newline.
    QString toJson() const;
    // Text in `format` ("csv" or "json").
    QString format(const QString& format) const;

    static QString csvField(const QString& value);

private:
    QStringList m_columns;
    QList<QStringList> m_rows;
};

} // namespace qv::kc

/*
 * Turns a RecordTable's header and rows into CSV or JSON text. addRow guarantees that each row has
 * one value per column, which lets both writers index a row by column position. toCsv passes each
 * field through csvField and ends each line with CRLF. format chooses between the two writers.
 */
#include "RecordTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace qv::kc {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Joins the escaped fields with commas and ends the line with CRLF, so the header and every row
// share one encoding.
QString csvLine(const QStringList& values)
{
    QStringList fields;
    for (const QString& v : values)
        fields.append(RecordTable::csvField(v));
    return fields.join(',') + kLineEnd;
}

} // namespace

RecordTable::RecordTable(const QStringList& columns) : m_columns(columns) {}

void RecordTable::addRow(const QStringList& values)
{
    // Rejecting a wrong width here keeps toJson's row[i] within bounds for every column.
    if (values.size() != m_columns.size())
        throw std::invalid_argument("RecordTable: row width differs from the column count");
    m_rows.append(values);
}

QString RecordTable::csvField(const QString& value)
{
    // Quoting is triggered by a separator, a quote, a line break, or blank space at either end.
    // For example, a"b becomes "a""b", " x" is quoted, and an empty value stays unquoted.
    const bool quote = value.contains(',') || value.contains('"') || value.contains('\r') ||
                       value.contains('\n') ||
                       (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!quote)
        return value;
    QString escaped = value;
    escaped.replace('"', QStringLiteral("\"\""));
    return '"' + escaped + '"';
}

QString RecordTable::toCsv() const
{
    QString out = csvLine(m_columns);
    for (const QStringList& row : m_rows)
        out += csvLine(row);
    return out;
}

QString RecordTable::toJson() const
{
    QJsonArray array;
    // Each row becomes one object whose values are all strings. When two columns share a name,
    // QJsonObject keeps the later value.
    for (const QStringList& row : m_rows) {
        QJsonObject object;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            object.insert(m_columns[i], row[i]);
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

QString RecordTable::format(const QString& format) const
{
    // Any format other than "json" yields CSV.
    return format == QLatin1String("json") ? toJson() : toCsv();
}

} // namespace qv::kc

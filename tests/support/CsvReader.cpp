/*
 * Reads CSV one character at a time. `quoted` marks being inside quotes, and `fieldWasQuoted`
 * marks a field whose quotes have closed. Any text that is not well formed gives an empty list.
 */
#include "CsvReader.h"

namespace qvtest {

QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else
                quoted = false;
        } else if (c == '"') {
            // A quote may only open a field: in a"b, or after a closed quoted field, it is
            // rejected.
            if (!field.isEmpty() || fieldWasQuoted)
                return {};
            quoted = fieldWasQuoted = true;
        } else if (c == ',') {
            record.append(field);
            field.clear();
            fieldWasQuoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            fieldWasQuoted = false;
        } else if (c == '\r' || c == '\n' || fieldWasQuoted) {
            return {};
        } else {
            field += c;
        }
    }
    // Every record must end with CRLF. Empty text also gives an empty list, just as a failure
    // does.
    if (quoted || !field.isEmpty() || !record.isEmpty())
        return {}; // the last record lacks its line end
    return records;
}

} // namespace qvtest

/*
 * Reads a stocktaking export into code and quantity rows. read decodes the file, parse splits the
 * text into lines and stops at the first bad one, and fields splits a single line.
 */
#include "services/bills/StocktakeFile.h"

#include "core/Error.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace qv {

// Splits on the separator, then splits each field again on spaces and tabs. With a comma
// separator, "A 5" still gives ["A", "5"] and "A,,5" gives ["A", "", "5"].
QStringList StocktakeFile::fields(const QString& line, Separator separator)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    const QChar sep = separator == Separator::Comma ? QLatin1Char(',') : QLatin1Char('\t');
    QStringList out;
    const QStringList parts = line.split(sep);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.isEmpty()) {
            // Two separators in a row leave an empty field; blanks alone around one do not.
            if (i > 0 && i + 1 < parts.size())
                out << QString();
            continue;
        }
        out << part.split(blanks, Qt::SkipEmptyParts);
    }
    return out;
}

StocktakeFile::Result StocktakeFile::parse(const QString& text, Separator separator, int capacity)
{
    Result result;
    QString body = text;
    // CRLF and bare CR both become LF, so every line-ending style splits the same way.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = body.split(QLatin1Char('\n'));
    // Reading stops once capacity rows are taken, and later lines are not checked.
    for (qsizetype i = 0; i < lines.size() && result.rows.size() < capacity; ++i) {
        const QString line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = fields(line, separator);
        // errorLine holds the 1-based line being read; it stays set when an error returns and is
        // reset to 0 on success. Fields past the second are ignored.
        result.errorLine = int(i) + 1;
        if (f.size() < 2) {
            result.error = QStringLiteral("第%1行没有数量：“%2”").arg(i + 1).arg(line.trimmed());
            return result;
        }
        const std::optional<Decimal> qty = Decimal::tryParse(f.at(1));
        if (!qty) {
            result.error = QStringLiteral("第%1行：“%2”不是有效的数字").arg(i + 1).arg(f.at(1));
            return result;
        }
        result.rows.append({f.at(0), *qty});
    }
    result.errorLine = 0;
    return result;
}

StocktakeFile::Result StocktakeFile::read(const QString& fileName, Separator separator, int capacity)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件“%1”：%2").arg(fileName, file.errorString()),
                    Error::Kind::Io);
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The text is decoded as UTF-8 first; if that fails, the bytes are read in the local 8-bit
    // encoding, and a leading BOM is then dropped.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLocal8Bit(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return parse(text, separator, capacity);
}

} // namespace qv

#pragma once

#include "core/Decimal.h"

#include <QList>
#include <QString>

namespace qv {

// The text files that handheld stocktaking devices export: one product a line, the barcode and the
// counted quantity separated by the chosen character (a comma or a TAB); blanks separate fields as well.
// Reading stops at the first line that cannot be converted (no quantity, or a quantity that is not a
// number) and keeps the rows read before it; lines beyond `capacity` are dropped. Empty lines are skipped.
class StocktakeFile
{
public:
    static constexpr int kMaxRows = 1000;

    enum class Separator { Comma, Tab };

    struct Row
    {
        QString barcode;
        Decimal qty;
    };

    struct Result
    {
        QList<Row> rows;
        QString error;     // the conversion error that stopped reading; empty when every line was read
        int errorLine = 0; // 1-based line of the file that stopped reading
        bool ok() const { return error.isEmpty(); }
    };

    // Splits one line into its fields.
    static QStringList fields(const QString& line, Separator separator);
    static Result parse(const QString& text, Separator separator, int capacity = kMaxRows);
    // Reads a file (UTF-8, or the local 8-bit encoding when it is not valid UTF-8). A file that cannot be
    // opened throws qv::Error (Io).
    static Result read(const QString& fileName, Separator separator, int capacity = kMaxRows);
};

} // namespace qv

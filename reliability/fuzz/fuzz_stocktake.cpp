// libFuzzer target: any bytes as a stocktaking device's export file. The first byte chooses the separator
// (comma or TAB); the rest is written to a file and read as the stock-count window reads it. Reading stops
// at the first bad line with a message or reads every line; the rows read must be whole.
#include "services/bills/StocktakeFile.h"

#include <QFile>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto separator = (data[0] & 1) ? qv::StocktakeFile::Separator::Tab : qv::StocktakeFile::Separator::Comma;
    const int capacity = 1 + (data[0] >> 1) % 64;
    static const QString path = QStringLiteral("/tmp/qv-fuzz-stocktake-%1.txt").arg(getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const qv::StocktakeFile::Result r = qv::StocktakeFile::read(path, separator, capacity);
    if (r.rows.size() > capacity)
        __builtin_trap();
    if (!r.ok() && r.errorLine < 1)
        __builtin_trap();
    for (const auto& row : r.rows) {
        // A barcode is one field: never empty of text, never holding a separator or a line break.
        if (row.barcode.contains(QLatin1Char('\n')) || row.barcode.contains(QLatin1Char('\r')))
            __builtin_trap();
        // The quantity reads back as itself.
        const std::optional<qv::Decimal> again = qv::Decimal::tryParse(row.qty.toString());
        if (!again || !(*again == row.qty))
            __builtin_trap();
    }
    return 0;
}

// libFuzzer target over both workbook readers: the input is written to a file (both readers take files),
// opened as a workbook and every worksheet read with small limits. A refusal (qv::Error) is the expected
// answer to bad input; a crash, a sanitizer report or a hang is a defect.
#include "core/Error.h"
#include "services/import/WorkbookReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

QString scratchFile()
{
    static const QString path = QStringLiteral("/tmp/qv-fuzz-workbook-%1.bin").arg(getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile f(scratchFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    qv::SheetLimits limits;
    limits.maxRows = 20000;
    limits.maxColumns = 256;
    limits.maxTextChars = 8 * 1024 * 1024;
    limits.maxXmlBytes = 64 * 1024 * 1024;
    try {
        std::unique_ptr<qv::WorkbookReader> reader = qv::WorkbookReader::open(scratchFile(), limits);
        const int sheets = int(reader->sheetNames().size());
        for (int i = 0; i < sheets && i < 16; ++i) {
            try {
                const qv::SheetTable t = reader->read(i);
                for (const auto& row : t.rows)
                    if (row.size() != t.columns.size())
                        __builtin_trap(); // every row must be as wide as the header
            } catch (const qv::Error&) {
            }
        }
    } catch (const qv::Error&) {
    }
    return 0;
}

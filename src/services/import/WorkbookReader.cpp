/*
 * Picks the reader for a workbook file from its first bytes, not its extension, and resolves a
 * worksheet name to an index for the reader's index-based read().
 */
#include "services/import/WorkbookReader.h"

#include "core/Error.h"
#include "services/import/XlsReader.h"
#include "services/import/XlsxReader.h"

#include <QFile>

namespace qv {

std::unique_ptr<WorkbookReader> WorkbookReader::open(const QString& fileName, const SheetLimits& limits)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(sheet::kCannotOpen + fileName, Error::Kind::Io);
    // Only eight bytes are read. A shorter file can never equal the compound document signature,
    // so it is accepted only if it starts with a zip signature.
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")) || head.startsWith(QByteArrayLiteral("PK\x05\x06")))
        return std::make_unique<XlsxReader>(fileName, limits);
    if (head == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return std::make_unique<XlsReader>(fileName, limits);
    throw Error(sheet::kNotWorkbook, Error::Kind::Parse);
}

SheetTable WorkbookReader::read(const QString& sheetName)
{
    const QStringList names = sheetNames();
    if (names.isEmpty())
        throw Error(sheet::kNoSheet, Error::Kind::Parse);
    // A blank name selects the first sheet. Otherwise the trimmed name must equal a listed sheet
    // name exactly, case included.
    if (sheetName.trimmed().isEmpty())
        return read(0);
    const int index = int(names.indexOf(sheetName.trimmed()));
    if (index < 0)
        throw Error(QStringLiteral("Excel文件中没有名为“%1”的工作表。").arg(sheetName.trimmed()),
                    Error::Kind::NotFound);
    return read(index);
}

} // namespace qv

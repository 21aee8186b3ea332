#pragma once

#include "services/import/SheetTable.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace qv {

// A workbook file opened for reading: its worksheet names and the table of one worksheet. The kind of file
// is told by its first bytes, not by its extension: a zip package is read as .xlsx, a compound document as
// .xls (BIFF8 and the older BIFF formats with their code pages). Both readers give the same table for the
// same worksheet. Every refusal is a qv::Error carrying the text to show (SheetTable.h, namespace sheet).
class WorkbookReader
{
public:
    enum class Format { Xlsx, Xls };

    virtual ~WorkbookReader() = default;
    virtual Format format() const = 0;
    virtual QStringList sheetNames() const = 0;
    // Reads the worksheet with the given 0-based index.
    virtual SheetTable read(int sheetIndex) = 0;

    // Opens the file; throws for a missing file, a file that is no workbook, a damaged or encrypted one.
    static std::unique_ptr<WorkbookReader> open(const QString& fileName, const SheetLimits& limits = {});
    // The worksheet of that name (the first worksheet when the name is empty); throws when there is none.
    SheetTable read(const QString& sheetName);
};

} // namespace qv

#pragma once

#include "services/import/BiffScanner.h"
#include "services/import/WorkbookReader.h"

#include <memory>

namespace qv {

// .xls workbooks (BIFF8, and BIFF2 to BIFF5 with their legacy code pages) through freexl. Numbers become
// decimal text as in SheetTable.h; freexl tells dates, date-times and times by the cells' formats.
// Formula cells, which freexl leaves empty, take their cached results from BiffScanner; a BIFF8 workbook
// that freexl cannot list (an empty text among its shared strings) is read by BiffScanner alone.
class XlsReader final : public WorkbookReader
{
public:
    XlsReader(const QString& fileName, const SheetLimits& limits);
    ~XlsReader() override;

    Format format() const override { return Format::Xls; }
    QStringList sheetNames() const override { return m_names; }
    SheetTable read(int sheetIndex) override;

private:
    const void* m_handle = nullptr;
    SheetLimits m_limits;
    QStringList m_names;
    std::unique_ptr<BiffScanner> m_scanner;
    bool m_scannerOnly = false;
};

} // namespace qv

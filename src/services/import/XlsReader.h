#pragma once

#include "services/import/WorkbookReader.h"

namespace qv {

// .xls workbooks (BIFF8, and BIFF2 to BIFF5 with their legacy code pages) through freexl. Numbers become
// decimal text as in SheetTable.h; freexl tells dates, date-times and times by the cells' formats.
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
};

} // namespace qv

#pragma once

#include "services/import/SheetTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// A second, small reader of the BIFF8 (and BIFF5, Excel 5.0/95) records of an .xls file, beside freexl:
// freexl leaves formula cells without a value and gives up on a workbook whose shared strings hold an empty
// text. This reader takes the
// workbook stream out of the compound document itself and walks the cell records of one worksheet, with
// the cached result of every formula. It never throws for damaged bytes: what it cannot read it leaves out
// (valid() false, or fewer cells), and the caller decides.
class BiffScanner
{
public:
    struct Cell
    {
        int row = 0;    // 0-based
        int column = 0; // 0-based
        SheetCell cell;
        bool formula = false;
        bool noCachedValue = false; // a formula whose result the file does not hold
    };

    explicit BiffScanner(const QByteArray& file);

    // True when the file holds a BIFF8 or BIFF5 workbook stream whose global records could be read.
    bool valid() const { return m_valid; }
    QStringList sheetNames() const { return m_names; }
    // The value cells of the worksheet with that 0-based index (blank cells left out).
    QList<Cell> cells(int sheetIndex, qint64 maxCells) const;

private:
    void readGlobals();
    SheetCell numberCell(double value, int xf) const;
    bool byteText(const QByteArray& d, qsizetype at, int countSize, QString& out) const;

    QByteArray m_stream;
    bool m_valid = false;
    bool m_date1904 = false;
    bool m_biff5 = false;
    QByteArray m_codePage = "windows-1252"; // of BIFF5 texts
    QStringList m_names;
    QList<quint32> m_offsets;
    QStringList m_strings;
    QList<sheet::DateKind> m_xfKinds;
};

} // namespace qv

#pragma once

#include <QString>

class QTableView;

namespace qv {

// Exports what a grid shows — its visible columns in their visual order, with their header captions — to an
// .xlsx file, showing the wait window meanwhile. Returns false (with the reason) when the grid has no rows,
// the file name is blank or the file cannot be written.
class GridExport
{
public:
    static bool toXlsx(QTableView* view, const QString& sheetTitle, const QString& fileName, QString* errorText);
};

} // namespace qv

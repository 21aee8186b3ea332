#pragma once

#include <QString>

class QAbstractItemModel;
class QTableView;

namespace qv {

// Exports what a grid shows — its visible columns in their visual order, with their header captions — to an
// .xlsx file, showing the wait window meanwhile. Returns false (with the reason) when the grid has no rows,
// the file name is blank or the file cannot be written.
class GridExport
{
public:
    static bool toXlsx(QTableView* view, const QString& sheetTitle, const QString& fileName, QString* errorText);
    // The same with the rows of `model`, which has the columns of the view's model (a whole report
    // beside the page the grid shows); the view gives the order and visibility of the columns.
    static bool toXlsx(QTableView* view, QAbstractItemModel* model, const QString& sheetTitle,
                       const QString& fileName, QString* errorText);
};

} // namespace qv

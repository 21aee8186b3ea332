#pragma once

#include "services/bills/BillKind.h"
#include "services/query/GridColumn.h"

#include <QList>

namespace qv {

// The columns of the bill lists: the header grid of each kind (money and quantity sums in the footer,
// state flags as words) and the line grid of each kind.
class BillListColumns
{
public:
    static QList<GridColumn> headers(BillKind kind);
    static QList<GridColumn> lines(BillKind kind);
    // The line columns of the bill selection dialog (stock-in and stock-out lines).
    static QList<GridColumn> selectionLines();
    // The header columns of the bill selection dialog.
    static QList<GridColumn> selectionHeaders();
};

} // namespace qv

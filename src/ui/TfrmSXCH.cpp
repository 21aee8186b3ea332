/*
 * Builds the stock-out bill list window on BillKind::StockOut, takes its header and line columns
 * from BillListColumns and adds the settled filter.
 */
#include "ui/TfrmSXCH.h"

#include "ui/BillListColumns.h"

namespace qv {

TfrmSXCH::TfrmSXCH(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmBaseDataLeftManager(session, messenger, BillKind::StockOut, parent)
{
    setObjectName(QStringLiteral("frmSXCH"));
    setWindowTitle(QStringLiteral("出库单据管理"));
    setColumns(BillListColumns::headers(BillKind::StockOut), BillListColumns::lines(BillKind::StockOut));
    addSettledFilter();
}

} // namespace qv

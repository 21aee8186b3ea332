/*
 * Builds the stock-out bill list page on the shared list base with BillKind::StockOut columns,
 * then adds the settled filter on top.
 */
#include "ui/bills/StockOutBillListPage.h"

#include "ui/bills/BillListColumns.h"

namespace qv {

StockOutBillListPage::StockOutBillListPage(Session& session, Messenger& messenger, QWidget* parent)
    : BillListPage(session, messenger, BillKind::StockOut, parent)
{
    setObjectName(QStringLiteral("frmSXCH"));
    setWindowTitle(QStringLiteral("出库单据管理"));
    setColumns(BillListColumns::headers(BillKind::StockOut), BillListColumns::lines(BillKind::StockOut));
    addSettledFilter();
}

} // namespace qv

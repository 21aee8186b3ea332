/*
 * Builds the stock-in bill list page on the shared list base with BillKind::StockIn columns, then
 * adds the settled filter on top.
 */
#include "ui/bills/StockInBillListPage.h"

#include "ui/bills/BillListColumns.h"

namespace qv {

StockInBillListPage::StockInBillListPage(Session& session, Messenger& messenger, QWidget* parent)
    : BillListPage(session, messenger, BillKind::StockIn, parent)
{
    setObjectName(QStringLiteral("frmCKJH"));
    setWindowTitle(QStringLiteral("入库单据管理"));
    setColumns(BillListColumns::headers(BillKind::StockIn), BillListColumns::lines(BillKind::StockIn));
    addSettledFilter();
}

} // namespace qv

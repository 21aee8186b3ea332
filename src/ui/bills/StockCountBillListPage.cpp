/*
 * Builds the stock-count bill list page on the shared list base, fixed to BillKind::StockCount and
 * using that kind's header and line columns.
 */
#include "ui/bills/StockCountBillListPage.h"

#include "ui/bills/BillListColumns.h"

namespace qv {

StockCountBillListPage::StockCountBillListPage(Session& session, Messenger& messenger, QWidget* parent)
    : BillListPage(session, messenger, BillKind::StockCount, parent)
{
    setObjectName(QStringLiteral("frmKCPD"));
    setWindowTitle(QStringLiteral("仓库盘点管理"));
    setColumns(BillListColumns::headers(BillKind::StockCount), BillListColumns::lines(BillKind::StockCount));
}

} // namespace qv

/*
 * Builds the transfer bill list page on the shared list base, fixed to BillKind::Transfer and
 * using that kind's header and line columns.
 */
#include "ui/bills/TransferBillListPage.h"

#include "ui/bills/BillListColumns.h"

namespace qv {

TransferBillListPage::TransferBillListPage(Session& session, Messenger& messenger, QWidget* parent)
    : BillListPage(session, messenger, BillKind::Transfer, parent)
{
    setObjectName(QStringLiteral("frmCKDB"));
    setWindowTitle(QStringLiteral("仓库调货管理"));
    setColumns(BillListColumns::headers(BillKind::Transfer), BillListColumns::lines(BillKind::Transfer));
}

} // namespace qv

/*
 * Builds the stock-count bill list window: it passes BillKind::StockCount to the list base and
 * takes its header and line columns from BillListColumns.
 */
#include "ui/TfrmKCPD.h"

#include "ui/BillListColumns.h"

namespace qv {

TfrmKCPD::TfrmKCPD(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmBaseDataLeftManager(session, messenger, BillKind::StockCount, parent)
{
    setObjectName(QStringLiteral("frmKCPD"));
    setWindowTitle(QStringLiteral("仓库盘点管理"));
    setColumns(BillListColumns::headers(BillKind::StockCount), BillListColumns::lines(BillKind::StockCount));
}

} // namespace qv

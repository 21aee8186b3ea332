#include "ui/TfrmCKJH.h"

#include "ui/BillListColumns.h"

namespace qv {

TfrmCKJH::TfrmCKJH(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmBaseDataLeftManager(session, messenger, BillKind::StockIn, parent)
{
    setObjectName(QStringLiteral("frmCKJH"));
    setWindowTitle(QStringLiteral("入库单据管理"));
    setColumns(BillListColumns::headers(BillKind::StockIn), BillListColumns::lines(BillKind::StockIn));
    addSettledFilter();
}

} // namespace qv

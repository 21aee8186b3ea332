#include "ui/TfrmCKDB.h"

#include "ui/BillListColumns.h"

namespace qv {

TfrmCKDB::TfrmCKDB(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmBaseDataLeftManager(session, messenger, BillKind::Transfer, parent)
{
    setObjectName(QStringLiteral("frmCKDB"));
    setWindowTitle(QStringLiteral("仓库调货管理"));
    setColumns(BillListColumns::headers(BillKind::Transfer), BillListColumns::lines(BillKind::Transfer));
}

} // namespace qv

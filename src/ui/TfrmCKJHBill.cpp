#include "ui/TfrmCKJHBill.h"

namespace qv {

TfrmCKJHBill::TfrmCKJHBill(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmPricedBillForm(session, messenger, BillKind::StockIn, parent)
{
    setObjectName(QStringLiteral("frmCKJHBill"));
}

} // namespace qv

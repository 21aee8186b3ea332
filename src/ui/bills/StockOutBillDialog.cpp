/*
 * Sets up the stock-out entry dialog; PricedBillDialog with BillKind::StockOut supplies all of its
 * entry behaviour.
 */
#include "ui/bills/StockOutBillDialog.h"

namespace qv {

StockOutBillDialog::StockOutBillDialog(Session& session, Messenger& messenger, QWidget* parent)
    : PricedBillDialog(session, messenger, BillKind::StockOut, parent)
{
    setObjectName(QStringLiteral("frmSXCHBill"));
}

} // namespace qv

/*
 * Sets up the stock-in entry dialog; PricedBillDialog with BillKind::StockIn supplies all of its
 * entry behaviour.
 */
#include "ui/bills/StockInBillDialog.h"

namespace qv {

StockInBillDialog::StockInBillDialog(Session& session, Messenger& messenger, QWidget* parent)
    : PricedBillDialog(session, messenger, BillKind::StockIn, parent)
{
    setObjectName(QStringLiteral("frmCKJHBill"));
}

} // namespace qv

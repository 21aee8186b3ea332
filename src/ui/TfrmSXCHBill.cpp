/*
 * Sets up the stock-out entry dialog as a priced bill form of BillKind::StockOut.
 */
#include "ui/TfrmSXCHBill.h"

namespace qv {

TfrmSXCHBill::TfrmSXCHBill(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmPricedBillForm(session, messenger, BillKind::StockOut, parent)
{
    setObjectName(QStringLiteral("frmSXCHBill"));
}

} // namespace qv

#pragma once

#include "ui/bills/PricedBillDialog.h"

namespace qv {

// The stock-out entry dialog "frmSXCHBill" (商品出库单): goods issued from one warehouse to a partner.
class StockOutBillDialog : public PricedBillDialog
{
    Q_OBJECT

public:
    StockOutBillDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);
};

} // namespace qv

#pragma once

#include "ui/bills/PricedBillDialog.h"

namespace qv {

// The stock-in entry dialog "frmCKJHBill" (商品入库单): goods received into one warehouse from a partner.
class StockInBillDialog : public PricedBillDialog
{
    Q_OBJECT

public:
    StockInBillDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);
};

} // namespace qv

#pragma once

#include "ui/TfrmPricedBillForm.h"

namespace qv {

// The stock-out entry dialog "frmSXCHBill" (商品出库单): goods issued from one warehouse to a partner.
class TfrmSXCHBill : public TfrmPricedBillForm
{
    Q_OBJECT

public:
    TfrmSXCHBill(Session& session, Messenger& messenger, QWidget* parent = nullptr);
};

} // namespace qv

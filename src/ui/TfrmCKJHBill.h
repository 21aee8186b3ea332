#pragma once

#include "ui/TfrmPricedBillForm.h"

namespace qv {

// The stock-in entry dialog "frmCKJHBill" (商品入库单): goods received into one warehouse from a partner.
class TfrmCKJHBill : public TfrmPricedBillForm
{
    Q_OBJECT

public:
    TfrmCKJHBill(Session& session, Messenger& messenger, QWidget* parent = nullptr);
};

} // namespace qv

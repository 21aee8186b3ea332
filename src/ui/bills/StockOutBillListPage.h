#pragma once

#include "ui/bills/BillListPage.h"

namespace qv {

// The stock-out bill list "出库单据管理" (module mmSXCH), with the settled filter.
class StockOutBillListPage : public BillListPage
{
    Q_OBJECT

public:
    static inline const QString kViewWithoutCode = QStringLiteral("请选择一张出库单后点查看。");

    explicit StockOutBillListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    QString viewWithoutCodeMessage() const override { return kViewWithoutCode; }
};

} // namespace qv

#pragma once

#include "ui/bills/BillListPage.h"

namespace qv {

// The stock-in bill list "入库单据管理" (module mmCKJH), with the settled filter.
class StockInBillListPage : public BillListPage
{
    Q_OBJECT

public:
    static inline const QString kViewWithoutCode = QStringLiteral("请选择一单后点查看。");

    explicit StockInBillListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    QString viewWithoutCodeMessage() const override { return kViewWithoutCode; }
};

} // namespace qv

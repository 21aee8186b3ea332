#pragma once

#include "ui/bills/BillListPage.h"

namespace qv {

// The stock-count bill list "仓库盘点管理" (module mmCKPD).
class StockCountBillListPage : public BillListPage
{
    Q_OBJECT

public:
    static inline const QString kViewWithoutCode = QStringLiteral("请选择一张单后点查看。");

    explicit StockCountBillListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    QString viewWithoutCodeMessage() const override { return kViewWithoutCode; }
};

} // namespace qv

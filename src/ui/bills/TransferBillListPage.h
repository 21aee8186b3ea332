#pragma once

#include "ui/bills/BillListPage.h"

namespace qv {

// The transfer bill list "仓库调货管理" (module mmCKDB).
class TransferBillListPage : public BillListPage
{
    Q_OBJECT

public:
    static inline const QString kViewWithoutCode = QStringLiteral("请选择一张单后点查看。");

    explicit TransferBillListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    QString viewWithoutCodeMessage() const override { return kViewWithoutCode; }
};

} // namespace qv

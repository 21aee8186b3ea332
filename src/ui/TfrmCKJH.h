#pragma once

#include "ui/TfrmBaseDataLeftManager.h"

namespace qv {

// The stock-in bill list "入库单据管理" (module mmCKJH), with the settled filter.
class TfrmCKJH : public TfrmBaseDataLeftManager
{
    Q_OBJECT

public:
    static inline const QString kViewWithoutCode = QStringLiteral("请选择一单后点查看。");

    explicit TfrmCKJH(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    QString viewWithoutCodeMessage() const override { return kViewWithoutCode; }
};

} // namespace qv

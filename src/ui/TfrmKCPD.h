#pragma once

#include "ui/TfrmBaseDataLeftManager.h"

namespace qv {

// The stock-count bill list "仓库盘点管理" (module mmCKPD).
class TfrmKCPD : public TfrmBaseDataLeftManager
{
    Q_OBJECT

public:
    static inline const QString kViewWithoutCode = QStringLiteral("请选择一张单后点查看。");

    explicit TfrmKCPD(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    QString viewWithoutCodeMessage() const override { return kViewWithoutCode; }
};

} // namespace qv

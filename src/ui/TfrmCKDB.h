#pragma once

#include "ui/TfrmBaseDataLeftManager.h"

namespace qv {

// The transfer bill list "仓库调货管理" (module mmCKDB).
class TfrmCKDB : public TfrmBaseDataLeftManager
{
    Q_OBJECT

public:
    static inline const QString kViewWithoutCode = QStringLiteral("请选择一张单后点查看。");

    explicit TfrmCKDB(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    QString viewWithoutCodeMessage() const override { return kViewWithoutCode; }
};

} // namespace qv

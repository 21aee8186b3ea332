#pragma once

#include "ui/basedata/PlainListPage.h"

namespace qv {

// The warehouse list "仓库设置" (module mmCkInfo). Adding and changing go through WarehouseDialog; the
// rows it stores show in this list without a refresh.
class WarehouseListPage : public PlainListPage
{
    Q_OBJECT

public:
    static inline const QString kEmpty = QStringLiteral("当前没有仓库信息。");

    WarehouseListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QString moduleMenuName() const override { return QStringLiteral("mmCkInfo"); }
    QString captionTableName() const override { return QStringLiteral("ZLCKINFO"); }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openDialog(bool adding);

    bool m_shown = false;
};

} // namespace qv

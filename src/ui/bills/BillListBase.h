#pragma once

#include "ui/widgets/ListPage.h"

class QAction;
class QMenu;

namespace qv {

// Base of the bill lists: the header grid "DBGridMain" (red text for unaudited bills, footer sums), the
// bill tool bar (新建 … 审核, 去审, 更多, 退出), the header grid's pop-up menu and the paging bar. The bill
// operations are virtual and do nothing here. Pop-up entries, their shortcuts and the double click (which
// views the bill) act only while the tool bar button behind them is enabled and visible.
class BillListBase : public ListPage
{
    Q_OBJECT

public:
    BillListBase(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    virtual void confirmChoice() {}
    virtual void CancelRecord() {}
    // "复制新增" of the stock-in and stock-out lists.
    virtual void CopyRecord() {}

    QMenu* popupMenu() const { return m_popup; }
    QMenu* moreMenu() const { return m_more; }
    // The tool bar button is enabled and visible, so its pop-up entry and shortcut may act.
    bool canUse(const QString& buttonName) const;

protected:
    // Puts "复制新增" second in the pop-up menu (stock-in and stock-out lists); it acts with "新建".
    void addCopyEntry();
    // A tool bar button placed before "更多".
    QToolButton* addToolButton(const QString& name, const QString& caption);
    QAction* addMenuEntry(const QString& name, const QString& caption, const QString& buttonName,
                          const QKeySequence& shortcut = {}, QAction* before = nullptr);

private:
    QMenu* m_popup;
    QMenu* m_more;
};

} // namespace qv

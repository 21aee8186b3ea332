/*
 * Adapts the shared list page to bill lists when it is built. It renames the grid, installs the
 * unaudited-row delegate, reshapes the tool bar and rebuilds the pop-up menu from scratch. Each
 * added menu entry routes to a tool bar button by name, and canUse gates it on that button being
 * enabled and visible. Disabling or hiding a button therefore also silences its entry, its
 * shortcut and, for btnView, the double click. Both menus are found by object name among the
 * page's children, so ListPage must already have created "pmMenu" and "MoreMenu".
 */
#include "ui/bills/BillListBase.h"

#include "ui/bills/UnauditedRowDelegate.h"
#include "ui/widgets/GridView.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace qv {

BillListBase::BillListBase(Session& session, Messenger& messenger, QWidget* parent)
    : ListPage(session, messenger, parent), m_popup(findChild<QMenu*>(QStringLiteral("pmMenu"))),
      m_more(findChild<QMenu*>(QStringLiteral("MoreMenu")))
{
    grid()->setObjectName(QStringLiteral("DBGridMain"));
    grid()->table()->setItemDelegate(new UnauditedRowDelegate(grid()->table()));

    // The bill tool bar: no class button, "新建", and view, print, audit and un-audit in use.
    button(QStringLiteral("btnClass"))->hide();
    button(QStringLiteral("btnAdd"))->setText(QStringLiteral("    新建    "));
    button(QStringLiteral("btnView"))->show();
    button(QStringLiteral("btnPrint"))->show();
    button(QStringLiteral("btnPrint"))->setEnabled(true);
    // Audit and un-audit call virtual methods that do nothing here; each bill list supplies its
    // own.
    connect(addToolButton(QStringLiteral("btnSh"), QStringLiteral("审核")), &QToolButton::clicked, this,
            [this] { confirmChoice(); });
    connect(addToolButton(QStringLiteral("btnNoSh"), QStringLiteral("去审")), &QToolButton::clicked, this,
            [this] { CancelRecord(); });

    // "表格列设置" is N9 on the bill lists.
    if (QAction* columns = m_more->findChild<QAction*>(QStringLiteral("N8")))
        columns->setObjectName(QStringLiteral("N9"));
    for (QAction* a : m_more->actions())
        if (a->text() == QStringLiteral("表格列设置"))
            a->setObjectName(QStringLiteral("N9"));

    // The pop-up menu of the bill lists replaces the one of the base-data lists. The old entries are
    // deleted, not only taken from the menu, so that their shortcuts leave the form too.
    qDeleteAll(m_popup->actions());
    addMenuEntry(QStringLiteral("N1"), QStringLiteral("新增单据"), QStringLiteral("btnAdd"),
                 QKeySequence(Qt::CTRL | Qt::Key_A));
    addMenuEntry(QStringLiteral("N2"), QStringLiteral("修改单据"), QStringLiteral("btnMod"),
                 QKeySequence(Qt::CTRL | Qt::Key_M));
    addMenuEntry(QStringLiteral("N3"), QStringLiteral("删除单据"), QStringLiteral("btnDel"),
                 QKeySequence(Qt::CTRL | Qt::Key_D));
    addMenuEntry(QStringLiteral("N4"), QStringLiteral("查看单据"), QStringLiteral("btnView"));
    addMenuEntry(QStringLiteral("N5"), QStringLiteral("刷新单据"), QStringLiteral("btnRefresh"));
    addMenuEntry(QStringLiteral("N6"), QStringLiteral("导出EXCEL文件"), QStringLiteral("btnExcel"));
    addMenuEntry(QStringLiteral("N7"), QStringLiteral("打印报表"), QStringLiteral("btnPrint"));
    addMenuEntry(QStringLiteral("N10"), QStringLiteral("审核当前单据"), QStringLiteral("btnSh"),
                 QKeySequence(Qt::CTRL | Qt::Key_S));
    addMenuEntry(QStringLiteral("N11"), QStringLiteral("去审当前单据"), QStringLiteral("btnNoSh"),
                 QKeySequence(Qt::CTRL | Qt::Key_O));
    m_popup->addSeparator();
    addMenuEntry(QStringLiteral("N12"), QStringLiteral("关闭当前窗口"), QStringLiteral("btnClose"));

    // A double click views the bill instead of editing it.
    QTableView* table = grid()->table();
    // This drops every connection from the table's double click to this page, including the base
    // page's handler. Without it, a double click would run that handler as well as viewing the
    // bill.
    disconnect(table, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(table, &QAbstractItemView::doubleClicked, this, [this] {
        if (canUse(QStringLiteral("btnView")))
            ViewRecord();
    });
}

QToolButton* BillListBase::addToolButton(const QString& name, const QString& caption)
{
    // New buttons go into btnSet's box layout just before it. Each added button therefore lands
    // after those added earlier and before "更多".
    QToolButton* more = button(QStringLiteral("btnSet"));
    auto* bar = qobject_cast<QBoxLayout*>(more->parentWidget()->layout());
    auto* b = new QToolButton(more->parentWidget());
    b->setObjectName(name);
    b->setText(caption);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(30);
    bar->insertWidget(bar->indexOf(more), b);
    return b;
}

QAction* BillListBase::addMenuEntry(const QString& name, const QString& caption, const QString& buttonName,
                                    const QKeySequence& shortcut, QAction* before)
{
    auto* a = new QAction(caption, m_popup);
    a->setObjectName(name);
    // With a null `before`, the entry is appended at the end of the menu.
    m_popup->insertAction(before, a);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // The action is added to the page itself, so its shortcut fires while the focus is
        // anywhere inside the page, and only there.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a); // the shortcut works anywhere in the form, not only while the menu shows
    }
    connect(a, &QAction::triggered, this, [this, buttonName, name] {
        if (!canUse(buttonName))
            return;
        // N13 is gated on btnAdd but runs CopyRecord instead of clicking the button.
        if (name == QStringLiteral("N13"))
            CopyRecord();
        else
            button(buttonName)->click();
    });
    return a;
}

void BillListBase::addCopyEntry()
{
    // If N2 is not found, `second` is null and "复制新增" goes at the end instead.
    QAction* second = m_popup->findChild<QAction*>(QStringLiteral("N2"));
    addMenuEntry(QStringLiteral("N13"), QStringLiteral("复制新增"), QStringLiteral("btnAdd"), {}, second);
}

bool BillListBase::canUse(const QString& buttonName) const
{
    const QToolButton* b = button(buttonName);
    // isVisibleTo(this) judges visibility relative to the page. A button the page hid counts as
    // unusable, while a hidden page does not make its buttons count as hidden.
    return b && b->isEnabled() && b->isVisibleTo(this);
}

} // namespace qv

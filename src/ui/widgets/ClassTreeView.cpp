/*
 * Fills a one-column tree from ClassTreeService: a root with id 0 and, below it, one item per
 * class that carries its id and its parent's id in two user roles. reload() rebuilds the tree with
 * signals blocked, then emits one classChosen({}). After that, each change of current item emits
 * the chosen class with all its descendants. The query methods read the current item and treat the
 * root, the item without a parent, as no class.
 */
#include "ui/widgets/ClassTreeView.h"

#include "core/Error.h"
#include "core/Messenger.h"

#include <QAction>
#include <QHeaderView>

namespace qv {

namespace {
// Item data roles: the class id, and the id of the class above it. The root has no parent role
// set, so it reads as 0.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kParentRole = Qt::UserRole + 2;
} // namespace

ClassTreeView::ClassTreeView(ClassTreeService::Tree tree, const QString& refreshCaption,
                             const QString& refreshName, QWidget* parent)
    : QTreeWidget(parent), m_tree(tree), m_refresh(new QAction(refreshCaption, this))
{
    setObjectName(QStringLiteral("tvClass"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_refresh->setObjectName(refreshName);
    addAction(m_refresh);
    connect(m_refresh, &QAction::triggered, this, &ClassTreeView::reloadRequested);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // A null current item sends nothing.
        if (current)
            Q_EMIT classChosen(selectedIdsWithDescendants());
    });
}

void ClassTreeView::addChildren(QTreeWidgetItem* parent, const ClassTreeService::Node& node)
{
    for (const auto& child : node.children) {
        auto* item = new QTreeWidgetItem(parent, QStringList{child->name});
        item->setData(0, kIdRole, child->id);
        item->setData(0, kParentRole, node.id);
        // A class whose stored parent was not found gets a tooltip naming the missing parent id.
        if (child->misplaced)
            item->setToolTip(0, QStringLiteral("上级类别 %1 不存在").arg(child->parentId));
        addChildren(item, *child);
    }
}

void ClassTreeView::reload(db::Connection& con, Messenger& messenger)
{
    // Blocking keeps clear() and setCurrentItem() from emitting classChosen for in-between states.
    // Unblocking before the error box and the final emit means listeners see exactly one
    // classChosen, with an empty list.
    QSignalBlocker quiet(this);
    clear();
    auto* root = new QTreeWidgetItem(this, QStringList{ClassTreeService::kRootName});
    root->setData(0, kIdRole, qint64(0));
    QString failure;
    try {
        // Rows with a lost parent come back under the root, so they can be seen and deleted; the message
        // that names them is shown once.
        addChildren(root, *ClassTreeService(con).loadTree(m_tree, &failure));
    } catch (const Error& e) {
        failure = e.message();
    }
    expandAll();
    setCurrentItem(root);
    quiet.unblock();
    if (!failure.isEmpty())
        messenger.error(failure);
    Q_EMIT classChosen({});
}

std::optional<qint64> ClassTreeView::selectedId() const
{
    const QTreeWidgetItem* item = currentItem();
    if (!item || !item->parent())
        return std::nullopt;
    return item->data(0, kIdRole).toLongLong();
}

// Preorder: the item's own id comes first, then each child subtree in turn. For class 3 with
// children 5 and 7, where 5 has child 9, the list is 3, 5, 9, 7.
void ClassTreeView::collect(const QTreeWidgetItem* item, QList<qint64>& out)
{
    out.append(item->data(0, kIdRole).toLongLong());
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), out);
}

QList<qint64> ClassTreeView::selectedIdsWithDescendants() const
{
    QList<qint64> ids;
    const QTreeWidgetItem* item = currentItem();
    if (item && item->parent())
        collect(item, ids);
    return ids;
}

ClassTreeService::Selection ClassTreeView::selection() const
{
    ClassTreeService::Selection s;
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return s;
    s.any = true;
    // root is true for the item without a parent; its id and parentId both read 0.
    s.root = item->parent() == nullptr;
    s.text = item->text(0);
    s.id = item->data(0, kIdRole).toLongLong();
    s.parentId = item->data(0, kParentRole).toLongLong();
    return s;
}

QString ClassTreeView::selectedReference() const
{
    const std::optional<qint64> id = selectedId();
    if (!id)
        return {};
    // Example: class 12 named 饮料 gives "12)饮料".
    return QStringLiteral("%1)%2").arg(*id).arg(currentItem()->text(0));
}

} // namespace qv

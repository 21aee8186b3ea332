/*
 * An operator list in a grid with the selected operator's rights tree beside it. refresh fills
 * m_rows from OperatorStore::list, reselects the code that was current (or the first row) and
 * calls loadRights, which rebuilds the tree for the current row. A cell click also calls
 * loadRights. m_rows runs parallel to the grid rows, so currentCode and the name lookups index it
 * by the current row. Adding and editing run OperatorDialog through m_runDialog and refresh
 * afterwards. Rights are saved by walking the tree into pairs of key and state.
 */
#include "ui/admin/UserManagerPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "ui/admin/OperatorDialog.h"
#include "ui/dialogs/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// Tree items hold their node's mainKey under this role; itemFor and saveRights read it back.
constexpr int kKeyRole = Qt::UserRole;

// Maps 1 to checked, 2 to partly checked and any other value to unchecked; a stored 3 shows
// unchecked. canPopOf below is the reverse, so 0, 1 and 2 survive a round trip.
Qt::CheckState stateOf(int canPop)
{
    return canPop == 1 ? Qt::Checked : canPop == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int canPopOf(Qt::CheckState s)
{
    return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
}

} // namespace

UserManagerPage::UserManagerPage(Session& session, Messenger& messenger, QWidget* parent)
    : ModulePage(session, parent), m_messenger(messenger), m_grid(new QTableWidget(this)),
      m_tree(new QTreeWidget(this)), m_toolBar(new QWidget(this))
{
    setObjectName(QStringLiteral("TfrmUserManager"));
    setWindowTitle(QStringLiteral("操作员权限管理"));
    // The bar's layout must exist before the first addButton call, because addButton adds to
    // m_toolBar->layout().
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    m_toolBar->setObjectName(QStringLiteral("ttBar"));
    connect(addButton(QStringLiteral("btnAdd"), QStringLiteral("      新建      ")), &QToolButton::clicked,
            this, &UserManagerPage::addOperator);
    connect(addButton(QStringLiteral("btnMod"), QStringLiteral("修改")), &QToolButton::clicked, this,
            &UserManagerPage::editOperator);
    connect(addButton(QStringLiteral("btnDel"), QStringLiteral("删除")), &QToolButton::clicked, this,
            &UserManagerPage::deleteOperator);
    connect(addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新")), &QToolButton::clicked, this,
            &UserManagerPage::refresh);
    connect(addButton(QStringLiteral("btnSave"), QStringLiteral("保存权限")), &QToolButton::clicked, this,
            &UserManagerPage::saveRights);
    connect(addButton(QStringLiteral("btnAll"), QStringLiteral("全选")), &QToolButton::clicked, this,
            &UserManagerPage::selectAll);
    connect(addButton(QStringLiteral("btnClear"), QStringLiteral("全清")), &QToolButton::clicked, this,
            &UserManagerPage::clearAll);
    connect(addButton(QStringLiteral("btnClose"), QStringLiteral("退出")), &QToolButton::clicked, this,
            &QWidget::close);
    bar->addStretch();

    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("操作员编码"), QStringLiteral("操作员名称"),
                                       QStringLiteral("状态"), QStringLiteral("描述说明")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // Only a click on a cell reloads the tree. Moving the current row with the keyboard does not
    // call loadRights.
    connect(m_grid, &QTableWidget::cellClicked, this, [this] { loadRights(); });

    m_tree->setObjectName(QStringLiteral("tvQX"));
    m_tree->setHeaderHidden(true);
    auto* expand = new QRadioButton(QStringLiteral("全部展开"), this);
    expand->setObjectName(QStringLiteral("rbExpand"));
    auto* collapse = new QRadioButton(QStringLiteral("全部收缩"), this);
    collapse->setObjectName(QStringLiteral("rbCollapse"));
    expand->setChecked(true);
    // The radios are auto-exclusive, so checking "全部收缩" delivers toggled(false) here and the tree
    // collapses. loadRights always expands the tree again after a rebuild.
    connect(expand, &QRadioButton::toggled, this,
            [this](bool on) { on ? m_tree->expandAll() : m_tree->collapseAll(); });
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* radios = new QHBoxLayout;
    radios->addWidget(expand);
    radios->addWidget(collapse);
    radios->addStretch();
    rightLayout->addLayout(radios);
    rightLayout->addWidget(m_tree);

    auto* split = new QSplitter(this);
    split->addWidget(m_grid);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_toolBar);
    layout->addWidget(split, 1);

    // Adding and editing both go through this callable. The dialog lives on the stack and its exec
    // result is ignored, because the callers refresh either way. setChange may throw, which the
    // callers catch with guarded.
    m_runDialog = [this](bool isNew, const QString& code) {
        OperatorDialog dialog(this->session(), m_messenger, this);
        if (isNew)
            dialog.setNew();
        else
            dialog.setChange(code);
        dialog.exec();
    };
    refresh();
}

QToolButton* UserManagerPage::addButton(const QString& name, const QString& caption)
{
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->layout()->addWidget(b);
    return b;
}

QToolButton* UserManagerPage::button(const QString& name) const
{
    // Finds a tool button by object name among the bar's children, or returns nullptr if there is
    // none.
    return m_toolBar->findChild<QToolButton*>(name);
}

// Returns an empty string when there is no current row or the row lies outside m_rows.
QString UserManagerPage::currentCode() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).code : QString();
}

// Walks the whole tree and returns the first item whose stored key matches, or nullptr. An item
// with no stored key reads as 0.
QTreeWidgetItem* UserManagerPage::itemFor(int mainKey) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kKeyRole).toInt() == mainKey)
            return *it;
    return nullptr;
}

// The current code is saved first so the same operator stays selected. If list fails, the grid
// keeps its old rows and the tree is not reloaded. Example: if the selected "003" is now at row 2,
// row 2 is selected; if it has gone, row 0 is selected.
void UserManagerPage::refresh()
{
    const QString keep = currentCode();
    if (!guarded(m_messenger, sameBox(Notice::Box::Error),
                 [&] { m_rows = OperatorStore(session().connection(), session().curUserCode).list(); }))
        return;
    m_grid->setRowCount(int(m_rows.size()));
    int current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const OperatorInfo& o = m_rows.at(i);
        const QStringList cells = {o.code, o.name, o.inUse ? QStringLiteral("使用") : QStringLiteral("停用"),
                                   o.note};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        if (o.code == keep)
            current = i;
    }
    if (current >= 0)
        m_grid->selectRow(current);
    loadRights();
}

// The tree is cleared first, so with no selection it stays empty. Nodes must arrive parents before
// children: a node whose upKey has not been built yet is skipped, and so are its descendants. An
// upKey of 0 makes a top-level item.
void UserManagerPage::loadRights()
{
    m_tree->clear();
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    guarded(m_messenger, QString(), [&] {
        const QList<RightNode> nodes =
            OperatorStore(session().connection(), session().curUserCode).rights(code);
        m_tree->setUpdatesEnabled(false);
        QHash<int, QTreeWidgetItem*> built;
        QList<std::pair<QTreeWidgetItem*, int>> states;
        for (const RightNode& n : nodes) {
            QTreeWidgetItem* parent = nullptr;
            if (n.upKey != 0) {
                parent = built.value(n.upKey);
                if (!parent)
                    continue; // its parent is not there: left out
            }
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            item->setText(0, n.chName);
            // The marking applies only to nodes with ifForm 1 whose enName is mmSQL in any letter
            // case.
            if (n.ifForm == 1 && n.enName.compare(QLatin1String("mmSQL"), Qt::CaseInsensitive) == 0) {
                // The console runs any statement: whoever has it can rewrite operators and rights.
                item->setText(0, n.chName + QStringLiteral("（可改写操作员和权限，仅限管理员）"));
                item->setToolTip(0, QStringLiteral("SQL脚本维护工具可执行任意语句，能改写操作员、密码和权限；"
                                                   "得到它的操作员等同于系统管理员，请只授予管理员。"));
            }
            item->setData(0, kKeyRole, n.mainKey);
            // With auto-tristate, a parent's shown state is derived from its children, and setting
            // a parent pushes its state down to them.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            built.insert(n.mainKey, item);
            states.append({item, n.canPop});
        }
        // Leaves first: a parent's state follows its children.
        for (const auto& [item, canPop] : states)
            if (item->childCount() == 0)
                item->setCheckState(0, stateOf(canPop));
        // A parent gets its own stored canPop only when the check state it reads is still null.
        for (const auto& [item, canPop] : states)
            if (item->childCount() > 0 && item->data(0, Qt::CheckStateRole).isNull())
                item->setCheckState(0, stateOf(canPop));
        m_tree->expandAll();
        m_tree->setUpdatesEnabled(true);
    });
}

void UserManagerPage::addOperator()
{
    // Only the admin may add operators. The list is refreshed after the dialog whether or not
    // anything was saved.
    if (!OperatorStore::isAdminCode(session().curUserCode)) {
        m_messenger.warning(QStringLiteral("您不是系统管理员，不能修改其它操作员信息。"));
        return;
    }
    guarded(m_messenger, QString(), [&] { m_runDialog(true, QString()); });
    refresh();
}

void UserManagerPage::editOperator()
{
    const QString code = currentCode();
    if (code.isEmpty()) {
        m_messenger.warning(QStringLiteral("请选中表格中的操作员。"));
        return;
    }
    // A non-admin may edit only their own row. The session code is trimmed before comparing it
    // with the grid's code.
    if (!OperatorStore::isAdminCode(session().curUserCode) && code != session().curUserCode.trimmed()) {
        m_messenger.warning(QStringLiteral("您不是系统管理员，不能修改其它操作员信息。"));
        return;
    }
    guarded(m_messenger, QString(), [&] { m_runDialog(false, code); });
    refresh();
}

void UserManagerPage::deleteOperator()
{
    const QString code = currentCode();
    if (code.isEmpty()) {
        m_messenger.warning(QStringLiteral("请选择一个操作员。"));
        return;
    }
    // The checks run in order: a row is selected, the current user is the admin, the target is not
    // the admin, and the user confirms. Only then is the store called.
    if (!OperatorStore::isAdminCode(session().curUserCode)) {
        m_messenger.warning(QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"));
        return;
    }
    if (OperatorStore::isAdminCode(code)) {
        m_messenger.warning(QStringLiteral("系统内置的管理员帐号不能删除。"));
        return;
    }
    // currentCode was non-empty, so the current row indexes a valid entry of m_rows.
    const QString name = m_rows.at(m_grid->currentRow()).name;
    if (!m_messenger.question(QStringLiteral("确定要从系统中删除操作员：") + name + QStringLiteral(" 吗？")))
        return;
    guarded(
        m_messenger,
        {{Notice::Box::Warning}, ErrorBox::only(Notice::Box::Error, QStringLiteral("删除失败，请重试。"))},
        [&] {
            OperatorStore(session().connection(), session().curUserCode).remove(code);
            m_messenger.plain(QStringLiteral("已成功删除该操作员。"));
        });
    refresh();
}

void UserManagerPage::saveRights()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The admin's rights are never saved from here, whoever is logged in. A non-admin may save
    // only their own rights.
    if (OperatorStore::isAdminCode(code)) {
        m_messenger.warning(QStringLiteral("当前选中的为系统管理员，不能更改权限。"));
        return;
    }
    if (!OperatorStore::isAdminCode(session().curUserCode) && code != session().curUserCode.trimmed()) {
        m_messenger.warning(QStringLiteral("您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。"));
        return;
    }
    const QString name = m_rows.at(m_grid->currentRow()).name;
    if (!m_messenger.question(QStringLiteral("确定要更改操作员：") + name + QStringLiteral(" 的权限吗？")))
        return;
    // Every item in the tree, parents included, gives one pair in walk order. A partly checked
    // parent is sent as 2.
    QList<std::pair<int, int>> states;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        states.append({(*it)->data(0, kKeyRole).toInt(), canPopOf((*it)->checkState(0))});
    try {
        OperatorStore(session().connection(), session().curUserCode).saveRights(code, states);
        m_messenger.plain(QStringLiteral("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。"));
    } catch (const Error& e) {
        // Stays a catch: after the box the ticks go back to the rights that are stored.
        if (e.kind() == Error::Kind::Invalid)
            m_messenger.warning(e.message());
        else
            m_messenger.error(QStringLiteral("保存操作员权限失败，请重试。"));
        // After either box, the tree is rebuilt from the stored rights, dropping the unsaved
        // ticks.
        loadRights();
    }
}

// Only top-level items are set; auto-tristate carries the state down to every child.
void UserManagerPage::setAll(bool checked)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// The store's check may throw, in which case the tree is left as it was and a warning shows.
// Ticking changes only the screen until saveRights is used.
void UserManagerPage::selectAll()
{
    guarded(m_messenger, sameBox(Notice::Box::Warning), [&] {
        OperatorStore(session().connection(), session().curUserCode).checkMaySelectAll(currentCode());
        setAll(true);
    });
}

void UserManagerPage::clearAll()
{
    guarded(m_messenger, sameBox(Notice::Box::Warning), [&] {
        OperatorStore(session().connection(), session().curUserCode).checkMayClearAll(currentCode());
        setAll(false);
    });
}

} // namespace qv

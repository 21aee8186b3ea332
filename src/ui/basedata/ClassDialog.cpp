/*
 * Shows a modal chooser over one class tree and lets the user add, rename and delete classes in
 * it. The constructor builds only the button column. load(), which ShowMe() calls, creates or
 * swaps the ClassTreeView that matches the table's tree kind and puts it left of the buttons;
 * until then m_tree is null and every slot returns at once. Each add, rename or delete goes
 * through ClassTreeService and ends with a reload of the tree. chooseClicked stores the selected
 * reference in m_chosenClass and accepts, and GetClass() hands that back after exec().
 */
#include "ui/basedata/ClassDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/ClassTreeService.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/EnterKeyFilter.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/UiFont.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace qv {

namespace {

// setUniformRowHeights in dressTree lets the view use this one height for every row.
constexpr int kRowHeight = 22;

// Every row of the class tree is 22 pixels high.
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the width the style computes and replaces only the height, so text width still drives
    // horizontal sizing.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kRowHeight);
        return size;
    }
};

// Captions passed with the error box to guarded() for failed saves and deletes.
const QString kFailedSave = QStringLiteral("保存失败：");
const QString kFailedDelete = QStringLiteral("删除失败：");

} // namespace

// The flags give a fixed-size window with a title, a system menu and a close button. No tree
// exists yet; load() later inserts it at index 0 of the layout built here.
ClassDialog::ClassDialog(Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_session(session), m_messenger(messenger)
{
    setObjectName(QStringLiteral("frmClassSelect"));
    setWindowTitle(QStringLiteral("选择"));
    setFont(programFont(9));

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    // setMinimumWidth comes after FormUtil::setUpDialogButtons, so its 110 pixels replace any
    // minimum width set there.
    auto addButton = [&](const char* name, const QString& caption, void (ClassDialog::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(30);
        FormUtil::setUpDialogButtons({b});
        b->setMinimumWidth(110);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    addButton("btnYes", QStringLiteral("选择分类"), &ClassDialog::chooseClicked);
    // Extra gap between the choose button and the four editing buttons.
    buttons->addSpacing(12);
    addButton("btnRootAdd", QStringLiteral("新增同级分类"), &ClassDialog::addBesideClicked);
    addButton("btnSubAdd", QStringLiteral("新增下级分类"), &ClassDialog::addBelowClicked);
    addButton("BitBtn1", QStringLiteral("修改当前分类"), &ClassDialog::renameClicked);
    addButton("btnNo", QStringLiteral("删除当前分类"), &ClassDialog::deleteClicked);
    buttons->addStretch(1);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(10);
    box->addLayout(buttons);
    setFixedSize(420, 380);
}

namespace {

// The tree of the dialog: read-only, rows 22 pixels high, the selection kept visible when the tree loses
// the focus and the selected class written in red.
void dressTree(ClassTreeView* tree)
{
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setItemDelegate(new RowHeightDelegate(tree));
    tree->setUniformRowHeights(true);
    QPalette p = tree->palette();
    const QColor selection(0xd9, 0xea, 0xfb);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, selection);
        p.setColor(group, QPalette::HighlightedText, Qt::red);
    }
    tree->setPalette(p);
}

} // namespace

// A table that treeOfClassTable does not know still gets a Product tree, so the dialog always has
// a view. The view is rebuilt only when its kind differs from the one needed; loading a table of
// the same kind again only reloads it.
void ClassDialog::load(const QString& classTable)
{
    m_classTable = classTable;
    // Clearing the previous choice makes GetClass() return empty unless a class is chosen in this
    // showing.
    m_chosenClass.clear();
    const std::optional<ClassTreeService::Tree> kind = ClassTreeService::treeOfClassTable(classTable);
    const ClassTreeService::Tree treeKind = kind.value_or(ClassTreeService::Tree::Product);
    if (!m_tree || m_tree->tree() != treeKind) {
        auto* fresh = new ClassTreeView(treeKind, QStringLiteral("刷新类别"), QStringLiteral("N1"), this);
        dressTree(fresh);
        fresh->setContextMenuPolicy(Qt::NoContextMenu);
        // Enter and double-click both act as the choose button.
        EnterKeyFilter::install(fresh, [this] { chooseClicked(); });
        connect(fresh, &QTreeWidget::itemDoubleClicked, this, [this] { chooseClicked(); });
        // The layout is the QHBoxLayout from the constructor. replaceWidget keeps the old view's
        // place and stretch but does not delete the view, so it is deleted here.
        auto* box = static_cast<QHBoxLayout*>(layout());
        if (m_tree) {
            box->replaceWidget(m_tree, fresh);
            delete m_tree;
        } else {
            // Stretch 1 gives the tree all the width the button column leaves.
            box->insertWidget(0, fresh, 1);
        }
        m_tree = fresh;
    }
    if (kind) {
        m_tree->reload(m_session.connection(), m_messenger);
        return;
    }
    // A table that holds no class tree: only the root shows, and the database's refusal is reported.
    m_tree->clear();
    m_tree->setCurrentItem(new QTreeWidgetItem(m_tree, QStringList{ClassTreeService::kRootName}));
    m_messenger.error(QStringLiteral("表 %1 不是类别表。").arg(classTable));
}

// Returns empty when the dialog is closed without a choice, because load() cleared m_chosenClass
// and only chooseClicked sets it.
QString ClassDialog::ShowMe(const QString& classTable)
{
    load(classTable);
    exec();
    return GetClass();
}

void ClassDialog::chooseClicked()
{
    if (!m_tree)
        return;
    const ClassTreeService::Selection s = m_tree->selection();
    // A missing selection or blank text is refused first. The root is never a valid choice. Only
    // after both checks is the reference stored and the dialog accepted.
    if (!s.any || s.text.isEmpty()) {
        m_messenger.information(QStringLiteral("还没有选中类别，请点击列表中选中一个类别再点此按钮。"));
        return;
    }
    if (s.root) {
        m_messenger.information(QStringLiteral("最顶级类别为系统默认，不能选择：请选择它下面的一个类别，或点“新增下级分类”先添加一个。"));
        return;
    }
    m_chosenClass = m_tree->selectedReference();
    accept();
}

namespace {

// Adds a class where `decision` puts it, or shows why not; the tree is reloaded after every attempt.
void addClass(Session& session, Messenger& messenger, ClassTreeView* tree, const QString& table,
              const ClassTreeService::Decision& decision)
{
    // A Decision without parentId carries the refusal text to show instead.
    if (!decision.parentId) {
        messenger.information(decision.refusal);
        return;
    }
    const std::optional<ClassTreeService::Tree> kind = ClassTreeService::treeOfClassTable(table);
    QString name;
    // Cancelling, a blank name or a table that is not a class table returns here, before anything
    // is written.
    if (!messenger.input(QStringLiteral("增加分类"), QStringLiteral("请输入该分类下的不同名称分类："),
                         name) ||
        name.trimmed().isEmpty() || !kind)
        return;
    // Errors thrown by the add go to guarded with the save-failure caption. The reload that
    // follows runs either way.
    guarded(messenger, sameBox(Notice::Box::Error, kFailedSave),
            [&] { ClassTreeService(session.connection()).addClass(*kind, *decision.parentId, name); });
    tree->reload(session.connection(), messenger);
}

} // namespace

void ClassDialog::addBesideClicked()
{
    if (!m_tree)
        return;
    // ClassTreeService works out the parent from the current selection. A refusal comes back
    // inside the Decision.
    addClass(m_session, m_messenger, m_tree, m_classTable,
             ClassTreeService::sameLevelParent(m_tree->selection()));
}

void ClassDialog::addBelowClicked()
{
    if (!m_tree)
        return;
    addClass(m_session, m_messenger, m_tree, m_classTable, ClassTreeService::childParent(m_tree->selection()));
}

void ClassDialog::renameClicked()
{
    if (!m_tree)
        return;
    const ClassTreeService::Selection s = m_tree->selection();
    // An empty refusal means the rename may go ahead.
    const QString refusal = ClassTreeService::renameRefusal(s);
    if (!refusal.isEmpty()) {
        m_messenger.information(refusal);
        return;
    }
    const std::optional<ClassTreeService::Tree> kind = ClassTreeService::treeOfClassTable(m_classTable);
    // The prompt starts with the current name.
    QString name = s.text;
    if (!m_messenger.input(QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), name) || !kind)
        return;
    // Nothing is written for a blank name or one equal to the old name after trimming; for
    // example, " Tools " typed over "Tools" does nothing.
    if (name.trimmed().isEmpty() || name.trimmed() == s.text.trimmed())
        return;
    guarded(m_messenger, sameBox(Notice::Box::Error, kFailedSave), [&] {
        // The success message shows only when renameClass returns true.
        if (ClassTreeService(m_session.connection()).renameClass(*kind, s.id, s.text, name))
            m_messenger.information(QStringLiteral("修改成功"));
    });
    m_tree->reload(m_session.connection(), m_messenger);
}

void ClassDialog::deleteClicked()
{
    if (!m_tree)
        return;
    const std::optional<ClassTreeService::Tree> kind = ClassTreeService::treeOfClassTable(m_classTable);
    if (!kind)
        return;
    // The user confirms before the service's refusal rules are checked.
    if (!m_messenger.question(QStringLiteral("是否删除当前选中的类别？")))
        return;
    const ClassTreeService::Selection s = m_tree->selection();
    const QString refusal = ClassTreeService::deleteRefusal(s);
    if (!refusal.isEmpty()) {
        m_messenger.information(refusal);
        return;
    }
    // The store's refusals (subclasses, base data that uses the class) are the short messages of this
    // dialog; anything else is a failure of the delete itself.
    guarded(m_messenger, {{Notice::Box::Information}, {Notice::Box::Error, kFailedDelete}},
            [&] { ClassTreeService(m_session.connection()).deleteClass(*kind, s.id); });
    m_tree->reload(m_session.connection(), m_messenger);
}

} // namespace qv

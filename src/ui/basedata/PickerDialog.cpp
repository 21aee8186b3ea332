/*
 * Builds and drives a modal picker. The constructor lays out the toolbar, the search box with its
 * hint, the class tree, the paging bar and the grid, and wires them to loadWith, which stores the
 * condition and fetches page zero. fetchPage is the one place rows enter the grid, through the
 * subclass's fetch; paging moves m_pageIndex and fetches again with the same m_condition. The tree
 * loads once, on load() or the first show, and its root selection gives the first listing.
 * choose() runs exec and reports m_chosen, which only selectClicked and addClicked set before
 * accepting.
 */
#include "ui/basedata/PickerDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/layout/FieldCaptions.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/ListPage.h"
#include "ui/widgets/PageBar.h"
#include "ui/widgets/SearchHint.h"
#include "ui/widgets/UiFont.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

PickerDialog::PickerDialog(Session& session, Messenger& messenger, ClassTreeService::Tree tree,
                               QWidget* parent)
    : QDialog(parent), m_session(session), m_messenger(messenger),
      m_tree(new ClassTreeView(tree, QStringLiteral("刷新类别"), QStringLiteral("N16"))),
      m_edtCustom(new QLineEdit), m_grid(new GridView), m_lbPage(new QLabel), m_lbTotal(new QLabel),
      m_lbCount(new QLabel)
{
    setFont(programFont(9));
    resize(900, 560);

    auto* toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ttBar"));
    toolBar->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    connect(addButton(toolBar, "btnSelect", QStringLiteral("       选择       ")), &QToolButton::clicked,
            this, &PickerDialog::selectClicked);
    connect(addButton(toolBar, "btnAddUnit", QStringLiteral("新增")), &QToolButton::clicked, this,
            &PickerDialog::addClicked);
    connect(addButton(toolBar, "btnClose", QStringLiteral("关闭")), &QToolButton::clicked, this,
            &QDialog::reject);
    bar->addSpacing(12);
    // The search box is created without a parent in the initializer list, so it is put on the
    // toolbar here.
    m_edtCustom->setParent(toolBar);
    m_edtCustom->setObjectName(QStringLiteral("edtCustom"));
    m_edtCustom->setMinimumWidth(380);
    // A search from the hint carries no class ids, so a typed key searches all classes, whatever
    // the tree shows.
    m_hint = new SearchHint(m_edtCustom, kHint, m_grid->table(), [this](const QString& typed) {
        loadWith(PickerCondition{{}, typed});
    });
    bar->addWidget(m_edtCustom);
    bar->addStretch(1);

    auto* pageBar = new QFrame(this);
    PageBar::build(
        pageBar, m_lbPage, m_lbTotal, m_lbCount, [this] { previousPage(); }, [this] { nextPage(); },
        [this] { changePageSize(); });

    m_grid->setObjectName(QStringLiteral("gdGrid"));
    m_grid->applySettings(session.settings());
    QTableView* table = m_grid->table();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Filtered so that Return and Enter choose the current row; see eventFilter.
    table->installEventFilter(this);
    connect(table, &QAbstractItemView::doubleClicked, this, &PickerDialog::selectClicked);

    auto* right = new QWidget;
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(0);
    rightBox->addWidget(pageBar);
    rightBox->addWidget(m_grid, 1);

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("Splitter1"));
    body->setChildrenCollapsible(false);
    m_tree->setMinimumWidth(150);
    body->addWidget(m_tree);
    body->addWidget(right);
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    body->setSizes({180, 720});

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(toolBar);
    box->addWidget(body, 1);

    connect(m_tree, &ClassTreeView::reloadRequested, this,
            [this] { m_tree->reload(m_session.connection(), m_messenger); });
    // A chosen class clears the key, so a class filter and a typed search are never combined.
    connect(m_tree, &ClassTreeView::classChosen, this, [this](const QList<qint64>& ids) {
        loadWith(PickerCondition{ids, QString()});
    });

    m_hint->setShown(true);
    updateLabels();
    table->setFocus();
}

QToolButton* PickerDialog::addButton(QWidget* bar, const char* name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(30);
    bar->layout()->addWidget(b);
    return b;
}

void PickerDialog::ensureTree()
{
    if (m_treeLoaded)
        return;
    // The flag is set before the reload, so the tree is reloaded at most once, even when that
    // reload fails.
    m_treeLoaded = true;
    m_tree->reload(m_session.connection(), m_messenger); // selects the root, which loads the list
}

void PickerDialog::load(const QString& key)
{
    // The tree goes first because its root selection fetches a listing; the key search that
    // follows replaces that listing instead of being overwritten by it.
    ensureTree();
    const QString k = key.trimmed();
    if (k.isEmpty())
        return;
    m_hint->setShown(false);
    m_edtCustom->setText(k);
    loadWith(PickerCondition{{}, k});
}

bool PickerDialog::choose()
{
    m_chosen = false;
    // Nothing to pick from yet (a new shop's first bill): the picker opens on adding one; closing that
    // without saving leaves the empty picker.
    QTimer::singleShot(0, this, [this] {
        // This check runs once exec's event loop has started, when the dialog is visible and the
        // first listing has been fetched by the tree load in showEvent.
        if (isVisible() && rowCount() == 0 && m_condition.key.isEmpty() && m_condition.classIds.isEmpty())
            addClicked();
    });
    return exec() == QDialog::Accepted && m_chosen;
}

int PickerDialog::rowCount() const
{
    return m_grid->model()->rowCount();
}

std::optional<db::Row> PickerDialog::chosen() const
{
    if (!m_chosen)
        return std::nullopt;
    const QModelIndex current = m_grid->table()->currentIndex();
    // After a reload to a shorter page, the current index can point past the rows, which gives no
    // row.
    if (!current.isValid() || current.row() >= rowCount())
        return std::nullopt;
    return m_grid->model()->row(current.row());
}

void PickerDialog::selectClicked()
{
    if (rowCount() == 0) {
        m_messenger.warning(emptyMessage());
        return;
    }
    // With rows present but no current index, the first row is taken so that chosen() returns a
    // row.
    if (!m_grid->table()->currentIndex().isValid())
        m_grid->table()->selectRow(0);
    m_chosen = true;
    accept();
}

void PickerDialog::addClicked()
{
    const QString code = addRecord();
    if (code.isEmpty()) {
        // Nothing was stored, so the condition is cleared and page zero of all rows in use is
        // shown again.
        loadWith(PickerCondition{});
        return;
    }
    // What the user just added is what they wanted to pick.
    PickerCondition c;
    c.key = code;
    loadWith(c);
    // Only a row whose trimmed code equals the new code is chosen. If no row on the first page
    // matches, the picker stays open on the search result.
    for (int r = 0; r < rowCount(); ++r)
        if (m_grid->model()->row(r).text(codeField()).trimmed() == code) {
            m_grid->table()->selectRow(r);
            m_chosen = true;
            accept();
            return;
        }
}

void PickerDialog::loadWith(const PickerCondition& condition)
{
    m_condition = condition;
    m_pageIndex = 0;
    fetchPage();
}

void PickerDialog::fetchPage()
{
    try {
        // A page-size setting of zero or less still fetches one row per page.
        m_grid->model()->setRows(fetch(m_condition, m_pageIndex, qMax(1, m_session.settings().iPageSize)));
    } catch (const Error& e) {
        // Stays a catch: the grid is emptied before the box, so it never shows rows of another page.
        m_grid->model()->setRows({});
        m_messenger.information(errorPrefix() + e.message());
    }
    // After each fetch the first row is current, so Enter and the select button work without a
    // click.
    if (rowCount() > 0)
        m_grid->table()->selectRow(0);
    updateLabels();
}

void PickerDialog::updateLabels()
{
    PageBar::showCounts(m_lbPage, m_lbTotal, m_lbCount, m_pageIndex, m_session.settings().iPageSize,
                        rowCount());
}

void PickerDialog::previousPage()
{
    // On page zero with no rows there is nothing to go back to. Past the last page, where the page
    // came back empty, it steps back, e.g. from an empty page 3 to page 2.
    if (rowCount() == 0 && m_pageIndex == 0)
        return;
    m_pageIndex = qMax(0, m_pageIndex - 1);
    fetchPage();
}

void PickerDialog::nextPage()
{
    // Stops only at an empty page, so paging forward can reach one empty page past the last one.
    if (rowCount() == 0)
        return;
    ++m_pageIndex;
    fetchPage();
}

void PickerDialog::changePageSize()
{
    const std::optional<int> size = PageBar::askPageSize(m_messenger, m_session.settings().iPageSize);
    // A cancelled prompt, or a size that could not be stored, leaves paging as it is; a new size
    // restarts at page zero.
    if (!size || !PageBar::storePageSize(m_session, m_messenger, *size))
        return;
    m_pageIndex = 0;
    fetchPage();
}

void PickerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ensureTree();
    // Layout and captions are applied on the first show only, so later shows keep what the user
    // changed.
    if (!m_layoutApplied) {
        m_layoutApplied = true;
        m_grid->restoreLayout(m_session.programFolder(), objectName());
        m_grid->model()->applyCaptions(m_session.fieldCaptions(),
                                       FieldCaptions::Filter{captionTable(), std::nullopt, std::nullopt});
        m_grid->table()->setFocus();
    }
}

void PickerDialog::done(int result)
{
    try {
        // Saving the layout here covers every way of closing, whether through select, the close
        // button or the window itself.
        m_grid->saveLayout(m_session.programFolder(), objectName());
    } catch (const Error&) {
        // a layout that cannot be written is not worth a message
    }
    QDialog::done(result);
}

bool PickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->table() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            selectClicked();
            // The key is consumed, so it does not go on to the dialog's own key handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool PickerDialog::isHintShown() const
{
    return m_hint->isShown();
}

} // namespace qv

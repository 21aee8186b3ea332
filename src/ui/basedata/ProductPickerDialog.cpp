/*
 * Runs a modal product picker: a class tree on the left, a keyword search box and a paged,
 * checkable product grid on the right. A class click or a typed search builds a new
 * ProductPicker::Select and resets to page 0; fetchPage then reads one page into the grid and
 * refreshes the page labels. The tree and the saved layout load once, on the first
 * prepare/load/show, and the bill kind decides which price columns show. Choosing ticks at least
 * one row, sets m_chosen and accepts. chosenRows and chosen return rows only after that.
 */
#include "ui/basedata/ProductPickerDialog.h"

#include "ui/basedata/ProductListPage.h"
#include "ui/widgets/FormUtil.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/layout/FieldCaptions.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/ProductDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The grid columns, each keyed by its database field; prepare finds SPQTY and the price columns by
// field name, not by position, so reordering this list keeps them working.
QList<GridColumn> pickerColumns()
{
    using K = GridColumn::Kind;
    // SPSTATE shows as a flag column with one caption per state instead of its raw value.
    GridColumn state = GridColumn::flag("SPSTATE", QStringLiteral("使用状态"), QStringLiteral("启用"),
                                        QStringLiteral("停用"), 60);
    return {GridColumn::of("SPQTY", QStringLiteral("库存数量"), K::Quantity, 80),
            GridColumn::of("SPCODE", QStringLiteral("商品编码")),
            GridColumn::of("SPNAME", QStringLiteral("商品名称"), K::Text, 150),
            GridColumn::of("SPPINPAI", QStringLiteral("品牌名称")),
            GridColumn::of("SPCOLOR", QStringLiteral("颜色"), K::Text, 70),
            GridColumn::of("SPKG", QStringLiteral("规格型号")),
            GridColumn::of("SPSN", QStringLiteral("条形码")),
            GridColumn::of("SPDW", QStringLiteral("计量单位"), K::Text, 70),
            GridColumn::of("SPOUTPRICE", QStringLiteral("预设出库价"), K::Price, 80),
            GridColumn::of("SPINPRICE", QStringLiteral("预设入库价"), K::Price, 80),
            GridColumn::of("SPNOTE", QStringLiteral("备注说明")),
            GridColumn::of("INPUTDATE", QStringLiteral("录入时间"), K::Text, 140),
            GridColumn::of("LASTDATE", QStringLiteral("最后修改时间"), K::Text, 140),
            state,
            GridColumn::of("IMCODE", QStringLiteral("拼音简码"))};
}

} // namespace

ProductPickerDialog::ProductPickerDialog(Session& session, Messenger& messenger, const QString& warehouse,
                                         QWidget* parent)
    : QDialog(parent), m_warehouse(warehouse), m_session(session), m_messenger(messenger),
      m_tree(new ClassTreeView(ClassTreeService::Tree::Product, QStringLiteral("刷新商品类别"),
                               QStringLiteral("N20"))),
      m_edtSpKey(new QLineEdit), m_grid(new GridView), m_lbPage(new QLabel), m_lbTotal(new QLabel),
      m_lbCount(new QLabel)
{
    setObjectName(QStringLiteral("frmSelectSp"));
    setWindowTitle(QStringLiteral("商品选择"));
    setFont(programFont(9));
    resize(980, 580);

    auto* toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ttBar"));
    toolBar->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    connect(addButton(toolBar, "ToolButton1", QStringLiteral("       选择       ")), &QToolButton::clicked,
            this, &ProductPickerDialog::selectClicked);
    QToolButton* add = addButton(toolBar, "btnAddUnit", QStringLiteral("新增"));
    connect(add, &QToolButton::clicked, this, &ProductPickerDialog::addClicked);
    // 新增 is enabled only when the session's rights enable the menu item "mmSpInfo".
    add->setEnabled(session.rights.menuItemEnabled(QStringLiteral("mmSpInfo")));
    connect(addButton(toolBar, "ToolButton2", QStringLiteral("全选")), &QToolButton::clicked, this,
            &ProductPickerDialog::selectAllClicked);
    connect(addButton(toolBar, "ToolButton3", QStringLiteral("全清")), &QToolButton::clicked, this,
            &ProductPickerDialog::clearAllClicked);
    connect(addButton(toolBar, "btnClose", QStringLiteral("关闭")), &QToolButton::clicked, this,
            &QDialog::reject);
    bar->addSpacing(12);
    m_edtSpKey->setParent(toolBar);
    m_edtSpKey->setObjectName(QStringLiteral("edtSpKey"));
    m_edtSpKey->setMinimumWidth(400);
    // A typed search replaces the class filter: it always loads with an empty class list.
    m_hint = new SearchHint(m_edtSpKey, kHint, m_grid->table(),
                            [this](const QString& typed) { loadWith({}, typed); });
    bar->addWidget(m_edtSpKey);
    bar->addStretch(1);

    auto* pageBar = new QFrame(this);
    // The page bar's three callbacks step back, step forward or ask for a new page size; each of
    // them refetches.
    PageBar::build(
        pageBar, m_lbPage, m_lbTotal, m_lbCount, [this] { previousPage(); }, [this] { nextPage(); },
        [this] { changePageSize(); });

    m_grid->setObjectName(QStringLiteral("gdGrid"));
    m_grid->applySettings(session.settings());
    m_grid->model()->setColumns(pickerColumns());
    // Rows carry check boxes; the ticked rows are what chosenRows returns.
    m_grid->model()->setCheckable(true);
    if (auto* empty = m_grid->findChild<QLabel*>(QStringLiteral("lblEmpty")))
        empty->setText(QStringLiteral("无商品数据"));
    QTableView* table = m_grid->table();
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter catches Enter in the table before the table acts on it (see eventFilter).
    table->installEventFilter(this);
    // A double click chooses; with nothing ticked, selectClicked ticks the current row, which is
    // the row clicked.
    connect(table, &QAbstractItemView::doubleClicked, this, &ProductPickerDialog::selectClicked);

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
    body->setSizes({180, 800});

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(toolBar);
    box->addWidget(body, 1);

    // The tree's own refresh request reloads it from the session's connection.
    connect(m_tree, &ClassTreeView::reloadRequested, this,
            [this] { m_tree->reload(m_session.connection(), m_messenger); });
    // Choosing a class drops any search key: the list shows only the chosen classes.
    connect(m_tree, &ClassTreeView::classChosen, this,
            [this](const QList<qint64>& ids) { loadWith(ids, QString()); });

    // The hint starts shown; load hides it once a key is given.
    m_hint->setShown(true);
    updateLabels();
    table->setFocus();
}

// Builds one flat, text-only toolbar button and appends it to the bar's layout, which must already
// exist.
QToolButton* ProductPickerDialog::addButton(QWidget* bar, const char* name, const QString& caption)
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

GridView* ProductPickerDialog::grid() const
{
    return m_grid;
}

int ProductPickerDialog::rowCount() const
{
    return m_grid->model()->rowCount();
}

// Loads the class tree once per dialog; load, prepare and showEvent all call it, and only the
// first call reloads.
void ProductPickerDialog::ensureTree()
{
    if (m_treeLoaded)
        return;
    // The flag is set before the reload, so a failing or repeated call never reloads the tree
    // twice.
    m_treeLoaded = true;
    // In scan mode the blocker keeps the tree from emitting classChosen, so the rows given to
    // setRows are not replaced by the root's list.
    if (bIsSnScan) {
        // The caller's rows stay: the tree loads without choosing its root.
        QSignalBlocker quiet(m_tree);
        m_tree->reload(m_session.connection(), m_messenger);
        return;
    }
    m_tree->reload(m_session.connection(), m_messenger); // selects the root, which loads the list
}

// Ensures the tree is loaded first; a blank key stops there, leaving the list the root class
// loaded.
void ProductPickerDialog::load(const QString& key)
{
    ensureTree();
    // Example: "  ab12 " becomes "ab12", is put back into the box and searched without a class
    // filter.
    const QString k = key.trimmed();
    if (k.isEmpty())
        return;
    m_hint->setShown(false);
    m_edtSpKey->setText(k);
    loadWith({}, k);
}

// Restores the saved grid layout under the dialog's object name and applies the ZLSPINFO field
// captions, once per dialog.
void ProductPickerDialog::applyLayout()
{
    if (m_layoutApplied)
        return;
    m_layoutApplied = true;
    m_grid->restoreLayout(m_session.programFolder(), objectName());
    m_grid->model()->applyCaptions(
        m_session.fieldCaptions(),
        FieldCaptions::Filter{QStringLiteral("ZLSPINFO"), std::nullopt, std::nullopt});
}

// Example: billType " ck " gives m_billKind "CK". The out price shows and the in price hides; RK,
// PD and DB do the reverse, and any other kind hides both. The stock column shows only when a
// non-blank warehouse was given.
void ProductPickerDialog::prepare(const QString& billType)
{
    m_billKind = billType.trimmed().toUpper();
    ensureTree();
    applyLayout();
    const GridModel* model = m_grid->model();
    const bool inPrice = m_billKind == QLatin1String("RK") || m_billKind == QLatin1String("PD") ||
                         m_billKind == QLatin1String("DB");
    const bool outPrice = m_billKind == QLatin1String("CK");
    m_grid->setColumnVisible(model->columnOfField(QStringLiteral("SPQTY")), !m_warehouse.trimmed().isEmpty());
    m_grid->setColumnVisible(model->columnOfField(QStringLiteral("SPINPRICE")), inPrice);
    m_grid->setColumnVisible(model->columnOfField(QStringLiteral("SPOUTPRICE")), outPrice);
}

// m_chosen is reset before exec, so a choice made in an earlier run does not count when this run
// is closed or cancelled.
bool ProductPickerDialog::ShowSpInfo(const QString& billType)
{
    prepare(billType);
    m_chosen = false;
    return exec() == QDialog::Accepted && m_chosen;
}

bool ProductPickerDialog::choose()
{
    m_chosen = false;
    return exec() == QDialog::Accepted && m_chosen;
}

// Empty unless the last run ended through selectClicked; otherwise the ticked rows, in the order
// checkedRows gives them.
db::Rows ProductPickerDialog::chosenRows() const
{
    db::Rows rows;
    if (!m_chosen)
        return rows;
    // checkedRows yields model row numbers, so each row is copied out of the model.
    for (int r : m_grid->model()->checkedRows())
        rows.append(m_grid->model()->row(r));
    return rows;
}

std::optional<db::Row> ProductPickerDialog::chosen() const
{
    const db::Rows rows = chosenRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Replaces the grid contents directly and does not change m_select or m_pageIndex; the first row
// becomes current so Enter has a row.
void ProductPickerDialog::setRows(db::Rows rows)
{
    m_grid->model()->setRows(std::move(rows));
    if (rowCount() > 0)
        m_grid->table()->selectRow(0);
    updateLabels();
}

// Warns and stays open on an empty grid. Otherwise it makes sure at least one row is ticked, marks
// the run as chosen and accepts.
void ProductPickerDialog::selectClicked()
{
    if (rowCount() == 0) {
        m_messenger.warning(kEmpty);
        return;
    }
    GridModel* model = m_grid->model();
    if (model->checkedRows().isEmpty()) {
        const QModelIndex current = m_grid->table()->currentIndex();
        // With no valid current index, row 0 is ticked; the grid is known to be non-empty here.
        const int r = current.isValid() ? current.row() : 0;
        model->setData(model->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    }
    m_chosen = true;
    accept();
}

void ProductPickerDialog::selectAllClicked()
{
    if (rowCount() == 0) {
        m_messenger.warning(kEmpty);
        return;
    }
    m_grid->model()->setAllChecked(true);
}

void ProductPickerDialog::clearAllClicked()
{
    if (rowCount() == 0) {
        m_messenger.warning(kEmpty);
        return;
    }
    m_grid->model()->setAllChecked(false);
}

// The product dialog is given the product list page that FormUtil opens, and AddRecord shows it
// modally.
void ProductPickerDialog::addRecord()
{
    // With the list open, the new row shows in it and the dialog takes its captions.
    ProductDialog dialog(m_session, m_messenger, FormUtil::openPage<ProductListPage>(), this);
    dialog.AddRecord();
}

void ProductPickerDialog::addClicked()
{
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("打开窗体失败。")), [&] { addRecord(); });
    // Runs whether the add succeeded or not: the list reloads from page 0 with no class and no
    // key, so a new product can show.
    loadWith({}, QString());
}

// Every new search or class choice starts again at page 0.
void ProductPickerDialog::loadWith(const QList<qint64>& classIds, const QString& key)
{
    m_select = ProductPicker::statement(m_warehouse, classIds, key);
    m_pageIndex = 0;
    fetchPage();
}

// Does nothing before the first loadWith, while m_select holds no SQL.
void ProductPickerDialog::fetchPage()
{
    if (m_select.sql.isEmpty())
        return;
    WaitGuard wait(QStringLiteral("下载数据"));
    try {
        // qMax keeps the page size at least 1 even if the stored setting is 0 or negative.
        m_grid->model()->setRows(ProductPicker(m_session.connection())
                                     .page(m_select, m_pageIndex, qMax(1, m_session.settings().iPageSize)));
    } catch (const Error& e) {
        // Stays a catch: the grid is emptied before the box, so it never shows rows of another page.
        m_grid->model()->setRows({});
        m_messenger.error(e.message());
    }
    // The first row becomes current after every fetch, including after a failure that left the
    // grid empty.
    if (rowCount() > 0)
        m_grid->table()->selectRow(0);
    updateLabels();
}

void ProductPickerDialog::updateLabels()
{
    PageBar::showCounts(m_lbPage, m_lbTotal, m_lbCount, m_pageIndex, m_session.settings().iPageSize,
                        rowCount());
}

// At page 0 there is no earlier page, so nothing is fetched.
void ProductPickerDialog::previousPage()
{
    if (m_pageIndex <= 0)
        return;
    --m_pageIndex;
    fetchPage();
}

void ProductPickerDialog::nextPage()
{
    // An empty current page is treated as the end: the index does not move past it. Nothing is
    // loaded yet when the SQL is empty.
    if (rowCount() == 0 || m_select.sql.isEmpty())
        return;
    ++m_pageIndex;
    fetchPage();
}

// A cancelled prompt or a size that could not be stored leaves the page and the rows as they are;
// otherwise the list refetches from page 0.
void ProductPickerDialog::changePageSize()
{
    const std::optional<int> size = PageBar::askPageSize(m_messenger, m_session.settings().iPageSize);
    if (!size || !PageBar::storePageSize(m_session, m_messenger, *size))
        return;
    m_pageIndex = 0;
    fetchPage();
}

// The first show loads the tree and layout if prepare or load has not already done so, then puts
// the focus in the grid.
void ProductPickerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ensureTree();
    applyLayout();
    m_grid->table()->setFocus();
}

// Every close, whether accept or reject, saves the grid layout under the dialog's object name
// before closing.
void ProductPickerDialog::done(int result)
{
    try {
        m_grid->saveLayout(m_session.programFolder(), objectName());
    } catch (const Error&) {
        // a layout that cannot be written is not worth a message
    }
    QDialog::done(result);
}

// Only Enter and Return in the grid table are handled; every other key and object goes to the base
// filter.
bool ProductPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->table() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter always ticks the row under the cursor before choosing.
            const QModelIndex current = m_grid->table()->currentIndex();
            if (current.isValid())
                m_grid->model()->setData(m_grid->model()->index(current.row(), 0), Qt::Checked,
                                         Qt::CheckStateRole);
            selectClicked();
            // Returning true consumes the key, so the table does not handle the same Enter itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reports whether the search hint is still showing; load hides it once a key is searched.
bool ProductPickerDialog::isHintShown() const
{
    return m_hint->isShown();
}

} // namespace qv

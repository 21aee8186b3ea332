/*
 * Builds a list form: a toolbar of record buttons, a page bar, a GridView and a context menu whose
 * entries click the toolbar buttons. Data comes in through openQuery, which creates a PagedQuery;
 * showPage fetches one page into the grid model, and the page bar steps m_pageIndex back and
 * forth. After a record operation, showStored, appendRow, replaceCurrentRow and removeCurrentRow
 * rebuild the model's row list and select a row again. arrangeBands stacks the bands into the
 * page's layout, and only its first call has any effect. The grid layout is saved when the page
 * closes and when widths are reset.
 */
#include "ui/widgets/ListPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/export/SpreadsheetExport.h"
#include "services/query/PagedQuery.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/dialogs/ColumnSettingsDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/widgets/GridExport.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PageBar.h"
#include "ui/widgets/UiFont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

ListPage::ListPage(Session& session, Messenger& messenger, QWidget* parent)
    : ModulePage(session, parent), m_messenger(messenger), m_toolBar(new QFrame(this)),
      m_pageBar(new QFrame(this)), m_grid(new GridView(this)), m_popup(new QMenu(this)),
      m_moreMenu(new QMenu(this)), m_lbPage(new QLabel(m_pageBar)), m_lbTotal(new QLabel(m_pageBar)),
      m_lbCount(new QLabel(m_pageBar))
{
    setFont(programFont(9));
    m_toolBar->setObjectName(QStringLiteral("ttBar"));
    m_toolBar->setFrameShape(QFrame::StyledPanel);
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    addButton(QStringLiteral("btnClass"), QStringLiteral(" 分类操作 "));
    // The record operations report their own refusals; whatever still escapes them is shown here.
    const auto onClick = [this](QToolButton* button, const std::function<void()>& action) {
        // guarded runs the action with an empty prefix, so anything the action throws reaches the
        // user through the messenger.
        connect(button, &QToolButton::clicked, this, [this, action] { guarded(m_messenger, {}, action); });
        return button;
    };
    onClick(addButton(QStringLiteral("btnAdd"), QStringLiteral("    新增    ")), [this] { AddRecord(); });
    onClick(addButton(QStringLiteral("btnMod"), QStringLiteral("修改")), [this] { EditRecord(); });
    onClick(addButton(QStringLiteral("btnDel"), QStringLiteral("删除")), [this] { DelRecord(); });
    // isUsable requires a visible button, so the matching menu entry does nothing while this stays
    // hidden.
    onClick(addButton(QStringLiteral("btnView"), QStringLiteral("查看")), [this] { ViewRecord(); })->hide();
    onClick(addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新")), [this] { refreshClicked(); });
    onClick(addButton(QStringLiteral("btnExcel"), QStringLiteral("导出")),
            [this] { ToExcel(m_grid, windowTitle().trimmed()); });
    QToolButton* print =
        onClick(addButton(QStringLiteral("btnPrint"), QStringLiteral("打印")), [this] { PrintRecord(); });
    print->hide();
    // Hidden and disabled, and its menu entry is hidden as well.
    print->setEnabled(false);
    QToolButton* more = addButton(QStringLiteral("btnSet"), QStringLiteral("更多"));
    m_moreMenu->setObjectName(QStringLiteral("MoreMenu"));
    more->setMenu(m_moreMenu);
    more->setPopupMode(QToolButton::InstantPopup);
    QAction* columns = m_moreMenu->addAction(QStringLiteral("表格列设置"));
    columns->setObjectName(QStringLiteral("N8"));
    connect(columns, &QAction::triggered, this, &ListPage::openColumnSettings);
    QAction* widths = m_moreMenu->addAction(QStringLiteral("恢复默认表格列宽度"));
    widths->setObjectName(QStringLiteral("mmDefault"));
    connect(widths, &QAction::triggered, this, &ListPage::resetWidths);
    connect(addButton(QStringLiteral("btnClose"), QStringLiteral("退出")), &QToolButton::clicked, this,
            &QWidget::close);
    bar->addStretch(1);

    PageBar::build(
        m_pageBar, m_lbPage, m_lbTotal, m_lbCount, [this] { previousPage(); }, [this] { nextPage(); },
        [this] { changePageSize(); });

    m_popup->setObjectName(QStringLiteral("pmMenu"));
    // Entries click their toolbar button rather than calling the operation, so a button's enabled
    // and visible state also governs its menu entry and shortcut.
    addEntry(m_popup, QStringLiteral("N1"), QStringLiteral("新增记录"), QStringLiteral("btnAdd"),
             QKeySequence(Qt::CTRL | Qt::Key_A));
    addEntry(m_popup, QStringLiteral("N2"), QStringLiteral("修改记录"), QStringLiteral("btnMod"),
             QKeySequence(Qt::CTRL | Qt::Key_M));
    addEntry(m_popup, QStringLiteral("N3"), QStringLiteral("删除记当"), QStringLiteral("btnDel"),
             QKeySequence(Qt::CTRL | Qt::Key_D));
    addEntry(m_popup, QStringLiteral("N4"), QStringLiteral("查看记录"), QStringLiteral("btnView"));
    addEntry(m_popup, QStringLiteral("N5"), QStringLiteral("刷新记录"), QStringLiteral("btnRefresh"));
    addEntry(m_popup, QStringLiteral("N6"), QStringLiteral("导出EXCEL文件"), QStringLiteral("btnExcel"),
             QKeySequence(Qt::CTRL | Qt::Key_E));
    addEntry(m_popup, QStringLiteral("N7"), QStringLiteral("打印报表"), QStringLiteral("btnPrint"))
        ->setVisible(false);
    m_popup->addSeparator();
    addEntry(m_popup, QStringLiteral("N12"), QStringLiteral("关闭当前窗口"), QStringLiteral("btnClose"));

    QTableView* table = m_grid->table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& pos) { m_popup->popup(table->viewport()->mapToGlobal(pos)); });
    connect(table, &QAbstractItemView::doubleClicked, this, [this] {
        if (isUsable(QStringLiteral("btnMod")))
            guarded(m_messenger, {}, [this] { EditRecord(); });
    });
    // Number patterns and font size come from the session's settings.
    m_grid->applySettings(session.settings());
    updateLabels();
}

ListPage::~ListPage() = default;

QToolButton* ListPage::addButton(const QString& name, const QString& caption)
{
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(caption);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(30);
    // Buttons are appended in creation order; the stretch added after the last one pushes them to
    // the left.
    m_toolBar->layout()->addWidget(b);
    return b;
}

QAction* ListPage::addEntry(QMenu* menu, const QString& name, const QString& caption,
                            const QString& buttonName, const QKeySequence& shortcut)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // The shortcut fires only while focus is inside this page, so several open list pages do
        // not compete for the same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a); // the shortcut works anywhere in the form, not only while the menu shows
    }
    connect(a, &QAction::triggered, this, [this, buttonName] {
        if (isUsable(buttonName))
            button(buttonName)->click();
    });
    return a;
}

QToolButton* ListPage::button(const QString& objectName) const
{
    return m_toolBar->findChild<QToolButton*>(objectName);
}

bool ListPage::isUsable(const QString& buttonName) const
{
    const QToolButton* b = button(buttonName);
    // isVisibleTo(this) checks the button's own hidden state relative to the page, so it holds
    // even before the page itself is shown.
    return b && b->isEnabled() && b->isVisibleTo(this);
}

void ListPage::arrangeBands(QWidget* searchBar, QWidget* body)
{
    // Only the first call builds the layout, since a widget keeps the first layout set on it.
    if (m_arranged)
        return;
    m_arranged = true;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_toolBar);
    if (searchBar)
        box->addWidget(searchBar);
    box->addWidget(m_pageBar);
    // When a body is given, it takes the stretch and the grid is not added here.
    box->addWidget(body ? body : m_grid, 1);
}

int ListPage::pageIndex() const
{
    return m_pageIndex;
}

int ListPage::pageSize() const
{
    const int size = session().settings().iPageSize;
    // A page size of zero or below falls back to the settings default.
    return size > 0 ? size : Settings{}.iPageSize;
}

void ListPage::updateLabels()
{
    PageBar::showCounts(m_lbPage, m_lbTotal, m_lbCount, m_pageIndex, pageSize(), m_grid->model()->rowCount());
}

void ListPage::openQuery(const ListStatement& statement)
{
    auto query =
        std::make_unique<PagedQuery>(session().connection(), statement.sql, statement.params, pageSize());
    // The new query is kept only once its first page has loaded; if fetch throws, the previous
    // query and page remain.
    showPage(*query, 0);
    m_query = std::move(query);
}

void ListPage::showPage(PagedQuery& query, int index)
{
    query.setPageSize(pageSize());
    query.setPageIndex(index);
    // Fetching before any member changes means a throw leaves the page index, the rows and the
    // labels untouched.
    db::Rows rows = query.fetch().rows; // a failure leaves the page shown as it was
    m_pageIndex = index;
    m_grid->model()->setRows(std::move(rows));
    // Selecting the first row gives currentRow something to return right after a load.
    if (m_grid->model()->rowCount() > 0)
        m_grid->table()->selectRow(0);
    updateLabels();
}

void ListPage::reopenQuery()
{
    if (m_query)
        showPage(*m_query, m_pageIndex);
}

void ListPage::previousPage()
{
    if (!m_query || m_pageIndex <= 0)
        return;
    guarded(m_messenger, QStringLiteral("读取数据失败："), [this] { showPage(*m_query, m_pageIndex - 1); });
}

void ListPage::nextPage()
{
    // An empty page is taken as the end. With 100 rows and a page size of 50, pages 0 and 1 are
    // full, page 2 comes back empty, and the next step is then refused.
    if (!m_query || m_grid->model()->rowCount() == 0)
        return;
    guarded(m_messenger, QStringLiteral("读取数据失败："), [this] { showPage(*m_query, m_pageIndex + 1); });
}

void ListPage::changePageSize()
{
    const std::optional<int> size = PageBar::askPageSize(m_messenger, pageSize());
    // Nothing changes if the prompt is cancelled or the new size cannot be stored.
    if (!size || !PageBar::storePageSize(session(), m_messenger, *size))
        return;
    if (!m_query) {
        updateLabels();
        return;
    }
    // The new size goes back to the first page, since the old index counted pages of the old size.
    guarded(m_messenger, QStringLiteral("设置错误："), [this] { showPage(*m_query, 0); });
}

std::optional<db::Row> ListPage::currentRow() const
{
    const QModelIndex current = m_grid->table()->currentIndex();
    // Guards against a current index left over from a longer row list.
    if (!current.isValid() || current.row() >= m_grid->model()->rowCount())
        return std::nullopt;
    return m_grid->model()->row(current.row());
}

int ListPage::rowCount() const
{
    return m_grid->model()->rowCount();
}

void ListPage::appendRow(const db::Row& row)
{
    db::Rows rows = m_grid->model()->rows();
    rows.append(row);
    // setRows resets the model, which clears the ticks and the sort indicator; the whole list is
    // rebuilt for a single row.
    m_grid->model()->setRows(std::move(rows));
    // The added row is last, so it is the one selected.
    m_grid->table()->selectRow(m_grid->model()->rowCount() - 1);
    updateLabels();
}

void ListPage::replaceCurrentRow(const db::Row& row)
{
    const QModelIndex current = m_grid->table()->currentIndex();
    if (!current.isValid())
        return;
    const int r = current.row();
    db::Rows rows = m_grid->model()->rows();
    rows[r] = row;
    m_grid->model()->setRows(std::move(rows));
    m_grid->table()->selectRow(r);
    updateLabels();
}

void ListPage::removeCurrentRow()
{
    const QModelIndex current = m_grid->table()->currentIndex();
    if (!current.isValid())
        return;
    const int r = current.row();
    db::Rows rows = m_grid->model()->rows();
    rows.removeAt(r);
    m_grid->model()->setRows(std::move(rows));
    if (m_grid->model()->rowCount() > 0)
        m_grid->table()->selectRow(qMin(r, m_grid->model()->rowCount() - 1));
    updateLabels();
}

void ListPage::ToExcel(GridView* grid, const QString& sheetName)
{
    // Export needs an open query and at least one row on the grid.
    if (!grid || !m_query || grid->model()->rowCount() == 0) {
        m_messenger.warning(QStringLiteral("没有数据可导出。"));
        return;
    }
    QString file = exportFileName();
    // A cancelled dialog returns an empty name.
    if (file.trimmed().isEmpty())
        return;
    // The export writes the Office Open format, so the name carries its extension.
    file = SpreadsheetExport::xlsxFileName(file);
    // The dialog's overwrite prompt is turned off, and the name may gain its extension only after
    // the dialog closes; the final name is checked here, and an existing file is refused.
    if (QFileInfo::exists(file)) {
        m_messenger.warning(QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
        return;
    }
    QString why;
    if (!GridExport::toXlsx(grid->table(), sheetName, file, &why)) {
        m_messenger.error(QStringLiteral("导出文件失败，请您重新试一下次。"));
        return;
    }
    // The file is opened only if the user answers yes.
    if (m_messenger.question(QStringLiteral("文件已经成功导出，是否现在打开该文件？")))
        openExportedFile(file);
}

QString ListPage::exportFileName()
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("导出EXCEL"), QString(),
                                        QStringLiteral("Excel文件类型 (*.xlsx)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void ListPage::openExportedFile(const QString& fileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void ListPage::restoreGridLayout()
{
    m_grid->restoreLayout(session().programFolder(), layoutName());
}

void ListPage::openColumnSettings()
{
    ColumnSettingsDialog dialog(session(), m_messenger, m_grid, true, objectName(), captionTableName(), this);
    dialog.ShowMe();
}

void ListPage::resetWidths()
{
    if (!m_query)
        return;
    // Each visible column gets kDefaultWidth, and the layout is saved at once so the widths last
    // beyond this session.
    m_grid->resetWidths();
    try {
        m_grid->saveLayout(session().programFolder(), layoutName());
    } catch (const Error& e) {
        m_messenger.error(e.message());
    }
}

void ListPage::closeEvent(QCloseEvent* event)
{
    try {
        // Any failure while saving is swallowed, so the close always goes ahead.
        m_grid->saveLayout(session().programFolder(), layoutName());
    } catch (...) {
        // a layout that cannot be written is not worth keeping the form open for
    }
    event->accept();
}

void ListPage::openQueryWaiting(const ListStatement& statement)
{
    WaitGuard wait(QStringLiteral("下载数据"));
    // The cursor is restored on both paths, and the exception is passed on to the caller; the wait
    // window stays up until the guard leaves scope.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        openQuery(statement);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

std::optional<db::Row> ListPage::currentRowOrWarn(const QString& message)
{
    std::optional<db::Row> row = currentRow();
    // The same warning covers three cases: no query open, an empty grid and no current row.
    if (!isQueryOpen() || rowCount() == 0 || !row) {
        m_messenger.warning(message);
        return std::nullopt;
    }
    return row;
}

void ListPage::openGuarded(const std::function<void()>& open)
{
    try {
        open();
    } catch (const Error& e) {
        // Only qv::Error is reported here; any other exception passes through.
        m_messenger.error(QStringLiteral("打开窗体失败。") + e.message());
    }
}

void ListPage::RefreshRecord(const ListFilter& filter)
{
    // Nothing happens when no statement builder has been set.
    if (m_source.statement)
        openQueryWaiting(m_source.statement(filter));
}

// When no row is current, the stored row is appended even if a replacement was asked for.
void ListPage::showStored(const QString& key, bool appended)
{
    // with no current row to replace, a changed row is added
    if (m_source.storedRow)
        showStoredRow(m_source.storedRow(session().connection(), key), appended || !currentRow());
}

void ListPage::showStoredRow(const std::optional<db::Row>& row, bool appended)
{
    // An empty result, such as a key with no stored row, leaves the grid unchanged.
    if (!row)
        return;
    if (appended)
        appendRow(*row);
    else
        replaceCurrentRow(*row);
}

} // namespace qv

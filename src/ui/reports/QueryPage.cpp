/*
 * Shows one report definition as a query page: runs it against the session's connection, fills a
 * grid a page at a time and adds a toolbar, a page bar and a totals line. runReport reads columns,
 * the first page and totals for a filter and only then stores them, together with the filter, page
 * index and open flag. Paging, printing and export later build a new ReportRunner from that stored
 * filter. Widgets are created in the constructor, but arrangeBands places them, together with
 * optional left, top and side widgets, only on its first call. Toolbar handlers run through
 * guarded so errors reach the messenger.
 */
#include "ui/reports/QueryPage.h"

#include "services/printing/PrintKind.h"
#include "ui/printing/TemplateManagerDialog.h"

#include "core/Error.h"
#include "services/export/SpreadsheetExport.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/bills/UnauditedRowDelegate.h"
#include "ui/dialogs/ColumnSettingsDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/widgets/GridExport.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PageBar.h"
#include "ui/widgets/UiFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

namespace {

// The busy cursor for the lifetime of the object.
class BusyCursor
{
public:
    // The override cursor is pushed in the constructor and popped in the destructor, so it is
    // restored even when the guarded work throws; copying is deleted so each push has exactly one
    // pop.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Compares only field names, in order and ignoring case, so e.g. "Qty" and "QTY" match; captions
// and other column settings are not compared.
bool sameFields(const QList<GridColumn>& a, const QList<GridColumn>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].field.compare(b[i].field, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

QueryPage::QueryPage(Session& session, Messenger& messenger, const ReportDefinition& report, QWidget* parent)
    : ModulePage(session, parent), m_messenger(messenger), m_report(report), m_toolBar(new QFrame(this)),
      m_pageBar(new QFrame(this)), m_grid(new GridView(this)), m_moreMenu(new QMenu(this)),
      m_lbPage(new QLabel(m_pageBar)), m_lbTotal(new QLabel(m_pageBar)), m_lbCount(new QLabel(m_pageBar)),
      m_totalsLabel(new QLabel(this))
{
    setObjectName(report.formName);
    setWindowTitle(report.caption);
    setFont(programFont(9));
    m_toolBar->setObjectName(QStringLiteral("ttBar"));
    m_toolBar->setFrameShape(QFrame::StyledPanel);
    m_toolBar->setFixedHeight(47);
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    // The spaces in the caption widen the button.
    QToolButton* view = addToolButton(QStringLiteral("btnView"), QStringLiteral("    查看    "));
    onClick(view, [this] {
        if (!m_open || rowCount() == 0) {
            m_messenger.warning(kNothingToView);
            return;
        }
        ViewRecord();
    });
    // 查看 is shown only for reports that name a bill kind; the double-click handler below still
    // uses it while it is enabled.
    view->setVisible(report.billKind.has_value());
    onClick(addToolButton(QStringLiteral("btnRefresh"), QStringLiteral("    刷新    ")), [this] { RefreshRecord(); });
    onClick(addToolButton(QStringLiteral("btnExcel"), QStringLiteral("导出")), [this] { ToExcel(); });
    QToolButton* print = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    onClick(print, [this] {
        if (!m_open || rowCount() == 0) {
            m_messenger.warning(kNothingToPrint);
            return;
        }
        PrintRecord();
    });
    // 打印 is shown only when the report names a print kind.
    print->setVisible(!report.printKind.isEmpty());
    QToolButton* more = addToolButton(QStringLiteral("btnSet"), QStringLiteral("更多"));
    m_moreMenu->setObjectName(QStringLiteral("MoreMenu"));
    more->setMenu(m_moreMenu);
    more->setPopupMode(QToolButton::InstantPopup);
    QAction* columns = m_moreMenu->addAction(QStringLiteral("表格列设置"));
    columns->setObjectName(QStringLiteral("N1"));
    connect(columns, &QAction::triggered, this, [this] { guarded(m_messenger, {}, [this] { openColumnSettings(); }); });
    QAction* widths = m_moreMenu->addAction(QStringLiteral("恢复默认表格列宽度"));
    widths->setObjectName(QStringLiteral("mmDefault"));
    // Not run through guarded; resetWidths catches its own failures.
    connect(widths, &QAction::triggered, this, &QueryPage::resetWidths);
    // Closing goes through closeEvent, which saves the grid layout.
    connect(addToolButton(QStringLiteral("btnClose"), QStringLiteral("退出")), &QToolButton::clicked, this,
            &QWidget::close);
    // Buttons added later without `before` land after this stretch, at the right end of the bar.
    bar->addStretch(1);

    PageBar::build(
        m_pageBar, m_lbPage, m_lbTotal, m_lbCount, [this] { previousPage(); }, [this] { nextPage(); },
        [this] { changePageSize(); });

    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->applySettings(session.settings());
    // The starting columns come from the definition with the default filter; runReport replaces
    // them when a run returns different fields.
    m_columns = report.columns(m_filter);
    m_grid->model()->setColumns(m_columns);
    if (report.redUnaudited)
        m_grid->table()->setItemDelegate(new UnauditedRowDelegate(m_grid->table()));
    connect(m_grid->table(), &QAbstractItemView::doubleClicked, this, [this] {
        // A hidden 查看 still acts on a double click while it is enabled.
        QToolButton* b = button(QStringLiteral("btnView"));
        // The button's enabled state decides, not its visibility, so reports without a bill kind
        // can still open a row by double click unless the button is disabled.
        if (b && b->isEnabled())
            guarded(m_messenger, {}, [this] {
                if (!m_open || rowCount() == 0) {
                    m_messenger.warning(kNothingToView);
                    return;
                }
                ViewRecord();
            });
    });
    m_totalsLabel->setObjectName(QStringLiteral("lbAllTotals"));
    m_totalsLabel->setContentsMargins(6, 2, 6, 2);
    m_totalsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shows the counts for an empty, unopened page.
    updateLabels();
}

QueryPage::~QueryPage() = default;

QToolButton* QueryPage::addToolButton(const QString& name, const QString& caption, QToolButton* before)
{
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(caption);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(69, 30);
    auto* box = static_cast<QHBoxLayout*>(m_toolBar->layout());
    // With `before` missing or not in the bar, indexOf gives -1 and the button is appended.
    const int at = before ? box->indexOf(before) : -1;
    if (at >= 0)
        box->insertWidget(at, b);
    else
        box->addWidget(b);
    return b;
}

void QueryPage::onClick(QToolButton* button, const std::function<void()>& action)
{
    connect(button, &QToolButton::clicked, this, [this, action] { guarded(m_messenger, {}, action); });
}

QToolButton* QueryPage::button(const QString& objectName) const
{
    return m_toolBar->findChild<QToolButton*>(objectName);
}

void QueryPage::arrangeBands(QWidget* left, QWidget* top, QWidget* side)
{
    // Only the first call builds the layout; later calls are ignored, whatever widgets they pass.
    if (m_arranged)
        return;
    m_arranged = true;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_toolBar);
    if (top)
        box->addWidget(top);
    // The right part stacks the page bar, the grid (split 3:2 with `side` when given) and the
    // totals line.
    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(0);
    rightBox->addWidget(m_pageBar);
    if (side) {
        auto* beside = new QSplitter(Qt::Horizontal, right);
        beside->setObjectName(QStringLiteral("Splitter2"));
        beside->addWidget(m_grid);
        beside->addWidget(side);
        beside->setStretchFactor(0, 3);
        beside->setStretchFactor(1, 2);
        rightBox->addWidget(beside, 1);
    } else {
        rightBox->addWidget(m_grid, 1);
    }
    rightBox->addWidget(m_totalsLabel);
    if (left) {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        splitter->setObjectName(QStringLiteral("Splitter1"));
        splitter->addWidget(left);
        splitter->addWidget(right);
        splitter->setStretchFactor(1, 1);
        splitter->setChildrenCollapsible(false);
        box->addWidget(splitter, 1);
    } else {
        box->addWidget(right, 1);
    }
}

int QueryPage::pageSize() const
{
    const int size = session().settings().iPageSize;
    // A stored page size of zero or less falls back to the default of Settings.
    return size > 0 ? size : Settings{}.iPageSize;
}

int QueryPage::rowCount() const
{
    return m_grid->model()->rowCount();
}

const db::Rows& QueryPage::pageRows() const
{
    return m_grid->model()->rows();
}

std::optional<db::Row> QueryPage::currentRow() const
{
    const QModelIndex current = m_grid->table()->currentIndex();
    // A missing current cell or one past the loaded rows gives no row.
    if (!current.isValid() || current.row() >= rowCount())
        return std::nullopt;
    return m_grid->model()->row(current.row());
}

void QueryPage::updateLabels()
{
    PageBar::showCounts(m_lbPage, m_lbTotal, m_lbCount, m_pageIndex, pageSize(), rowCount());
}

void QueryPage::showTotals()
{
    QStringList parts;
    for (const GridColumn& c : m_columns) {
        if (!c.footerSum)
            continue;
        const std::optional<Decimal> sum = m_totals.sum(c.field);
        const int column = m_grid->model()->columnOfField(c.field);
        // A column the model does not know (index -1) is still totalled; only a known but hidden
        // column is skipped.
        if (column >= 0 && !m_grid->isColumnVisible(column))
            continue;
        QString text = QStringLiteral("0");
        if (sum) {
            const Settings& s = session().settings();
            // The number pattern follows the column kind, e.g. a Money column uses the money
            // setting; other kinds, or an empty setting, use the plain decimal text.
            const QString pattern = c.kind == GridColumn::Kind::Quantity ? s.countSet
                                    : c.kind == GridColumn::Kind::Price  ? s.priceSet
                                    : c.kind == GridColumn::Kind::Money  ? s.moneySet
                                                                         : QString();
            text = pattern.isEmpty() ? sum->toString() : sum->format(pattern);
        }
        parts << c.caption + QStringLiteral(" ") + text;
    }
    // Parts are joined with four spaces after the totals caption; with none the label is hidden.
    m_totalsLabel->setText(parts.isEmpty() ? QString() : kTotalsCaption + parts.join(QStringLiteral("    ")));
    m_totalsLabel->setVisible(!parts.isEmpty());
}

bool QueryPage::runReport(const ReportFilter& filter, const QString& waitText)
{
    WaitGuard wait(waitText);
    BusyCursor busy;
    // Reports flagged errorAsWarning show failures as warnings, others as errors, both with the
    // report's error text.
    const ErrorBoxes boxes =
        sameBox(m_report.errorAsWarning ? Notice::Box::Warning : Notice::Box::Error, m_report.errorText);
    return guarded(m_messenger, boxes, [&] {
        const ReportRunner runner(session().connection(), m_report, filter);
        const QList<GridColumn> columns = runner.columns();
        PagedQuery::Page page = runner.page(0, pageSize());
        ReportTotals totals = runner.totals();
        // Columns, first page and totals are all read before any member changes, so a failing run
        // leaves the previous result, filter and page in place; the grid's columns are replaced
        // only when the field list differs.
        if (!sameFields(columns, m_columns)) {
            m_columns = columns;
            m_grid->model()->setColumns(columns);
        }
        m_filter = filter;
        m_totals = std::move(totals);
        m_pageIndex = 0;
        m_open = true;
        m_grid->model()->setRows(std::move(page.rows));
        // Selects the first row so 查看 and currentRow have a target at once.
        if (rowCount() > 0)
            m_grid->table()->selectRow(0);
        updateLabels();
        showTotals();
        reportRefreshed(runner);
        pageShown();
    });
}

void QueryPage::RefreshRecord()
{
    runReport(currentFilter());
}

void QueryPage::showPage(int index)
{
    guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
        WaitGuard wait;
        BusyCursor busy;
        // Re-runs the report with the stored filter, not the current inputs; m_pageIndex moves
        // only after the page is read.
        const ReportRunner runner(session().connection(), m_report, m_filter);
        PagedQuery::Page page = runner.page(index, pageSize());
        m_pageIndex = index;
        m_grid->model()->setRows(std::move(page.rows));
        if (rowCount() > 0)
            m_grid->table()->selectRow(0);
        updateLabels();
        pageShown();
    });
}

void QueryPage::previousPage()
{
    if (!m_open || m_pageIndex <= 0)
        return;
    showPage(m_pageIndex - 1);
}

void QueryPage::nextPage()
{
    // Moving on is allowed while the current page has rows, so stepping past the end shows an
    // empty page, from which next does nothing.
    if (!m_open || rowCount() == 0)
        return;
    showPage(m_pageIndex + 1);
}

void QueryPage::changePageSize()
{
    const std::optional<int> size = PageBar::askPageSize(m_messenger, pageSize());
    // Nothing changes when the user cancels or the new size cannot be stored.
    if (!size || !PageBar::storePageSize(session(), m_messenger, *size))
        return;
    updateLabels();
    // Page indexes depend on the size, so an open report goes back to its first page.
    if (m_open)
        showPage(0);
}

void QueryPage::PrintRecord()
{
    // A print kind name that PrintKinds does not know makes 打印 do nothing.
    const auto kind = print::PrintKinds::fromName(m_report.printKind);
    if (!kind)
        return;
    db::Rows rows;
    if (!guarded(m_messenger, m_report.errorText, [&] {
            WaitGuard wait(QStringLiteral("正在准备打印数据..."));
            // Printing uses every row of the stored filter, not just the page shown.
            rows = ReportRunner(session().connection(), m_report, m_filter).all();
        }))
        return;
    TemplateManagerDialog manager(session(), m_messenger, this);
    manager.BeginDate = m_filter.from;
    manager.EndDate = m_filter.to;
    manager.setReportRows(rows);
    showPrintManager(manager, *kind);
}

void QueryPage::showPrintManager(TemplateManagerDialog& manager, print::PrintKind kind)
{
    // The empty string is passed on as ShowReport's second argument.
    manager.ShowReport(kind, QString());
}

QString QueryPage::exportFileName()
{
    // Overwrite confirmation is off because ToExcel refuses existing files itself.
    return QFileDialog::getSaveFileName(this, QStringLiteral("导出EXCEL"), QString(),
                                        QStringLiteral("Excel文件类型 (*.xlsx)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void QueryPage::openExportedFile(const QString& fileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void QueryPage::ToExcel()
{
    if (!m_open || rowCount() == 0) {
        m_messenger.warning(kNothingToExport);
        return;
    }
    QString file = exportFileName();
    if (file.trimmed().isEmpty())
        return;
    // The name is normalised by xlsxFileName before the existence check, so the check sees the
    // name that will be written.
    file = SpreadsheetExport::xlsxFileName(file);
    if (QFileInfo::exists(file)) {
        m_messenger.warning(QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
        return;
    }
    // The whole result, not only the page shown; the wait window counts the rows read.
    GridModel all;
    all.setColumns(m_grid->model()->columns());
    all.setFormats(session().settings());
    {
        WaitGuard wait(QStringLiteral("正在读取全部数据..."));
        BusyCursor busy;
        const ReportRunner runner(session().connection(), m_report, m_filter);
        // The callback updates the wait window's text with the rows read so far and processes
        // non-input events so the text repaints during the read.
        all.setRows(runner.all([](qint64 done) {
            if (WaitWindow* w = WaitWindow::current())
                w->setWaitText(QStringLiteral("正在读取全部数据，已读取 %1 行...").arg(done));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        }));
    }
    QString why;
    // The inner block has closed the wait window and restored the cursor before the file is
    // written.
    if (!GridExport::toXlsx(m_grid->table(), &all, windowTitle().trimmed(), file, &why)) {
        m_messenger.error(QStringLiteral("导出文件失败，请您重新试一下次。"));
        return;
    }
    if (m_messenger.question(QStringLiteral("文件已经成功导出，是否现在打开该文件？")))
        openExportedFile(file);
}

void QueryPage::openColumnSettings()
{
    ColumnSettingsDialog dialog(session(), m_messenger, m_grid, false, objectName(), QString(), this);
    dialog.ShowMe();
    // The dialog can hide or show columns, and showTotals skips hidden ones.
    showTotals();
}

void QueryPage::resetWidths()
{
    // Does nothing until a report has been run.
    if (!m_open)
        return;
    try {
        m_grid->resetWidths();
        m_grid->saveLayout(session().programFolder(), objectName());
    } catch (...) {
        // restoring default widths is a convenience; a layout that cannot be saved is not reported
    }
}

void QueryPage::restoreGridLayout()
{
    m_grid->restoreLayout(session().programFolder(), objectName());
}

void QueryPage::closeEvent(QCloseEvent* event)
{
    try {
        // Failures to save are swallowed and the close always goes ahead.
        m_grid->saveLayout(session().programFolder(), objectName());
    } catch (...) {
        // a layout that cannot be written is not worth keeping the form open for
    }
    event->accept();
}

} // namespace qv

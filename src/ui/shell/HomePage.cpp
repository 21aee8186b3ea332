/*
 * Builds the home page: a banner, a strip of four navigation tabs, and a stack of pages whose
 * buttons open main-menu entries through MainWindow. The base, stock and system grid pages are
 * built first. The quick start page is then inserted at index 0, so tab i shows stack page i and
 * index 2 is the stock page, which also carries the report list. Quick start buttons click grid
 * buttons found by object name or run an entry directly. Fixed-size panels are centred by hand in
 * layoutPages whenever the page, strip or stack is resized.
 */
#include "ui/shell/HomePage.h"

#include "ui/shell/HomeBanner.h"
#include "ui/widgets/PictureButton.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/UiFont.h"

#include "core/Messenger.h"
#include "services/session/DataServices.h"
#include "services/session/Session.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kStripHeight = 44;
constexpr int kGridButtonWidth = 128;
constexpr int kGridButtonHeight = 112;
constexpr int kGridPicture = 56;
constexpr int kQuickButtonWidth = 112;
constexpr int kQuickButtonHeight = 84;
constexpr int kQuickPicture = 40;
// Index of the stock page in the stack once the quick page sits in front of it.
constexpr int kStockPage = 2;

// The report list: caption and main menu entry; an empty entry marks a period report (SalePop).
struct ReportRow
{
    const char* caption;
    const char* entry;
};

// The order matters. openReport indexes this table with the clicked list row, and the three empty
// entries must start at kFirstPeriodRow in daily, monthly, yearly order to match kPeriodMenus and
// kPeriodReports.
const ReportRow kReports[] = {
    {"入库单明细报表", "mmCKJHDetail"},
    {"出库单明细报表", "mmSXCHDetail"},
    {"入库单统计报表", "mmCKCount"},
    {"出库单统计报表", "mmXSCount"},
    {"商品利润明细报表", "mmSpLR"},
    {"整张出库单利润表", "mmBillLR"},
    {"每日商品出库统计", ""},
    {"每月商品出库统计", ""},
    {"年终商品出库统计", ""},
    {"按往来单位统计出库报表", "mmkhsum"},
    {"按经手人统计出库报表", "mmEmpSum"},
    {"应收款项统计报表", "mmYs"},
    {"应付款项统计报表", "mmYf"},
    {"库存出入明细报表", "mmJXCDetail"},
    {"库存进出汇总报表", "mmJXCSUM"},
    {"往来单位出入明细表", "mmInOutDetailByUnit"},
    {"库存盘点明细报表", "mmKCPDDetail"},
    {"仓库调货明细报表", "mmCKDBDetail"},
};
// Row 6 is the daily report, so subtracting 6 from the row gives period 0, 1 or 2.
constexpr int kFirstPeriodRow = 6;

// Indexed by period. Each entry's enabled state in the main window decides whether that period's
// popup may open.
const char* const kPeriodMenus[] = {"mmDaySaleReport", "mmMonthSaleReport", "mmYearSaleReport"};
// Per period: the per-bill and the per-product report.
const char* const kPeriodReports[3][2] = {{"N5", "N6"}, {"N10", "N13"}, {"N19", "N21"}};

// Builds a step title for the quick start page, with a coloured bar on its left edge.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(programFont(11));
    label->setStyleSheet(QStringLiteral("color: #1f4e79; font-weight: bold; border-left: 4px solid #2f80d0;"
                                        " padding-left: 8px;"));
    return label;
}

} // namespace

HomePage::HomePage(MainWindow& main, QWidget* parent)
    : ModulePage(main.session(), parent), m_main(main), m_strip(new QWidget(this)),
      m_nav(new QTabBar(m_strip)), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("TfrmUI"));
    setWindowTitle(QStringLiteral("软件首页"));
    setFont(programFont(9));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_strip->setObjectName(QStringLiteral("Panel3"));
    m_strip->setFixedHeight(kStripHeight);
    // Without this attribute, a plain QWidget would not paint the background and border from its
    // style sheet.
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setStyleSheet(
        QStringLiteral("#Panel3 { background: #eef3f9; border-bottom: 1px solid #c9d6e6; }"));
    m_nav->setObjectName(QStringLiteral("navPage"));
    m_nav->setFont(programFont(11));
    m_nav->setExpanding(false);
    m_nav->setDrawBase(false);
    m_nav->setStyleSheet(QStringLiteral(
        "QTabBar::tab { width: 112px; height: 32px; margin-right: 4px; border: 1px solid #c9d6e6;"
        " border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px;"
        " background: #dfe8f3; color: #2b3a4a; }"
        "QTabBar::tab:selected { background: #ffffff; color: #0b4f9c; font-weight: bold; }"
        "QTabBar::tab:hover:!selected { background: #eaf1f9; }"));
    // The tab order must match the stack order built below, because the tab index is used directly
    // as the page index.
    for (const char* caption : {"快速入门", "基础信息", "库存管理", "系统管理"})
        m_nav->addTab(QString::fromUtf8(caption));
    m_pages->setObjectName(QStringLiteral("UIPage"));

    // The pages that other buttons refer to come first; the quick start page goes in front of them.
    m_pages->addWidget(buildGridPage(
        QStringLiteral("Base"),
        {entryButton(QStringLiteral("btnSpInfo"), QStringLiteral("商品管理"), HomeIcons::Product,
                     QStringLiteral("mmSpInfo")),
         entryButton(QStringLiteral("btnCustom"), QStringLiteral("往来单位资料"), HomeIcons::Customer,
                     QStringLiteral("mmCustom")),
         entryButton(QStringLiteral("btnEmp"), QStringLiteral("职员资料"), HomeIcons::Employee,
                     QStringLiteral("mmEmp")),
         entryButton(QStringLiteral("btnType"), QStringLiteral("类型设置"), HomeIcons::Types, QString()),
         entryButton(QStringLiteral("btnCkInfo"), QStringLiteral("仓库设置"), HomeIcons::Warehouse,
                     QStringLiteral("mmCkInfo"))},
        3));
    m_pages->addWidget(buildGridPage(
        QStringLiteral("Stock"),
        {entryButton(QStringLiteral("btnSXCH"), QStringLiteral("出库单管理"), HomeIcons::StockOut,
                     QStringLiteral("mmSXCH")),
         entryButton(QStringLiteral("btnCKJH"), QStringLiteral("入库单管理"), HomeIcons::StockIn,
                     QStringLiteral("mmCKJH")),
         entryButton(QStringLiteral("btnViewStock"), QStringLiteral("查看库存"), HomeIcons::ViewStock,
                     QStringLiteral("mmViewStock")),
         entryButton(QStringLiteral("btnReport"), QStringLiteral("查询统计"), HomeIcons::Report, QString()),
         entryButton(QStringLiteral("btnCKDB"), QStringLiteral("仓库调货单"), HomeIcons::Transfer,
                     QStringLiteral("mmCKDB")),
         entryButton(QStringLiteral("btnCKPD"), QStringLiteral("仓库盘点单"), HomeIcons::StockCount,
                     QStringLiteral("mmCKPD"))},
        3));
    m_pages->addWidget(buildGridPage(QStringLiteral("System"),
                                     {entryButton(QStringLiteral("btnSysSet"), QStringLiteral("系统设置"),
                                                  HomeIcons::Settings, QStringLiteral("mmSysSet")),
                                      entryButton(QStringLiteral("btnOperMan"), QStringLiteral("操作员"),
                                                  HomeIcons::Operator, QStringLiteral("mmOperMan")),
                                      entryButton(QStringLiteral("btnModPas"), QStringLiteral("修改密码"),
                                                  HomeIcons::Password, QStringLiteral("mmModPas")),
                                      entryButton(QStringLiteral("btnClean"), QStringLiteral("清除数据"),
                                                  HomeIcons::Clean, QStringLiteral("mmClean")),
                                      entryButton(QStringLiteral("btnRest"), QStringLiteral("恢复数据"),
                                                  HomeIcons::Restore, QStringLiteral("mmRest")),
                                      entryButton(QStringLiteral("btnBackup"), QStringLiteral("备份数据"),
                                                  HomeIcons::Backup, QStringLiteral("mmBackup"))},
                                     3));
    // Inserting at index 0 after the grid pages are built moves those pages to indices 1 to 3.
    m_pages->insertWidget(0, buildQuickPage());
    // This must follow the insert, because kStockPage counts the quick page in front.
    buildReportList(m_pages->widget(kStockPage));
    buildMenus();

    // findChild finds these buttons by object name only because the grid pages already belong to
    // this page's stack.
    connect(findChild<PictureButton*>(QStringLiteral("btnType")), &PictureButton::clicked, this,
            [this] { m_typeMenu->popup(QCursor::pos()); });
    connect(findChild<PictureButton*>(QStringLiteral("btnReport")), &PictureButton::clicked, this,
            [this] { m_reportMenu->popup(QCursor::pos()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new HomeBanner(this));
    layout->addWidget(m_strip);
    layout->addWidget(m_pages, 1);

    // Connected before the indices are set below, so each change of tab also switches the stack
    // page.
    connect(m_nav, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    m_nav->setCurrentIndex(kStockPage);
    const int chosen = session().settings().iDefaultUI;
    // The setting is only used when it lies between 0 and 5 and below the tab count, so with four
    // tabs only the values 0 to 3 change the page.
    if (chosen >= 0 && chosen <= 5 && chosen < m_nav->count())
        m_nav->setCurrentIndex(chosen); // 4 and 5 name no page: the stock page stays
    // A shop's first start shows the quick start steps, whatever page is chosen for later.
    bool fresh = false;
    try {
        fresh = DataServices(session().connection()).isNewAccountSet();
    } catch (const std::exception&) {
        // Not being able to tell only means the chosen page is shown.
    }
    // A new account set overrides both the default page and the setting.
    if (fresh)
        m_nav->setCurrentIndex(0);
    // Syncs the stack explicitly, because setCurrentIndex on an unchanged tab emits no signal.
    m_pages->setCurrentIndex(m_nav->currentIndex());

    // Resizes of the strip and the stack reach eventFilter, which runs layoutPages again with
    // their new sizes.
    m_strip->installEventFilter(this);
    m_pages->installEventFilter(this);
}

PictureButton* HomePage::entryButton(const QString& objectName, const QString& caption, HomeIcons::Kind picture,
                                   const QString& entry)
{
    // Created without a parent; adding it to the grid layout in buildGridPage reparents it to the
    // panel.
    auto* button = new PictureButton(caption, picture, kGridPicture);
    button->setObjectName(objectName);
    button->setFont(programFont(10));
    button->setRedOnHover(true);
    button->setFixedSize(kGridButtonWidth, kGridButtonHeight);
    // A button with an empty entry is left unconnected here; the type and report buttons get their
    // popup menus in the constructor.
    if (!entry.isEmpty())
        connect(button, &PictureButton::clicked, this, [this, entry] { run(entry); });
    return button;
}

QWidget* HomePage::buildGridPage(const QString& name, const QList<PictureButton*>& buttons, int columns)
{
    auto* page = new QWidget;
    // The page and panel names are "ts" and "pnl" followed by the page name, for example tsStock
    // and pnlStock.
    page->setObjectName(QStringLiteral("ts") + name);
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("pnl") + name);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(36);
    grid->setVerticalSpacing(28);
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons.at(i), i / columns, i % columns);
    panel->adjustSize();
    // The panel is fixed at its natural size and the page has no layout, so layoutPages can centre
    // the panel simply by moving it.
    panel->setFixedSize(panel->sizeHint());
    // m_panels collects every panel that layoutPages centres.
    m_panels.append(panel);
    return page;
}

QWidget* HomePage::buildQuickPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsQuick"));
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("pnlQuick"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);

    // Each quick button does what the button of the other pages does that it stands for, or runs its
    // menu entry directly.
    struct Quick
    {
        const char* name;
        const char* caption;
        HomeIcons::Kind picture;
        const char* standsFor; // object name of a button on the other pages, or empty
        const char* entry;     // main menu entry when standsFor is empty
    };
    const QList<QPair<QString, QList<Quick>>> steps = {
        {QStringLiteral("第1步：建立基础资料"),
         {{"btnQuickCompany", "1.填公司信息", HomeIcons::Settings, "", "mmSysSet"},
          {"btnQuickSp", "2.录商品资料", HomeIcons::Product, "btnSpInfo", ""},
          {"btnQuickCustom", "3.录往来单位资料", HomeIcons::Customer, "btnCustom", ""},
          {"btnQuickEmp", "4.录职员资料", HomeIcons::Employee, "btnEmp", ""},
          {"btnQuickCk", "5.仓库设置", HomeIcons::Warehouse, "btnCkInfo", ""}}},
        {QStringLiteral("第2步：开出入库单据"),
         {{"btnQuickCKJH", "1.录入库单", HomeIcons::StockIn, "btnCKJH", ""},
          {"btnQuickSXCH", "2.录出库单", HomeIcons::StockOut, "btnSXCH", ""}}},
        {QStringLiteral("第3步：查询统计数据"),
         {{"btnQuickStock", "查库存数据", HomeIcons::ViewStock, "btnViewStock", ""},
          {"btnQuickYs", "应收款查询", HomeIcons::Receivable, "", "mmYs"},
          {"btnQuickYf", "应付款查询", HomeIcons::Payable, "", "mmYf"},
          {"btnQuickSXCHDetail", "查出库明细", HomeIcons::DetailList, "", "mmSXCHDetail"},
          {"btnQuickSpLR", "查利润", HomeIcons::Profit, "", "mmSpLR"},
          {"btnQuickCKJHDetail", "查入库明细", HomeIcons::DetailList, "", "mmCKJHDetail"}}},
    };
    // Each step gets a heading and one row of buttons, with a stretch at the end that keeps the
    // buttons left-aligned.
    for (const auto& [title, row] : steps) {
        box->addWidget(heading(title, panel));
        auto* line = new QHBoxLayout;
        line->setSpacing(14);
        line->setContentsMargins(12, 0, 0, 8);
        for (const Quick& q : row) {
            auto* button = new PictureButton(QString::fromUtf8(q.caption), q.picture, kQuickPicture, panel);
            button->setObjectName(QString::fromUtf8(q.name));
            button->setFixedSize(kQuickButtonWidth, kQuickButtonHeight);
            const QString standsFor = QString::fromUtf8(q.standsFor);
            const QString entry = QString::fromUtf8(q.entry);
            // The target is looked up by object name at click time, so a name with no matching
            // button makes the click do nothing.
            connect(button, &PictureButton::clicked, this, [this, standsFor, entry] {
                if (standsFor.isEmpty()) {
                    run(entry);
                } else if (auto* target = findChild<PictureButton*>(standsFor)) {
                    target->click();
                }
            });
            line->addWidget(button);
        }
        line->addStretch(1);
        box->addLayout(line);
    }
    auto* tutorial = new QLabel(
        QStringLiteral("<a href=\"help\" style=\"color:#0b5cad;\">点这里看详细操作教程</a>"), panel);
    tutorial->setObjectName(QStringLiteral("lbTutorial"));
    tutorial->setFont(programFont(10));
    tutorial->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    tutorial->setCursor(Qt::PointingHandCursor);
    // The link's href is not read; any activation of the label opens the help entry.
    connect(tutorial, &QLabel::linkActivated, this, [this] { run(QStringLiteral("mmHelp")); });
    box->addWidget(tutorial, 0, Qt::AlignRight);

    panel->adjustSize();
    // The width is at least six quick buttons with their spacing plus the left margin: 6 * (112 +
    // 14) + 12 = 768, which fits the six-button step row.
    panel->setFixedSize(qMax(panel->sizeHint().width(), 6 * (kQuickButtonWidth + 14) + 12),
                        panel->sizeHint().height());
    // Prepended because the quick page sits in front of the grid pages.
    m_panels.prepend(panel);
    return page;
}

void HomePage::buildMenus()
{
    m_typeMenu = new QMenu(this);
    m_typeMenu->setObjectName(QStringLiteral("mmType"));
    const QList<QPair<const char*, const char*>> types = {
        {"商品颜色设置", "mmColor"},  {"品牌名称设置", "mmPinPai"},    {"计量单位设置", "mmDW"},
        {"规格型号设置", "mmSpKG"},   {"结算方式设置", "mmMoneyType"}, {"出库类型设置", "mmOutType"},
        {"入库类型设置", "mmInType"},
    };
    for (const auto& [caption, entry] : types) {
        const QString name = QString::fromUtf8(entry);
        // Each action captures its own entry name by value, so every menu item runs its own entry.
        m_typeMenu->addAction(QString::fromUtf8(caption), this, [this, name] { run(name); });
    }

    m_reportMenu = new QMenu(this);
    m_reportMenu->setObjectName(QStringLiteral("mmReport"));
    auto add = [this](QMenu* menu, const char* caption, const char* entry) {
        const QString name = QString::fromUtf8(entry);
        menu->addAction(QString::fromUtf8(caption), this, [this, name] { run(name); });
    };
    add(m_reportMenu, "商品出入库明细表", "mmJXCDetail");
    add(m_reportMenu, "往来单位出入明细表", "mmInOutDetailByUnit");
    add(m_reportMenu, "商品进出存汇总表", "mmJXCSUM");
    m_reportMenu->addSeparator();
    add(m_reportMenu, "商品利润明细", "mmSpLR");
    add(m_reportMenu, "整张出库单利润", "mmBillLR");
    m_reportMenu->addSeparator();
    QMenu* details = m_reportMenu->addMenu(QStringLiteral("相关明细报表"));
    add(details, "出库单据明细表", "mmSXCHDetail");
    add(details, "入库单据明细表", "mmCKJHDetail");
    add(details, "仓库盘点明细表", "mmKCPDDetail");
    add(details, "仓库调货明细表", "mmCKDBDetail");
    QMenu* sums = m_reportMenu->addMenu(QStringLiteral("相关统计报表"));
    add(sums, "应付款项统计", "mmYf");
    add(sums, "应收款项统计", "mmYs");
    add(sums, "入库单据统计", "mmCKCount");
    add(sums, "出库单据统计", "mmXSCount");
    // The period entries open the per-product report of their period.
    const char* const periods[] = {"每日商品出库统计", "每月商品出库统计", "年终商品出库统计"};
    // The period entries in this menu skip the SalePop choice and always open the per-product
    // report.
    for (int period = 0; period < 3; ++period)
        sums->addAction(QString::fromUtf8(periods[period]), this, [this, period] { openPeriodReport(period, true); });
    add(sums, "按往来单位统计出库", "mmkhsum");
    add(sums, "按经手人统计出库", "mmEmpSum");

    m_salePop = new QMenu(this);
    m_salePop->setObjectName(QStringLiteral("SalePop"));
    // m_salePeriod is read when the action fires, so it holds the period that choosePeriod stored
    // last.
    QAction* perBill = m_salePop->addAction(QStringLiteral("按整单统计"), this,
                                            [this] { openPeriodReport(m_salePeriod, false); });
    perBill->setObjectName(QStringLiteral("miSaleBill"));
    QAction* perProduct = m_salePop->addAction(QStringLiteral("按商品统计"), this,
                                               [this] { openPeriodReport(m_salePeriod, true); });
    perProduct->setObjectName(QStringLiteral("miSaleSp"));
}

// Adds the clickable report list to the stock page. Its geometry and visibility are set later by
// layoutPages.
void HomePage::buildReportList(QWidget* page)
{
    m_reports = new QListWidget(page);
    m_reports->setObjectName(QStringLiteral("tvSXCH"));
    m_reports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reports->setSelectionMode(QAbstractItemView::SingleSelection);
    m_reports->setUniformItemSizes(true);
    m_reports->setIconSize(QSize(16, 16));
    m_reports->viewport()->setCursor(Qt::PointingHandCursor);
    m_reports->setStyleSheet(
        QStringLiteral("QListWidget { border: none; border-left: 1px solid #c9d6e6; background: #f6f9fc; }"
                       "QListWidget::item { padding-left: 6px; color: #22303f; }"
                       "QListWidget::item:hover { background: #e6eef8; color: red; }"
                       "QListWidget::item:selected { background: #cfe0f3; color: #0b4f9c; }"));
    // One 16-pixel report icon is shared by every row.
    const QIcon icon(HomeIcons::pixmap(HomeIcons::Report, 16));
    for (const ReportRow& row : kReports) {
        auto* item = new QListWidgetItem(icon, QString::fromUtf8(row.caption), m_reports);
        // Every row gets the same size hint, which matches the uniform item sizes set above.
        item->setSizeHint(QSize(ReportListWidth - 4, ReportRowHeight));
    }
    connect(m_reports, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openReport(m_reports->row(item)); });
}

void HomePage::openReport(int position)
{
    // Rows outside the table are ignored.
    if (position < 0 || position >= int(std::size(kReports)))
        return;
    const QString entry = QString::fromUtf8(kReports[position].entry);
    if (entry.isEmpty())
        choosePeriod(position - kFirstPeriodRow);
    else
        run(entry);
}

void HomePage::choosePeriod(int period)
{
    // When the period's own menu entry is disabled in the main window, the no-right message is
    // shown instead of the popup.
    if (!m_main.isMenuEntryEnabled(QString::fromUtf8(kPeriodMenus[period]))) {
        m_main.messenger().error(MainWindow::noRightMessage(), QStringLiteral("错误提示"));
        return;
    }
    // Stored for the SalePop actions, which fire later.
    m_salePeriod = period;
    m_salePop->popup(QCursor::pos());
}

void HomePage::openPeriodReport(int period, bool byProduct)
{
    // Periods outside 0 to 2 are ignored, so kPeriodReports is never indexed out of range.
    if (period < 0 || period > 2)
        return;
    // Column 1 holds the per-product report and column 0 the per-bill report.
    run(QString::fromUtf8(kPeriodReports[period][byProduct ? 1 : 0]));
}

void HomePage::run(const QString& entry)
{
    // Every button, menu action and link on this page ends up here.
    m_main.runMenuEntry(entry);
}

void HomePage::closeEvent(QCloseEvent* event)
{
    // The home page stays until the main window goes.
    event->ignore();
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    ModulePage::resizeEvent(event);
    // Panels are centred again after the base class has handled the resize.
    layoutPages();
}

bool HomePage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_strip || watched == m_pages) && event->type() == QEvent::Resize)
        layoutPages();
    // The event is never consumed here; it always goes on to the base filter.
    return ModulePage::eventFilter(watched, event);
}

void HomePage::layoutPages()
{
    const QSize nav = m_nav->sizeHint();
    // The tabs are centred in the strip, shifted left by PanelShift and clamped at 0. They are
    // aligned to the bottom, so they sit on the strip's lower border.
    m_nav->setGeometry(qMax(0, (m_strip->width() - nav.width()) / 2 - PanelShift),
                       kStripHeight - nav.height(), nav.width(), nav.height());
    const QSize area = m_pages->size();
    for (QWidget* panel : std::as_const(m_panels))
        panel->move(qMax(0, (area.width() - panel->width()) / 2 - PanelShift), PanelTop);
    // The list is docked at the right edge at full stack height. It belongs to the stock page, so
    // it only appears there.
    m_reports->setGeometry(area.width() - ReportListWidth, 0, ReportListWidth, area.height());
    // Hidden whenever the whole home page is narrower than ReportListMinPageWidth.
    m_reports->setVisible(width() >= ReportListMinPageWidth);
}

} // namespace qv

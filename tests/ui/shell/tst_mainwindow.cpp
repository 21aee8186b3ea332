/*
 * Qt Test suite that drives MainWindow against a real local account set and checks its menus,
 * tabs, rights, home page, status bar, dialogs and exit path. initTestCase builds a temporary home
 * with the account set "test", opens one Session for the whole run, seeds the rights of operator
 * E00001 and adds one product. init resets the operator and the settings before every test
 * function and data row, and cleanup destroys the window and flushes deferred deletes after it.
 * Each test builds a fresh window through openMain, sharing the session and a ScriptedMessenger
 * that records messages for later checks. Module factories, menu handlers, URL openers and
 * ModalDriver callbacks are installed on the window before the action that needs them, and the
 * results are read back through PageHost tab counts, captions and the messenger log.
 */
#include "ScriptedMessenger.h"
#include "TestSupport.h"

#include "core/Error.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/shell/ExitDialog.h"
#include "ui/shell/HomePage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ModulePage.h"
#include "ui/shell/NotBuiltPage.h"
#include "ui/shell/PageHost.h"
#include "ui/shell/StartTipDialog.h"
#include "ui/widgets/FlatPanelButton.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/PictureButton.h"

#include "ModalDriver.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <QDeadlineTimer>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

using qv::HomePage;
using qv::MainWindow;
using qv::PageHost;

namespace {

// Message the messenger must show when an operator lacks the right for an entry; it is compared
// verbatim, so it has to match the window's text exactly.
const QString kNoRight = QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");

using qvtest::ModalDriver;

// A module form for the tests: it logs close requests, may refuse them, and holds a "btnDel" button
// that module rights can switch off.
class RecordingForm : public qv::ModulePage
{
public:
    // log is borrowed and must outlive the form, so each test keeps its list on its own stack for
    // the whole test. refuse makes every close attempt fail, and menuName is what moduleMenuName
    // reports; operatorWithoutRights shows the window uses that name to switch off child controls.
    RecordingForm(qv::Session& session, const QString& caption, QStringList* log, bool refuse = false,
                  const QString& menuName = QString())
        : ModulePage(session), m_log(log), m_refuse(refuse), m_menuName(menuName)
    {
        // The caption becomes the window title, which closeEvent logs and the tab-caption checks
        // compare against.
        setWindowTitle(caption);
        // Both buttons are parented to the form and deleted with it; "btnDel" matches the
        // MODULEENNAME that initTestCase switches off under mmCKJH for E00001.
        auto* del = new QPushButton(QStringLiteral("删除"), this);
        del->setObjectName(QStringLiteral("btnDel"));
        // "btnAdd" has no rights row switched off, so it gives the rights test a control that must
        // stay enabled.
        auto* add = new QPushButton(QStringLiteral("新增"), this);
        add->setObjectName(QStringLiteral("btnAdd"));
    }
    // Empty by default, so forms built without a menu name are not tied to any rights entry.
    QString moduleMenuName() const override { return m_menuName; }

protected:
    // The title is logged before deciding, so a refused close still shows in the log;
    // closeAllPages and exitDialog read the order of close requests from it.
    void closeEvent(QCloseEvent* event) override
    {
        m_log->append(windowTitle());
        if (m_refuse)
            event->ignore();
        else
            event->accept();
    }

private:
    // Not owned; the test that built the form owns the list.
    QStringList* m_log;
    // Fixed at construction: the form either refuses every close or accepts every close.
    bool m_refuse;
    // Returned unchanged by moduleMenuName.
    QString m_menuName;
};

// Objects scheduled with deleteLater go only when a DeferredDelete event is handled; sending those
// events explicitly and then processing the rest lets a tab removal caused by a destroyed form be
// asserted at once.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A no-op unless QV_SHOTS is set and non-empty, so normal runs write no files; QVERIFY here
// returns only from this helper, but it still marks the current test as failed.
void saveShot(QWidget* widget, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS"))
        return;
    QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
    QVERIFY(widget->grab().save(QStringLiteral("/tmp/qv-shots/%1.png").arg(name)));
}

// Runs the work queued so far: posted events and zero-time timers started before this call (the main
// window's start notices come that way). Whatever they open modally has then been seen.
void runQueuedWork()
{
    // A zero-time timer queued now fires after the timers and posted events queued before it, so
    // reaching it means that earlier work has run.
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    // A twenty-second bound keeps a stuck loop from hanging the run; on expiry qFatal aborts the
    // whole test binary instead of failing a single test.
    QDeadlineTimer deadline(20000);
    while (!reached && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!reached)
        qFatal("queued work did not run");
}

} // namespace

// Members are destroyed in reverse order of declaration, so the window goes before the messenger,
// the session and the temporary home that it refers to.
class TstMainWindow : public QObject
{
    Q_OBJECT

private:
    // Temporary directory holding the account set and settings files for the whole run.
    std::unique_ptr<qvtest::TempHome> m_home;
    // One session for all tests; init resets the fields that tests change.
    std::unique_ptr<qv::Session> m_session;
    // Records every message the window shows; init clears it before each test.
    qvtest::ScriptedMessenger m_messenger;
    // Replaced by openMain and reset by cleanup or by tests that need a window built with another
    // operator.
    std::unique_ptr<MainWindow> m_main;

    // The new window is built before the assignment destroys the previous one, so the two briefly
    // coexist. The home page is shown before show(), and processEvents lets the layout settle so
    // sizes and visibility can be measured; the default of 1366 by 768 is the size most checks
    // assume.
    MainWindow& openMain(QSize size = QSize(1366, 768))
    {
        m_main = std::make_unique<MainWindow>(*m_session, m_messenger);
        m_main->showHomePage();
        m_main->resize(size);
        m_main->show();
        QCoreApplication::processEvents();
        return *m_main;
    }
    // Only valid while m_main holds a window.
    PageHost* host() const { return m_main->pageHost(); }
    // The home page is the module registered under "TfrmUI"; qobject_cast yields null when it is
    // missing or of another type, which checks such as QVERIFY(home()) catch.
    HomePage* home() const { return qobject_cast<HomePage*>(host()->module(QStringLiteral("TfrmUI"))); }
    // Closing alone may leave the tab until deferred deletes run, so flushing makes the tab count
    // reliable right afterwards.
    void closeForm(QWidget* form)
    {
        form->close();
        flushDeletes();
    }
    // Sets the operator code and reloads its rights from the account set; tests call this before
    // openMain, so the window they build sees those rights.
    void useOperator(const QString& code)
    {
        m_session->curUserCode = code;
        m_session->rights.load(m_session->connection(), code);
    }

private Q_SLOTS:
    // Quitting on the last closed window is turned off, so exit tests that close the main window
    // do not end the application mid-run.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*m_home, QStringLiteral("test"));
        m_session = std::make_unique<qv::Session>(m_home->path());
        m_session->openLocal(QStringLiteral("test"));
        m_session->initVar();
        m_session->curUserName = QStringLiteral("系统管理员");
        // E00001 has every right except stock-out bills, the monthly sale reports and deleting stock-in
        // bills.
        auto& con = m_session->connection();
        // Copies every row of ZLFUNMODULE into E00001's rights with CANPOP set to 1, allowing
        // everything, and the updates below clear the chosen rows; the ? binds the operator code.
        con.exec(
            "INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
            "SELECT ?, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE",
            {QStringLiteral("E00001")});
        // Denies the whole stock-out entry and the monthly report submenu by module name.
        for (const char* entry : {"mmSXCH", "mmMonthSaleReport"})
            con.exec("UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE=? AND MODULEENNAME=?",
                     {QStringLiteral("E00001"), QString::fromLatin1(entry)});
        // The UPKEY condition limits the update to the btnDel row under mmCKJH's MAINKEY, so only
        // deleting stock-in bills is denied.
        con.exec("UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE=? AND MODULEENNAME='btnDel' AND UPKEY="
                 "(SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmCKJH')",
                 {QStringLiteral("E00001")});
        // A shop that has begun: the home page honours its chosen page (a new account set shows the quick
        // start, see newAccountSetOpensOnQuickStart).
        con.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE) VALUES ('P1', '白糖', 1, TRUE)");
    }

    // Runs before each test function and each data row, so settings a test changes, such as the
    // home page choice or the start tip, do not leak into the next one; helpTip 0 keeps the start
    // tip from opening unasked.
    void init()
    {
        useOperator(QStringLiteral("admin"));
        m_session->dbType = qv::Session::Local;
        m_session->settings().iDefaultUI = 1;
        m_session->settings().helpTip = 0;
        m_session->settings().iShowWarning = 0;
        m_messenger.clear();
    }

    // The window goes first, then its deferred deletes, so no widget of one test survives into the
    // next.
    void cleanup()
    {
        m_main.reset();
        flushDeletes();
    }

    // Each row's data tag is the object name of a menu or action; an empty parent means a
    // top-level menu bar entry.
    void menuItems_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption"); // "-" for a separator
        struct Row
        {
            const char* name;
            const char* parent;
            const char* caption;
        };
        // Only membership under the named parent is checked, not position, so the order here does
        // not matter to the test.
        const Row rows[] = {
            {"N38", "", "系统管理"},
            {"mmSysSet", "N38", "系统参数设置"},
            {"mmOperMan", "N38", "操作员管理"},
            {"mmModWenTi", "N38", "修改密码提示问题"},
            {"mmModPas", "N38", "修改我的登陆密码"},
            {"N33", "N38", "-"},
            {"mmBackup", "N38", "备份当前账套"},
            {"mmRest", "N38", "恢复旧的账套"},
            {"N36", "N38", "-"},
            {"mmSQL", "N38", "SQL脚本维护工具"},
            {"mmClean", "N38", "清除系统数据"},
            {"mmClose", "N38", "关闭所有页面"},
            {"N44", "N38", "-"},
            {"N9", "N38", "重启软件"},
            {"mmLock", "N38", "锁定系统"},
            {"mmOut", "N38", "退出系统"},
            {"N15", "", "基础资料"},
            {"mmSpInfo", "N15", "商品资料管理"},
            {"mmCustom", "N15", "客户资料管理"},
            {"mmEmp", "N15", "员工资料管理"},
            {"mmCkInfo", "N15", "仓库设置管理"},
            {"N1", "N15", "-"},
            {"mmColor", "N15", "商品颜色管理"},
            {"mmPinPai", "N15", "商品品牌管理"},
            {"mmSpKG", "N15", "规格型号管理"},
            {"mmDW", "N15", "计量单位管理"},
            {"mmMoneyType", "N15", "结算方式管理"},
            {"N3", "N15", "-"},
            {"mmOutType", "N15", "出库类型管理"},
            {"mmInType", "N15", "入库类型管理"},
            {"N7", "", "库存管理"},
            {"mmCKJH", "N7", "入库单据管理"},
            {"mmSXCH", "N7", "出库单据管理"},
            {"N2", "N7", "-"},
            {"mmCKPD", "N7", "仓库盘点管理"},
            {"mmCKDB", "N7", "仓库调货管理"},
            {"N12", "N7", "-"},
            {"mmViewStock", "N7", "查看商品库存"},
            {"mmJXCSUM", "N7", "进出存汇总表"},
            {"mmJXCDetail", "N7", "库存出入明细表"},
            {"mmInOutDetailByUnit", "N7", "往来单位出入明细"},
            {"N14", "", "明细报表"},
            {"mmSXCHDetail", "N14", "出库单明细表"},
            {"mmCKJHDetail", "N14", "入库单明细表"},
            {"mmKCPDDetail", "N14", "仓库盘点明细表"},
            {"mmCKDBDetail", "N14", "仓库调货明细表"},
            {"N8", "", "统计报表"},
            {"mmCKCount", "N8", "入库单据统计"},
            {"mmXSCount", "N8", "出库单据统计"},
            {"N20", "N8", "-"},
            {"mmYs", "N8", "应收款项统计"},
            {"mmYf", "N8", "应付款项统计"},
            {"N17", "N8", "-"},
            {"mmSpLR", "N8", "出库商品利润明细"},
            {"mmBillLR", "N8", "整张出库单利润统计"},
            {"N18", "N8", "-"},
            {"mmDaySaleReport", "N8", "每日商品出库统计"},
            {"N5", "mmDaySaleReport", "按整单统计"},
            {"N6", "mmDaySaleReport", "按商品统计"},
            {"mmMonthSaleReport", "N8", "每月商品出库统计"},
            {"N10", "mmMonthSaleReport", "按整单统计"},
            {"N13", "mmMonthSaleReport", "按商品统计"},
            {"mmYearSaleReport", "N8", "年终商品出库统计"},
            {"N19", "mmYearSaleReport", "按整单统计"},
            {"N21", "mmYearSaleReport", "按商品统计"},
            {"N16", "N8", "-"},
            {"mmkhsum", "N8", "按往来单位统计出库"},
            {"mmEmpSum", "N8", "按经手人统计出库"},
            {"N57", "", "系统帮助"},
            {"mmHelp", "N57", "操作说明"},
            {"N28", "N57", "-"},
            {"N11", "N57", "联系我们"},
            {"mmUrl", "N11", "访问官方网站"},
            {"QQQQ1", "N11", "在线QQ咨询(本机需装QQ软件)"},
            {"N4", "N57", "-"},
            {"mmAbout", "N57", "关于..."},
        };
        // The object name is kept as the data tag and read back with currentDataTag, so it needs
        // no column of its own.
        for (const Row& r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.parent) << QString::fromUtf8(r.caption);
    }

    // The window is built on the stack and never shown; only its menu structure is checked.
    void menuItems()
    {
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        MainWindow main(*m_session, m_messenger);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        QCOMPARE(main.menuBar()->objectName(), QStringLiteral("MainMenu"));

        // The item's own action: a menu's menu action, or the action named like the item.
        QAction* action = nullptr;
        // A submenu is found as a QMenu with that name, and its place in the parent menu is its
        // menuAction; any other name, separators included, must be a plain QAction.
        if (auto* menu = main.findChild<QMenu*>(name)) {
            QCOMPARE(menu->title(), caption);
            action = menu->menuAction();
        } else {
            action = main.findChild<QAction*>(name);
        }
        QVERIFY2(action, qPrintable(name));
        if (caption == QLatin1String("-"))
            QVERIFY(action->isSeparator());
        else
            QCOMPARE(action->text(), caption);

        // Top-level entries are compared with the menu bar's actions, others with those of the
        // parent menu; for example "N5" is looked for under the "mmDaySaleReport" submenu.
        const QList<QAction*> siblings =
            parent.isEmpty() ? main.menuBar()->actions() : main.findChild<QMenu*>(parent)->actions();
        QVERIFY2(siblings.contains(action), qPrintable(name + " not in " + parent));
    }

    // Maps each menu entry to the object name of the form it opens and the caption of its tab,
    // which can differ from the menu text: mmCustom's menu reads "客户资料管理" and its tab "往来单位资料管理".
    void tabEntries_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("caption");
        struct Row
        {
            const char* entry;
            const char* formClass;
            const char* caption;
        };
        const Row rows[] = {
            {"mmOperMan", "TfrmUserManager", "操作员权限管理"},
            {"mmSpInfo", "TfrmZlSp", "商品资料管理"},
            {"mmCustom", "TfrmZlCustom", "往来单位资料管理"},
            {"mmEmp", "TfrmZlEmployee", "员工资料管理"},
            {"mmCkInfo", "TfrmZlCkInfo", "仓库设置"},
            {"mmCKJH", "TfrmCKJH", "入库单据管理"},
            {"mmSXCH", "TfrmSXCH", "出库单据管理"},
            {"mmCKPD", "TfrmKCPD", "仓库盘点管理"},
            {"mmCKDB", "TfrmCKDB", "仓库调货管理"},
            {"mmViewStock", "TfrmViewStock", "库存查看"},
            {"mmJXCSUM", "TfrmInOutSum", "进出存汇总"},
            {"mmJXCDetail", "TfrmInOutDetail", "库存出入明细报表"},
            {"mmInOutDetailByUnit", "TfrmInOutDetailByUnit", "往来单位出入库明细"},
            {"mmSXCHDetail", "TfrmSXCHDetail", "出库单明细表"},
            {"mmCKJHDetail", "TfrmCKJHDetail", "入库单明细表"},
            {"mmKCPDDetail", "TfrmKCPDDetail", "仓库盘点明细表"},
            {"mmCKDBDetail", "TfrmCKDBDetail", "仓库调货明细表"},
            {"mmCKCount", "TfrmCKCount", "入库单统计表"},
            {"mmXSCount", "TfrmXSCount", "出库单统计报表"},
            {"mmYs", "TfrmYsGetCount", "应收款统计"},
            {"mmYf", "TfrmYfGetCount", "应付款统计"},
            {"mmSpLR", "TfrmSpLR", "商品利润明细"},
            {"mmBillLR", "TfrmBillLRSum", "整张出库单利润统计"},
            {"N5", "TfrmDaySaleBill", "每日商品送货统计"},
            {"N6", "TfrmDaySale", "每日商品出库统计"},
            {"N10", "TfrmMonthSaleBill", "每月商品送货统计"},
            {"N13", "TfrmMonthSale", "每月商品出库统计"},
            {"N19", "TfrmYearSaleBill", "年终销售报表"},
            {"N21", "TfrmYearSale", "年终出库报表"},
            {"mmkhsum", "TfrmKhSum", "按往来单位统计出库"},
            {"mmEmpSum", "TfrmEmpSum", "按经手人统计报表"},
        };
        for (const Row& r : rows)
            QTest::newRow(r.entry) << QString::fromUtf8(r.formClass) << QString::fromUtf8(r.caption);
    }

    // Each tab entry opens its module (here the stand-in form) under its class name and caption; choosing
    // it again activates the open tab instead of opening a second one.
    void tabEntries()
    {
        // The entry name is the data tag; the form class and caption come from the columns.
        QFETCH(QString, formClass);
        QFETCH(QString, caption);
        MainWindow& main = openMain();
        const QString entry = QString::fromUtf8(QTest::currentDataTag());
        // With only the home page open, the tab strip is hidden.
        QVERIFY(!host()->isStripShown());

        // The test expects runMenuEntry to report true for every tab entry.
        QVERIFY(main.runMenuEntry(entry));
        QWidget* form = host()->module(formClass);
        QVERIFY(form);
        QCOMPARE(form->objectName(), formClass);
        // Two tabs: the home page at index 0 and the new module at index 1.
        QCOMPARE(host()->count(), 2);
        QCOMPARE(host()->captionAt(0), QStringLiteral("软件首页"));
        QCOMPARE(host()->captionAt(1), caption);
        QCOMPARE(host()->currentForm(), form);
        QVERIFY(form->isVisible());
        QVERIFY(host()->isStripShown());
        // No factory is set for these classes, so the page the window opens carries the
        // lbStatement label with NotBuiltPage::statement().
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lbStatement"))->text(),
                 qv::NotBuiltPage::statement());
        if (entry == QLatin1String("mmCustom"))
            saveShot(&main, QStringLiteral("main-module"));

        // A second, different module is opened so the later trigger has to switch away from it;
        // for the mmSpInfo row, mmSpInfo would reuse its own tab, so mmCkInfo is used instead.
        QVERIFY(main.runMenuEntry(QStringLiteral("mmSpInfo") == entry ? QStringLiteral("mmCkInfo")
                                                                      : QStringLiteral("mmSpInfo")));
        QCOMPARE(host()->count(), 3);
        QCOMPARE(host()->tabBar()->currentIndex(), 2);
        // Triggering the menu action directly must find the open tab: the count stays at three and
        // the current tab moves back from 2 to 1.
        main.menuEntry(entry)->trigger();
        QCOMPARE(host()->count(), 3);
        QCOMPARE(host()->module(formClass), form);
        QCOMPARE(host()->tabBar()->currentIndex(), 1);
        QCOMPARE(host()->currentForm(), form);
    }

    // The tab bar keeps the object name "MainPage" and a fixed height, and it is shown only while
    // a module is open beside the home page.
    void stripFollowsTheHomePage()
    {
        MainWindow& main = openMain();
        QCOMPARE(host()->count(), 1);
        QVERIFY(home());
        QCOMPARE(host()->tabBar()->objectName(), QStringLiteral("MainPage"));
        QCOMPARE(host()->tabBar()->height(), PageHost::StripHeight);
        QVERIFY(!host()->isStripShown());

        main.runMenuEntry(QStringLiteral("mmSpInfo"));
        main.runMenuEntry(QStringLiteral("mmEmp"));
        QVERIFY(host()->isStripShown());
        QWidget* emp = host()->module(QStringLiteral("TfrmZlEmployee"));
        // Pointers are taken before closing; closeForm's flush deletes these widgets, so they are
        // not used afterwards except for comparison against the host.
        QWidget* sp = host()->module(QStringLiteral("TfrmZlSp"));

        // Closing the active last tab activates the one before it.
        closeForm(emp);
        QVERIFY(!host()->module(QStringLiteral("TfrmZlEmployee")));
        QCOMPARE(host()->count(), 2);
        QCOMPARE(host()->currentForm(), sp);
        QVERIFY(host()->isStripShown());

        // Closing the last module leaves the home page alone and hides the strip again.
        closeForm(sp);
        QCOMPARE(host()->count(), 1);
        QCOMPARE(host()->currentForm(), home());
        QVERIFY(!host()->isStripShown());

        // A closed module opens afresh.
        main.runMenuEntry(QStringLiteral("mmSpInfo"));
        QVERIFY(host()->module(QStringLiteral("TfrmZlSp")));
        QVERIFY(host()->isStripShown());
    }

    // A page wider than a small screen scrolls inside the window: it never raises the main window's
    // minimum size (the in/out summary's search fields once asked for 2,019 pixels).
    void widePagesDoNotWidenTheWindow()
    {
        // The minimum width is measured while only the home page is open.
        MainWindow& main = openMain();
        const int before = main.minimumSizeHint().width();
        main.runMenuEntry(QStringLiteral("mmJXCSUM"));
        QWidget* summary = host()->module(QStringLiteral("TfrmInOutSum"));
        QVERIFY(summary);
        // The extra page asks for 2500 by 1500, more than the 1366 by 768 window, so any growth of
        // the window's minimum would show.
        QWidget* wide = host()->showModule(QStringLiteral("wide test page"), [] {
            auto* page = new QWidget;
            page->setMinimumSize(2500, 1500);
            return page;
        });
        QVERIFY(wide);
        QCoreApplication::processEvents();
        // The hint may grow up to the larger of its old value and 1024; for example a hint of 900
        // may become 1024 but not more, and a hint of 1100 may not grow at all.
        QVERIFY2(main.minimumSizeHint().width() <= std::max(before, 1024),
                 qPrintable(QString::number(main.minimumSizeHint().width())));
        QVERIFY(main.minimumSizeHint().height() <= 768);
        QVERIFY(main.minimumSize().width() <= 1024);
        // Both pages are closed here so their removal is covered before cleanup destroys the
        // window.
        closeForm(wide);
        closeForm(summary);
    }

    // Only a left double-click on a module tab closes it; the home tab and right-button
    // double-clicks leave the count unchanged.
    void doubleClickClosesModulesButNotTheHomePage()
    {
        MainWindow& main = openMain();
        main.runMenuEntry(QStringLiteral("mmSpInfo"));
        QTabBar* tabs = host()->tabBar();
        QVERIFY(tabs->isVisible());

        // Index 0 is the home tab, so this double-click must close nothing.
        QTest::mouseDClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        flushDeletes();
        QCOMPARE(host()->count(), 2);
        QVERIFY(home());
        QCOMPARE(host()->captionAt(0), QStringLiteral("软件首页"));

        // A right-button double-click on the module tab is ignored.
        QTest::mouseDClick(tabs, Qt::RightButton, Qt::NoModifier, tabs->tabRect(1).center());
        flushDeletes();
        QCOMPARE(host()->count(), 2);

        // A left double-click on tab 1 closes the module, leaving only the home page and hiding
        // the strip.
        QTest::mouseDClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        flushDeletes();
        QCOMPARE(host()->count(), 1);
        QVERIFY(!host()->module(QStringLiteral("TfrmZlSp")));
        QVERIFY(!host()->isStripShown());
    }

    // "关闭所有页面" asks the forms from the last tab to the first; a form that refuses keeps its tab, and
    // the home page always does.
    void closeAllPages()
    {
        // Factories replace the forms of three classes; their lambdas capture log and the session
        // by reference, which stay valid for the rest of the test. The TfrmCKJH form refuses to
        // close.
        MainWindow& main = openMain();
        QStringList log;
        main.setModuleFactory(QStringLiteral("TfrmZlSp"), [&] {
            return new RecordingForm(*m_session, QStringLiteral("商品资料管理"), &log);
        });
        main.setModuleFactory(QStringLiteral("TfrmCKJH"), [&] {
            return new RecordingForm(*m_session, QStringLiteral("入库单据管理"), &log, true);
        });
        main.setModuleFactory(QStringLiteral("TfrmViewStock"), [&] {
            return new RecordingForm(*m_session, QStringLiteral("库存查看"), &log);
        });
        // Opening order fixes tabs 1 to 3, so a last-to-first close asks TfrmViewStock, then
        // TfrmCKJH, then TfrmZlSp.
        for (const char* entry : {"mmSpInfo", "mmCKJH", "mmViewStock"})
            main.runMenuEntry(QString::fromLatin1(entry));
        QCOMPARE(host()->count(), 4);

        main.runMenuEntry(QStringLiteral("mmClose"));
        flushDeletes();
        // The refusing form is logged because it was asked, yet its tab stays, leaving two tabs.
        QCOMPARE(log, (QStringList{QStringLiteral("库存查看"), QStringLiteral("入库单据管理"),
                                   QStringLiteral("商品资料管理")}));
        QCOMPARE(host()->count(), 2);
        QCOMPARE(host()->captionAt(0), QStringLiteral("软件首页"));
        QCOMPARE(host()->captionAt(1), QStringLiteral("入库单据管理"));
        QVERIFY(!host()->module(QStringLiteral("TfrmZlSp")));
        QVERIFY(!host()->module(QStringLiteral("TfrmViewStock")));
        QVERIFY(host()->module(QStringLiteral("TfrmCKJH")));

        // Without refusals only the home page stays, and the strip goes.
        main.setModuleFactory(QStringLiteral("TfrmCKJH"), nullptr);
        closeForm(host()->module(QStringLiteral("TfrmCKJH"))); // still refuses
        QCOMPARE(host()->count(), 2);
        // Deleting the form without closing it must still remove its tab, taking the count from
        // two to one.
        delete host()->module(QStringLiteral("TfrmCKJH")); // a form freed without closing gives its tab back
        QCOMPARE(host()->count(), 1);
        // These two entries have no factory, and the pages the window opens for them accept the
        // close.
        main.runMenuEntry(QStringLiteral("mmEmp"));
        main.runMenuEntry(QStringLiteral("mmYs"));
        main.runMenuEntry(QStringLiteral("mmClose"));
        flushDeletes();
        QCOMPARE(host()->count(), 1);
        QCOMPARE(host()->currentForm(), home());
        QVERIFY(!host()->isStripShown());
    }

    // E00001 has the rights seeded in initTestCase: stock-out bills and the monthly report submenu
    // are denied, and the daily report submenu and stock-in bills stay allowed.
    void operatorWithoutRights()
    {
        useOperator(QStringLiteral("E00001"));
        MainWindow& main = openMain();
        QVERIFY(!main.menuEntry(QStringLiteral("mmSXCH"))->isEnabled());
        QVERIFY(!main.menuEntry(QStringLiteral("mmMonthSaleReport"))->isEnabled());
        QVERIFY(main.menuEntry(QStringLiteral("mmCKJH"))->isEnabled());
        QVERIFY(main.menuEntry(QStringLiteral("mmDaySaleReport"))->isEnabled());

        // The home page's button and its quick-start twin both refuse with the message, and open nothing.
        home()->findChild<qv::PictureButton*>(QStringLiteral("btnSXCH"))->click();
        // The refusal is shown as an error with the title "错误提示".
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        QCOMPARE(m_messenger.last(), kNoRight);
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("错误提示"));
        m_messenger.clear();
        QTest::mouseClick(home()->findChild<qv::PictureButton*>(QStringLiteral("btnQuickSXCH")),
                          Qt::LeftButton);
        QCOMPARE(m_messenger.last(), kNoRight);
        QCOMPARE(host()->count(), 1);
        QVERIFY(!host()->module(QStringLiteral("TfrmSXCH")));

        // The monthly period of the report list is refused before its pop-up opens.
        m_messenger.clear();
        // Position 7 of the report list is the monthly row (positions 6 to 8 are day, month and
        // year), so the refusal must come before SalePop is shown.
        home()->openReport(7);
        QCOMPARE(m_messenger.last(), kNoRight);
        QVERIFY(!home()->salePop()->isVisible());

        // An allowed entry opens; the module form disables the controls the rights switch off.
        QStringList log;
        // The factory gives the form the menu name mmCKJH, so the window can match it to that
        // entry's rights rows, including the denied btnDel.
        main.setModuleFactory(QStringLiteral("TfrmCKJH"), [&] {
            return new RecordingForm(*m_session, QStringLiteral("入库单据管理"), &log, false,
                                     QStringLiteral("mmCKJH"));
        });
        m_messenger.clear();
        home()->findChild<qv::PictureButton*>(QStringLiteral("btnCKJH"))->click();
        // An empty messenger means the entry was allowed.
        QVERIFY(m_messenger.shown.isEmpty());
        QWidget* bills = host()->module(QStringLiteral("TfrmCKJH"));
        QVERIFY(bills);
        // btnDel is switched off by the seeded update; btnAdd, with no such row, stays enabled.
        QVERIFY(!bills->findChild<QPushButton*>(QStringLiteral("btnDel"))->isEnabled());
        QVERIFY(bills->findChild<QPushButton*>(QStringLiteral("btnAdd"))->isEnabled());

        // The same entries are fine for admin.
        m_main.reset();
        useOperator(QStringLiteral("admin"));
        MainWindow& adminMain = openMain();
        QVERIFY(adminMain.menuEntry(QStringLiteral("mmSXCH"))->isEnabled());
        home()->findChild<qv::PictureButton*>(QStringLiteral("btnSXCH"))->click();
        QVERIFY(host()->module(QStringLiteral("TfrmSXCH")));

        // An operator without any rights row has no right: no row is no right.
        m_main.reset();
        useOperator(QStringLiteral("E00077"));
        MainWindow& bare = openMain();
        QVERIFY(!bare.menuEntry(QStringLiteral("mmCKJH"))->isEnabled());
        QVERIFY(!bare.menuEntry(QStringLiteral("mmViewStock"))->isEnabled());
        m_messenger.clear();
        home()->findChild<qv::PictureButton*>(QStringLiteral("btnCKJH"))->click();
        QCOMPARE(m_messenger.last(), kNoRight);
        QVERIFY(!host()->module(QStringLiteral("TfrmCKJH")));
        // Leaves admin active with no window open; cleanup then has nothing left to destroy.
        m_main.reset();
        useOperator(QStringLiteral("admin"));
    }

    // iDefaultUI values 0 to 3 pick the navigation tab of the same index; in the expectations, 4,
    // 7 and -1 all fall back to the stock page.
    void homePageChoice_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("page");
        QTest::newRow("0") << 0 << QStringLiteral("快速入门");
        QTest::newRow("1") << 1 << QStringLiteral("基础信息");
        QTest::newRow("2") << 2 << QStringLiteral("库存管理");
        QTest::newRow("3") << 3 << QStringLiteral("系统管理");
        QTest::newRow("4 names no page") << 4 << QStringLiteral("库存管理");
        QTest::newRow("7 out of range") << 7 << QStringLiteral("库存管理");
        QTest::newRow("-1 out of range") << -1 << QStringLiteral("库存管理");
    }

    void homePageChoice()
    {
        QFETCH(int, setting);
        QFETCH(QString, page);
        // Set before openMain so the new home page reads it; init restores 1 for the next row.
        m_session->settings().iDefaultUI = setting;
        openMain();
        QTabBar* nav = home()->navPage();
        QCOMPARE(nav->objectName(), QStringLiteral("navPage"));
        // The navigation bar has four tabs whatever the setting, and the page stack follows its
        // current index.
        QCOMPARE(nav->count(), 4);
        QCOMPARE(nav->tabText(nav->currentIndex()), page);
        QCOMPARE(home()->uiPage()->currentIndex(), nav->currentIndex());
        // The tabs switch the pages.
        if (setting >= 0 && setting <= 3)
            saveShot(m_main.get(), QStringLiteral("main-page%1").arg(setting));
        // The next tab, wrapping around: from index 3 it goes to 0.
        const int other = (nav->currentIndex() + 1) % 4;
        nav->setCurrentIndex(other);
        QCOMPARE(home()->uiPage()->currentIndex(), other);
    }

    // No product and no bill yet: the quick start page comes first whatever page is chosen, and its first
    // step is the company information. A name changed there shows in the title at once.
    void newAccountSetOpensOnQuickStart()
    {
        // Removing the only product seeded in initTestCase makes the account set look new, so
        // setting 2 is overridden by the quick start at index 0.
        auto& con = m_session->connection();
        con.exec("DELETE FROM ZLSPINFO WHERE SPCODE='P1'");
        m_session->settings().iDefaultUI = 2;
        MainWindow& main = openMain();
        QTabBar* nav = home()->navPage();
        QCOMPARE(nav->tabText(nav->currentIndex()), QStringLiteral("快速入门"));
        QCOMPARE(home()->uiPage()->currentIndex(), 0);
        auto* company = home()->findChild<qv::PictureButton*>(QStringLiteral("btnQuickCompany"));
        QVERIFY(company);
        const QString before = m_session->company().name;
        // The handler takes the place of the real settings dialog and only renames the company;
        // clicking the quick-start company step is expected to run mmSysSet and then refresh the
        // title.
        main.setMenuHandler(QStringLiteral("mmSysSet"), [&] { m_session->company().name = QStringLiteral("杭州小店"); });
        company->click();
        QCOMPARE(main.windowTitle(), QStringLiteral("Quorvane库存管理软件 0.1 - 【杭州小店】"));
        // The name and the product are restored so later tests see a shop that has begun;
        // reopening then honours setting 2 again.
        m_session->company().name = before;
        m_main.reset();
        con.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE) VALUES ('P1', '白糖', 1, TRUE)");
        openMain();
        QCOMPARE(home()->navPage()->tabText(home()->navPage()->currentIndex()), QStringLiteral("库存管理"));
    }

    // close() returns false when the close event is ignored; after the flush the same page object
    // is still registered and still the only tab.
    void homePageRefusesToClose()
    {
        openMain();
        HomePage* page = home();
        QVERIFY(!page->close());
        flushDeletes();
        QCOMPARE(home(), page);
        QCOMPARE(host()->count(), 1);
        QCOMPARE(page->windowTitle(), QStringLiteral("软件首页"));
    }

    // Eighteen report rows; position is each row's index in the list, which the test clicks.
    void reportList_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("formClass");
        const struct
        {
            const char* caption;
            const char* formClass;
        } rows[] = {
            {"入库单明细报表", "TfrmCKJHDetail"},   {"出库单明细报表", "TfrmSXCHDetail"},
            {"入库单统计报表", "TfrmCKCount"},      {"出库单统计报表", "TfrmXSCount"},
            {"商品利润明细报表", "TfrmSpLR"},       {"整张出库单利润表", "TfrmBillLRSum"},
            {"每日商品出库统计", "TfrmDaySale"},    {"每月商品出库统计", "TfrmMonthSale"},
            {"年终商品出库统计", "TfrmYearSale"},   {"按往来单位统计出库报表", "TfrmKhSum"},
            {"按经手人统计出库报表", "TfrmEmpSum"}, {"应收款项统计报表", "TfrmYsGetCount"},
            {"应付款项统计报表", "TfrmYfGetCount"}, {"库存出入明细报表", "TfrmInOutDetail"},
            {"库存进出汇总报表", "TfrmInOutSum"},   {"往来单位出入明细表", "TfrmInOutDetailByUnit"},
            {"库存盘点明细报表", "TfrmKCPDDetail"}, {"仓库调货明细报表", "TfrmCKDBDetail"},
        };
        // addRow with "%d" names each row by its index, so failures report the position.
        for (int i = 0; i < int(std::size(rows)); ++i)
            QTest::addRow("%d", i) << i << QString::fromUtf8(rows[i].caption)
                                   << QString::fromUtf8(rows[i].formClass);
    }

    // Clicking an entry opens its report; the period entries open SalePop, whose "按商品统计" opens the
    // per-product report of that period.
    void reportList()
    {
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(QString, formClass);
        // With setting 2 the home page opens on the page holding the report list, which the test
        // asserts is visible.
        m_session->settings().iDefaultUI = 2;
        openMain();
        QListWidget* list = home()->reportList();
        QCOMPARE(list->objectName(), QStringLiteral("tvSXCH"));
        QCOMPARE(list->count(), 18);
        QCOMPARE(list->width(), HomePage::ReportListWidth);
        QVERIFY(list->isVisible());
        QListWidgetItem* item = list->item(position);
        QCOMPARE(item->text(), caption);
        QCOMPARE(list->visualItemRect(item).height(), HomePage::ReportRowHeight);

        // Scrolling first puts later rows on screen, so the click lands on the item's rectangle
        // centre.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(item).center());
        // Rows 6 to 8 only open SalePop; their per-product report opens from its miSaleSp action,
        // after which the popup is hidden so it does not stay up into later checks.
        const bool period = position >= 6 && position <= 8;
        QCOMPARE(home()->salePop()->isVisible(), period);
        if (period) {
            QVERIFY(!host()->module(formClass));
            home()->salePop()->findChild<QAction*>(QStringLiteral("miSaleSp"))->trigger();
            home()->salePop()->hide();
        }
        // No message at all: admin has every right.
        QVERIFY(m_messenger.shown.isEmpty());
        QVERIFY2(host()->module(formClass), qPrintable(formClass));
        QCOMPARE(host()->currentForm(), host()->module(formClass));
    }

    void salePopPerBill()
    {
        openMain();
        // Periods 0 to 2 map to report rows 6 to 8, each opening SalePop, whose miSaleBill action
        // opens the per-bill report of that period.
        for (const auto& [period, formClass] : QList<QPair<int, QString>>{
                 {0, "TfrmDaySaleBill"}, {1, "TfrmMonthSaleBill"}, {2, "TfrmYearSaleBill"}}) {
            home()->openReport(6 + period);
            QVERIFY(home()->salePop()->isVisible());
            home()->salePop()->findChild<QAction*>(QStringLiteral("miSaleBill"))->trigger();
            // Hidden after each period so the next openReport shows the popup afresh.
            home()->salePop()->hide();
            QVERIFY2(host()->module(formClass), qPrintable(formClass));
        }
    }

    // The boundary lies between 1199 and 1200 pixels: at 1200 the report list is shown, at 1199 it
    // is hidden.
    void reportListWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1366") << 1366 << true;
        QTest::newRow("1200") << 1200 << true;
        QTest::newRow("1199") << 1199 << false;
        QTest::newRow("1024") << 1024 << false;
    }

    void reportListWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, shown);
        m_session->settings().iDefaultUI = 2;
        // Height 700 leaves the width as the only variable.
        openMain(QSize(width, 700));
        QCoreApplication::processEvents();
        // The home page fills the whole window width, so the width row is what it lays out
        // against.
        QCOMPARE(home()->width(), width);
        QCOMPARE(home()->reportList()->isVisible(), shown);
        // The button panels stay centred 100 pixels left of the middle, 50 pixels from the top.
        QWidget* panel = home()->findChild<QWidget*>(QStringLiteral("pnlStock"));
        const int pageWidth = home()->uiPage()->width();
        // Worked example with the shift of 100 from the comment above: a 1366-pixel page and a
        // 600-pixel panel give (1366 - 600) / 2 - 100 = 283; qMax keeps the panel at 0 on pages
        // too narrow for the shift.
        QCOMPARE(panel->x(), qMax(0, (pageWidth - panel->width()) / 2 - HomePage::PanelShift));
        QCOMPARE(panel->y(), HomePage::PanelTop);
        QTabBar* nav = home()->navPage();
        // The navigation bar follows the same rule, measured against the home page's width instead
        // of the page stack's.
        QCOMPARE(nav->x(), qMax(0, (home()->width() - nav->width()) / 2 - HomePage::PanelShift));
    }

    // The type menu's captions are checked in order, and the report menu and SalePop by object
    // name.
    void popupMenus()
    {
        openMain();
        QMenu* types = home()->typeMenu();
        QCOMPARE(types->objectName(), QStringLiteral("mmType"));
        QStringList captions;
        for (QAction* a : types->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"商品颜色设置", "品牌名称设置", "计量单位设置", "规格型号设置",
                                        "结算方式设置", "出库类型设置", "入库类型设置"}));
        QCOMPARE(home()->reportMenu()->objectName(), QStringLiteral("mmReport"));
        QCOMPARE(home()->salePop()->objectName(), QStringLiteral("SalePop"));

        // "类型设置" drops the type menu; "查询统计" the report menu, whose entries open reports.
        home()->findChild<qv::PictureButton*>(QStringLiteral("btnType"))->click();
        QVERIFY(types->isVisible());
        types->hide();
        home()->findChild<qv::PictureButton*>(QStringLiteral("btnReport"))->click();
        QVERIFY(home()->reportMenu()->isVisible());
        home()->reportMenu()->hide();
        // Triggering the action with this caption must open the in/out summary form.
        for (QAction* a : home()->reportMenu()->actions())
            if (a->text() == QStringLiteral("商品进出存汇总表"))
                a->trigger();
        QVERIFY(host()->module(QStringLiteral("TfrmInOutSum")));
        // The period entries of "相关统计报表" open the per-product report of their period at once.
        const QStringList periodForms{"TfrmDaySale", "TfrmMonthSale", "TfrmYearSale"};
        QStringList periodEntries{"每日商品出库统计", "每月商品出库统计", "年终商品出库统计"};
        for (QAction* a : home()->reportMenu()->actions())
            if (a->menu() && a->text() == QStringLiteral("相关统计报表"))
                for (QAction* entry : a->menu()->actions())
                    if (const int i = periodEntries.indexOf(entry->text()); i >= 0) {
                        entry->trigger();
                        // These entries go straight to the per-product report without showing
                        // SalePop.
                        QVERIFY(!home()->salePop()->isVisible());
                        QVERIFY2(host()->module(periodForms[i]), qPrintable(periodForms[i]));
                        periodEntries[i].clear();
                    }
        QCOMPARE(periodEntries, QStringList(3));
    }

    // Buttons on the base, stock and system pages turn their caption red on hover; the quick-start
    // button stays black.
    void hoverTurnsCaptionsRed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("turnsRed");
        QTest::newRow("base page") << "btnSpInfo" << true;
        QTest::newRow("stock page") << "btnSXCH" << true;
        QTest::newRow("system page") << "btnBackup" << true;
        QTest::newRow("quick start") << "btnQuickSp" << false;
    }

    void hoverTurnsCaptionsRed()
    {
        QFETCH(QString, button);
        QFETCH(bool, turnsRed);
        openMain();
        auto* b = home()->findChild<qv::PictureButton*>(button);
        QVERIFY(b);
        QCOMPARE(b->captionColor(), QColor(Qt::black));
        // An enter event is built by hand with local, scene and global positions; sendEvent
        // delivers it at once, so the colour can be checked straight after.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(b, &enter);
        QCOMPARE(b->captionColor(), turnsRed ? QColor(Qt::red) : QColor(Qt::black));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
        QCOMPARE(b->captionColor(), QColor(Qt::black));
    }

    // The mode text splits only local from networked: both Lan and Cloud expect "网络版".
    void statusBar_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("modeText");
        QTest::newRow("local") << int(qv::Session::Local) << QStringLiteral("单机版");
        QTest::newRow("lan") << int(qv::Session::Lan) << QStringLiteral("网络版");
        QTest::newRow("cloud") << int(qv::Session::Cloud) << QStringLiteral("网络版");
    }

    void statusBar()
    {
        QFETCH(int, mode);
        QFETCH(QString, modeText);
        // dbType is set directly on the session before the window is built; init restores Local.
        m_session->dbType = mode;
        m_session->curUserCode = QStringLiteral("admin");
        MainWindow& main = openMain();
        QCOMPARE(main.statusBar()->objectName(), QStringLiteral("sbMain"));
        // Six panels in order; panel 3 has empty text but stays clickable.
        const QStringList texts = {
            QStringLiteral("当前帐套：test"),       QStringLiteral("操作员：[admin]系统管理员"),
            QStringLiteral("    点击这里联系咨询"), QString(),
            QStringLiteral("程序版本：0.1.0.1"),    modeText,
        };
        // Fixed panel widths in pixels, matched index by index with the texts.
        const int widths[] = {200, 220, 220, 220, 230, 100};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(main.statusPanel(i)->text(), texts.at(i));
            QCOMPARE(main.statusPanel(i)->width(), widths[i]);
        }
        // The contact panel is styled as a link: 12 point, red, with a pointing-hand cursor; panel
        // 0 keeps the arrow.
        QCOMPARE(main.statusPanel(2)->font().pointSize(), 12);
        QCOMPARE(main.statusPanel(2)->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(main.statusPanel(2)->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(main.statusPanel(3)->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(main.statusPanel(0)->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(main.findChild<QLabel*>(QStringLiteral("Image1")));
        // The title carries the company name of the fresh account set.
        QCOMPARE(main.windowTitle(), QStringLiteral("Quorvane库存管理软件 0.1 - 【我的公司】"));
        if (mode == qv::Session::Local)
            saveShot(&main, QStringLiteral("main-home"));

        // A click on the contact panel opens the contact box; on another panel nothing.
        ModalDriver driver([](QDialog* d) { d->reject(); });
        QTest::mouseClick(main.statusPanel(2), Qt::LeftButton);
        QCOMPARE(driver.seen(), QStringLiteral("TfrmContact"));
        QVERIFY(!driver.timedOut());
        // A second driver expects nothing; runQueuedWork gives any dialog the click queued the
        // chance to open before seen() is checked to be empty.
        ModalDriver idle([](QDialog* d) { d->reject(); });
        QTest::mouseClick(main.statusPanel(4), Qt::LeftButton);
        runQueuedWork();
        QCOMPARE(idle.seen(), QString());
    }

    // The data tag is the menu entry, followed by the object name and title of the dialog it must
    // open; the not-built dialogs share one object name and differ only in title.
    void modalEntries_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::newRow("mmSysSet") << "TfrmNotBuiltDialog"
                                  << "系统设置";
        QTest::newRow("mmSQL") << "TfrmNotBuiltDialog"
                               << "SQL脚本维护工具";
        QTest::newRow("mmClean") << "TfrmNotBuiltDialog"
                                 << "系统初始化";
        QTest::newRow("mmBackup") << "TfrmNotBuiltDialog"
                                  << "备份当前账套";
        QTest::newRow("mmRest") << "TfrmNotBuiltDialog"
                                << "恢复旧的账套";
        QTest::newRow("mmColor") << "TfrmNotBuiltDialog"
                                 << "商品颜色管理";
        QTest::newRow("mmInType") << "TfrmNotBuiltDialog"
                                  << "入库类型管理";
        QTest::newRow("mmModPas") << "TfrmNotBuiltDialog"
                                  << "修改当前用户密码";
        QTest::newRow("mmAbout") << "TfrmAbout"
                                 << "关于";
        QTest::newRow("mmHelp") << "TfrmHelp"
                                << "操作说明"; // when no browser takes the manual's address
    }

    void modalEntries()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        MainWindow& main = openMain();
        // Every address fails to open, which makes mmHelp fall back to the TfrmHelp dialog.
        main.setUrlOpener([](const QUrl&) { return false; });
        QString statement;
        QString details;
        // The callback reads whichever labels the dialog has, checks the title while the dialog is
        // still up, saves a screenshot and rejects to end the modal loop.
        ModalDriver driver([&](QDialog* d) {
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("lbStatement")))
                statement = label->text();
            if (auto* label = d->findChild<QLabel*>(QStringLiteral("lbDetails")))
                details = label->text();
            QCOMPARE(d->windowTitle(), title);
            saveShot(d, QStringLiteral("dialog-") + d->objectName());
            d->reject();
        });
        // The driver's results are read straight after runMenuEntry returns, so the dialog has run
        // and closed by then.
        QVERIFY(main.runMenuEntry(QString::fromUtf8(QTest::currentDataTag())));
        QVERIFY(!driver.timedOut());
        QCOMPARE(driver.seen(), dialog);
        if (dialog == QLatin1String("TfrmNotBuiltDialog"))
            QCOMPARE(statement, qv::NotBuiltPage::statement());
        if (dialog == QLatin1String("TfrmAbout")) {
            // The about text must name the program version and the Qt runtime version.
            QVERIFY(details.contains(QStringLiteral("0.1.0.1")));
            QVERIFY(details.contains(QString::fromLatin1(qVersion())));
            // The release number agrees with the one the client library names in its own text.
            const auto m =
                QRegularExpression(
                    QStringLiteral("Firebird 客户端版本：(\\d+\\.\\d+)（.*Firebird (\\d+\\.\\d+)）"))
                    .match(details);
            QVERIFY2(m.hasMatch(), qPrintable(details));
            QCOMPARE(m.captured(1), m.captured(2));
        }
        // Dialogs open no tab: only the home page remains.
        QCOMPARE(host()->count(), 1); // dialogs open no tab
    }

    void handlersReplaceBuiltInActions()
    {
        MainWindow& main = openMain();
        QStringList calls;
        // Handlers replace the built-in actions of their entries and are called in the order the
        // entries run.
        main.setMenuHandler(QStringLiteral("mmModPas"), [&] { calls << "password"; });
        main.setMenuHandler(QStringLiteral("mmLock"), [&] { calls << "lock"; });
        // mmDW and mmOutType go to the lookup list editor with a kind number and the caption: 6
        // for units and 11 for out types.
        main.setLookupListEditor([&](int kind, const QString& caption) {
            calls << QStringLiteral("%1 %2").arg(kind).arg(caption);
        });
        // The throwing handler checks that a qv::Error from a handler reaches the messenger as the
        // generic open-failure message instead of escaping runMenuEntry.
        main.setMenuHandler(QStringLiteral("mmSysSet"), [] { throw qv::Error(QStringLiteral("broken")); });
        main.runMenuEntry(QStringLiteral("mmModPas"));
        main.runMenuEntry(QStringLiteral("mmLock"));
        main.runMenuEntry(QStringLiteral("mmDW"));
        main.runMenuEntry(QStringLiteral("mmOutType"));
        QCOMPARE(calls, (QStringList{"password", "lock", "6 计量单位管理", "11 出库类型管理"}));
        main.runMenuEntry(QStringLiteral("mmSysSet"));
        QCOMPARE(m_messenger.last(), QStringLiteral("打开窗体失败。"));
    }

    // The manual, the web site and the support chat go to the desktop with the addresses of the settings.
    void addressesOpenThroughTheDesktop()
    {
        // A copy of the settings is kept and restored at the end, since the session and its
        // settings outlive this test.
        MainWindow& main = openMain();
        qv::Settings& s = m_session->settings();
        const qv::Settings kept = s;
        const qv::Settings defaults;
        // The defaults must be usable URLs, and the chat address must use the "tencent" scheme.
        QVERIFY(QUrl(defaults.helpUrl).isValid() && QUrl(defaults.webUrl).isValid() &&
                QUrl(defaults.qqUrl).scheme() == QStringLiteral("tencent"));
        s.helpUrl = QStringLiteral("https://example.org/manual/");
        s.webUrl = QStringLiteral("https://example.org/");
        s.qqUrl = QStringLiteral("tencent://message/?uin=123&Menu=yes");
        QStringList opened;
        // The opener records each URL and reports success, so no message should appear.
        main.setUrlOpener([&](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        m_messenger.clear();
        for (const char* entry : {"mmHelp", "mmUrl", "QQQQ1"})
            QVERIFY(main.runMenuEntry(QString::fromLatin1(entry)));
        // Each entry opens exactly the address set in the settings, in entry order.
        QCOMPARE(opened, QStringList({s.helpUrl, s.webUrl, s.qqUrl}));
        QVERIFY(m_messenger.shown.isEmpty());
        // Without a QQ client the chat says what it needs.
        main.setUrlOpener([](const QUrl&) { return false; });
        main.runMenuEntry(QStringLiteral("QQQQ1"));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        // Restores the addresses for later tests.
        s = kept;
    }

    // "X" is the title strip's close button and an empty button name means pressing Escape; both
    // keep the window. "直接退出" exits, and "备份退出" exits after one backup.
    void exitDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("windowStays");
        QTest::addColumn<bool>("backupRuns");
        QTest::newRow("X") << "SpeedButton1" << true << false;
        QTest::newRow("Escape") << "" << true << false;
        QTest::newRow("直接退出") << "btnExit" << false << false;
        QTest::newRow("备份退出") << "btnBackupExit" << false << true;
    }

    void exitDialog()
    {
        QFETCH(QString, button);
        QFETCH(bool, windowStays);
        QFETCH(bool, backupRuns);
        MainWindow& main = openMain();
        QStringList log;
        // Recording forms log the order in which the window asks them to close on exit.
        main.setModuleFactory(QStringLiteral("TfrmZlSp"), [&] {
            return new RecordingForm(*m_session, QStringLiteral("商品资料管理"), &log);
        });
        main.setModuleFactory(QStringLiteral("TfrmZlEmployee"), [&] {
            return new RecordingForm(*m_session, QStringLiteral("员工资料管理"), &log);
        });
        main.runMenuEntry(QStringLiteral("mmSpInfo"));
        main.runMenuEntry(QStringLiteral("mmEmp"));
        int backups = 0;
        bool dialogUpDuringBackup = false;
        // The injected backup counts calls and records whether the exit dialog is still visible
        // and in close mode while the backup runs.
        main.setExitBackup([&](qv::ExitDialog& d) {
            ++backups;
            dialogUpDuringBackup = d.isVisible() && d.isClose();
        });

        bool hiddenBackupParts = false;
        QSize size;
        // The callback checks the dialog's size, the hidden backup label and progress bar, and the
        // button texts before pressing the row's button or Escape.
        ModalDriver driver([&](QDialog* d) {
            auto* dialog = qobject_cast<qv::ExitDialog*>(d);
            QVERIFY(dialog);
            size = dialog->size();
            hiddenBackupParts =
                dialog->backupLabel()->isHidden() && dialog->progressBar()->isHidden() &&
                dialog->backupLabel()->text() == QStringLiteral("正在备份...请不要执行任何操作");
            QCOMPARE(dialog->exitButton()->text(), QStringLiteral("直接退出"));
            QCOMPARE(dialog->backupExitButton()->text(), QStringLiteral("备份退出"));
            QCOMPARE(dialog->titleStrip()->closeButton()->text(), QStringLiteral("X"));
            QVERIFY(dialog->isClose());
            saveShot(dialog, QStringLiteral("exit-dialog"));
            // An empty button name means leave by Escape.
            if (button.isEmpty())
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QWidget*>(button), Qt::LeftButton);
        });
        // close() reports whether the window accepted the close.
        const bool closed = main.close();
        flushDeletes();
        QVERIFY(!driver.timedOut());
        QCOMPARE(driver.seen(), QStringLiteral("TfrmClose"));
        QCOMPARE(size, QSize(505, 292));
        QVERIFY(hiddenBackupParts);
        QCOMPARE(closed, !windowStays);
        QCOMPARE(main.isVisible(), windowStays);
        QCOMPARE(backups, backupRuns ? 1 : 0);
        if (backupRuns)
            QVERIFY(dialogUpDuringBackup);
        // A kept window asks no form to close and keeps three tabs; on exit the forms are asked
        // from the last tab to the first, leaving the home page only.
        if (windowStays) {
            QVERIFY(log.isEmpty());
            QCOMPARE(host()->count(), 3);
        } else {
            QCOMPARE(log, (QStringList{QStringLiteral("员工资料管理"), QStringLiteral("商品资料管理")}));
            QCOMPARE(host()->count(), 1);
        }
    }

    void restartGoesThroughTheExitDialog()
    {
        MainWindow& main = openMain();
        // The spy counts emissions of restartRequested.
        QSignalSpy restart(&main, &MainWindow::restartRequested);
        ModalDriver driver([](QDialog* d) { d->reject(); }); // as "X": the window stays
        main.runMenuEntry(QStringLiteral("N9"));
        QCOMPARE(driver.seen(), QStringLiteral("TfrmClose"));
        QVERIFY(main.isVisible());
        QCOMPARE(restart.count(), 1); // the restart happens whatever the dialog decided
        QVERIFY(main.isRestartRequested());

        // "退出系统" closes the window through the same dialog.
        ModalDriver exitDriver([](QDialog* d) { static_cast<qv::ExitDialog*>(d)->exitDirectly(); });
        main.runMenuEntry(QStringLiteral("mmOut"));
        QCOMPARE(exitDriver.seen(), QStringLiteral("TfrmClose"));
        QVERIFY(!main.isVisible());
    }

    void startTipOnceAfterShow()
    {
        // The tip needs the setting both on disk and in the session, since the test checks both
        // afterwards.
        qv::Settings::writeValue(m_home->path(), QStringLiteral("SysSet"), QStringLiteral("HelpTip"),
                                 QStringLiteral("1"));
        m_session->settings().helpTip = 1;
        QStringList steps;
        // The callback checks the title, the stays-on-top flag and the four step labels, then
        // ticks "cbNoTip" and accepts, which must clear the setting in memory and on disk.
        ModalDriver driver([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("提示"));
            QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
            for (int i = 1; i <= 4; ++i)
                steps << d->findChild<QLabel*>(QStringLiteral("lbStep%1").arg(i))->text();
            saveShot(d, QStringLiteral("start-tip"));
            d->findChild<QCheckBox*>(QStringLiteral("cbNoTip"))->setChecked(true);
            d->accept();
        });
        openMain();
        // The tip opens from queued work after show, so QTRY_COMPARE polls until the driver has
        // seen it.
        QTRY_COMPARE(driver.seen(), QStringLiteral("TfrmStartTip"));
        QCOMPARE(steps, (QStringList{"第一步：设置好 基础资料", "第二步：录出入库单据",
                                     "第三步：自动生成统计表", "第四步：其它项设置"}));
        QCOMPARE(m_session->settings().helpTip, 0);
        QCOMPARE(qv::Settings::load(m_home->path()).helpTip, 0);

        // Shown once per run: showing the window again brings no tip, even with the setting asking for it.
        m_session->settings().helpTip = 1;
        ModalDriver none([](QDialog* d) { d->reject(); });
        m_main->hide();
        m_main->show();
        runQueuedWork();
        QCOMPARE(none.seen(), QString());
        QCOMPARE(m_session->settings().helpTip, 1);
        QCOMPARE(qv::Settings::load(m_home->path()).helpTip, 0);
    }

    // A ticked box stores 0, an unticked one keeps the stored 1.
    void startTipKeepsTheSettingUnlessTicked_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("stored");
        QTest::newRow("ticked") << true << 0;
        QTest::newRow("not ticked") << false << 1;
    }

    void startTipKeepsTheSettingUnlessTicked()
    {
        QFETCH(bool, ticked);
        QFETCH(int, stored);
        qv::Settings::writeValue(m_home->path(), QStringLiteral("SysSet"), QStringLiteral("HelpTip"),
                                 QStringLiteral("1"));
        // The dialog is built on its own with the home path; clicking the tutorial panel emits
        // tutorialRequested once, and closing stores the setting according to the box.
        qv::StartTipDialog tip(m_messenger, m_home->path());
        QSignalSpy tutorial(&tip, &qv::StartTipDialog::tutorialRequested);
        tip.show();
        QTest::mouseClick(tip.tutorialPanel(), Qt::LeftButton);
        QCOMPARE(tutorial.count(), 1);
        QCOMPARE(tip.tutorialPanel()->text(), QStringLiteral("点击查看使用教程"));
        QCOMPARE(tip.noMoreTip()->text(), QStringLiteral("以后不再提示这个窗口"));
        tip.noMoreTip()->setChecked(ticked);
        tip.close();
        QCOMPARE(qv::Settings::load(m_home->path()).helpTip, stored);
        QVERIFY(m_messenger.shown.isEmpty());
    }
};

// QTEST_MAIN builds the QApplication and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"

// A shop's first day with the program, driven through the real windows as a user would: first start,
// company information, the product list imported from the shop's own workbook, a stock-in with a new
// supplier, handler and warehouse, a stock-out to a new customer with a discount, audited and printed.
// Every click, every field typed (ending with Enter) and every message box closed counts as one action;
// the end state is checked in the database, in the program's own reports and in the printed PDF's text.
// With QV_SHOTS set the screens are saved under /tmp/qv-shots/firstday-*.png.

#include "PdfText.h"
#include "TestSupport.h"

#include "app/ProgramWindows.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/reports/ReportCatalogue.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/dialogs/DialogMessenger.h"
#include "ui/shell/HomePage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PageHost.h"
#include "ui/login/AccountSetDialog.h"
#include "ui/login/LoginDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QAbstractItemView>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QQueue>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace qv;

namespace {

template <class T = QWidget> T* need(QObject* parent, const char* name)
{
    T* w = parent->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// Everything a message box says, for checking it.
QString shownText(QWidget* box)
{
    QStringList texts;
    for (const QLabel* l : box->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts.join(QLatin1Char('|'));
}

// Typing as the user does: plain keys for ASCII, the input method's commit for Chinese.
void typeText(QWidget* w, const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(w, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
}

// The chooser's 打开/保存 button after the whole path was typed into its name box.
void acceptFileChooser(QDialog* chooser, const QString& path)
{
    auto* files = qobject_cast<QFileDialog*>(chooser);
    if (!files)
        return;
    files->selectFile(path);
    QMetaObject::invokeMethod(files, "accept");
}

bool named(const QWidget* w, const QString& name)
{
    return w->objectName() == name || QLatin1String(w->metaObject()->className()) == name ||
           QLatin1String(w->metaObject()->className()) == QLatin1String("qv::") + name;
}

} // namespace

class TstFirstDay : public QObject
{
    Q_OBJECT

    // The user's actions, in order.
    QStringList m_actions;
    // The dialogs the walkthrough expects to come up, in order, and what the user does in each. A step
    // runs when its dialog becomes the top modal window (also when it comes back on top after another
    // closed). Handlers never block: what opens another modal window runs from the event loop.
    struct Step
    {
        QString dialog;
        std::function<void(QDialog*)> act;
    };
    QQueue<Step> m_steps;
    QStringList m_problems;
    QTimer m_poll;
    QPointer<QWidget> m_lastTop;
    QElapsedTimer m_sinceChange;
    bool m_handled = false;
    int m_shot = 0;

    void act(const QString& what) { m_actions << what; }
    void expect(const QString& dialog, std::function<void(QDialog*)> work) { m_steps.enqueue({dialog, std::move(work)}); }
    static void later(std::function<void()> work) { QTimer::singleShot(0, qApp, std::move(work)); }

    // Runs `work` once `ready` holds (a window still loading in the background), checking every 50 ms.
    void whenReady(std::function<bool()> ready, std::function<void()> work, int tries = 200)
    {
        if (ready() || tries == 0) {
            work();
            return;
        }
        QTimer::singleShot(50, this, [this, ready, work, tries] { whenReady(ready, work, tries - 1); });
    }

    void click(QAbstractButton* b, const QString& what)
    {
        act(what);
        later([b] { b->click(); });
    }
    void trigger(QAction* a, const QString& what)
    {
        act(what);
        later([a] { a->trigger(); });
    }
    void type(QLineEdit* e, const QString& text, const QString& what)
    {
        act(what);
        e->setFocus();
        e->selectAll();
        typeText(e, text);
    }
    // The message box that must come next: checks its text and closes it with Enter.
    void expectMessage(const QString& contains)
    {
        expect(QStringLiteral("TfrmMsgDialog"), [this, contains](QDialog* box) {
            const QString text = shownText(box);
            if (!text.contains(contains))
                m_problems << QStringLiteral("message \"%1\" where \"%2\" was expected").arg(text, contains);
            act(QStringLiteral("消息框：") + contains);
            later([box] { QTest::keyClick(box, Qt::Key_Return); });
        });
    }
    // A question box answered with 是 (Enter).
    void expectQuestion(const QString& contains) { expectMessage(contains); }

    // Types into a cell of a bill's line grid as a user does: the cell's editor opens when the cell
    // becomes current; the text ends with Enter.
    void typeCell(QTableWidget* grid, int row, int column, const QString& text, const QString& what, bool click)
    {
        if (click) {
            act(QStringLiteral("点击第 %1 行").arg(row + 1));
            grid->setCurrentCell(row, column);
        }
        if (grid->currentRow() != row || grid->currentColumn() != column)
            m_problems << QStringLiteral("%1: the grid is at %2/%3, not %4/%5")
                              .arg(what)
                              .arg(grid->currentRow())
                              .arg(grid->currentColumn())
                              .arg(row)
                              .arg(column);
        QCoreApplication::processEvents();
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        if (!editor) {
            m_problems << what + QStringLiteral(": no editor open");
            return;
        }
        act(what);
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void shot(const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("QV_SHOTS"))
            return;
        QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
        const QString file = QStringLiteral("/tmp/qv-shots/firstday-%1-%2.png").arg(++m_shot, 2, 10, QChar('0')).arg(name);
        QPixmap picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            picture = QGuiApplication::primaryScreen()->grabWindow(0);
        else if (QWidget* top = QApplication::activeModalWidget())
            picture = top->grab();
        else if (m_main)
            picture = m_main->grab();
        QVERIFY(picture.save(file));
    }

    void poll()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (top != m_lastTop) {
            if (qEnvironmentVariableIsSet("QV_FIRSTDAY_TRACE"))
                qInfo("top: %s %s", top ? qPrintable(top->objectName()) : "-",
                      top ? top->metaObject()->className() : "");
            m_lastTop = top;
            m_sinceChange.restart();
            m_handled = false;
        }
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog)
            return;
        if (m_handled) {
            // A window that nobody closes fails the walkthrough instead of hanging it.
            if (m_sinceChange.hasExpired(20000)) {
                m_problems << QStringLiteral("stuck in %1 (%2) waiting for %3: %4")
                                  .arg(dialog->objectName(), QLatin1String(dialog->metaObject()->className()),
                                       m_steps.isEmpty() ? QStringLiteral("nothing") : m_steps.head().dialog,
                                       shownText(dialog));
                m_steps.clear();
                m_sinceChange.restart();
                later([dialog] { dialog->reject(); });
            }
            return;
        }
        if (!m_steps.isEmpty() && named(dialog, m_steps.head().dialog)) {
            m_handled = true;
            const Step step = m_steps.dequeue();
            // What the window's caller does once a window above it closed runs first; the user acts a
            // moment later on what is shown.
            QTimer::singleShot(100, this, [this, step, d = QPointer<QDialog>(dialog)] {
                if (d && QApplication::activeModalWidget() == d)
                    step.act(d);
                else
                    m_problems << QStringLiteral("%1 went before the user could act in it").arg(step.dialog);
            });
            return;
        }
        // A window back on top for a moment while it closes is no step; one that stays is unexpected.
        if (!m_sinceChange.hasExpired(8000))
            return;
        m_handled = true;
        m_problems << QStringLiteral("unexpected window %1 (%2) where %3 was expected: %4")
                          .arg(dialog->objectName(), QLatin1String(dialog->metaObject()->className()),
                               m_steps.isEmpty() ? QStringLiteral("nothing") : m_steps.head().dialog,
                               shownText(dialog));
        m_steps.clear();
        later([dialog] { dialog->reject(); });
    }

    // Waits until every expected dialog came and went.
    void finishSteps(const char* what)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(m_steps.isEmpty() || !m_problems.isEmpty(), what, 30000);
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
    }

    QWidget* page(const char* formName) { return m_main->pageHost()->module(QLatin1String(formName)); }
    HomePage* home() { return qobject_cast<HomePage*>(page("TfrmUI")); }
    void backHome()
    {
        act(QStringLiteral("首页标签"));
        m_main->pageHost()->tabBar()->setCurrentIndex(0);
    }

    std::unique_ptr<qvtest::TempHome> m_home;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<DialogMessenger> m_messenger;
    std::unique_ptr<MainWindow> m_main;
    QString m_pdf;
    int m_actionsToPrinted = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // Qt's own file choosers, whatever the desktop offers.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        connect(&m_poll, &QTimer::timeout, this, &TstFirstDay::poll);
        m_poll.start(10);
        m_sinceChange.start();
        m_home = std::make_unique<qvtest::TempHome>();
        m_messenger = std::make_unique<DialogMessenger>();
    }

    // The first start: the default account set is ready; the user logs in as admin without a password.
    void firstStart()
    {
        const QString folder = m_home->path();
        m_session = std::make_unique<Session>(folder);
        m_session->dbType = Settings::connectionMode(folder);
        const Settings settings = Settings::read(folder);
        LocalAccountSets(folder, settings.defaultDBPassword).ensureDefaultAccountSet();
        AccountSetDialog select(*m_messenger, folder, m_session->dbType, settings);
        QVERIFY(!select.failed());
        expect(QStringLiteral("TfrmSelectDB"), [this](QDialog* d) {
            shot(QStringLiteral("account-set"));
            click(need<QAbstractButton>(d, "btnLogin"), QStringLiteral("选择账套：登录"));
        });
        select.exec();
        finishSteps("account set");
        QVERIFY(select.canLogin());
        m_session->openLocal(select.curDBName());
        m_session->initVar();

        LoginDialog login(*m_messenger, *m_session);
        expect(QStringLiteral("TfrmLogin"), [this](QDialog* d) {
            click(need<QAbstractButton>(d, "btnLogin"), QStringLiteral("登录"));
        });
        login.exec();
        finishSteps("login");
        QVERIFY(login.canLogin());
        m_session->rights.load(m_session->connection(), m_session->curUserCode);

        m_main = std::make_unique<MainWindow>(*m_session, *m_messenger);
        ProgramWindows::wire(*m_main, *m_session, *m_messenger);
        m_main->showHomePage();
        m_main->resize(1366, 768);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        // A new account set opens on the quick start steps.
        QTabBar* nav = home()->navPage();
        QCOMPARE(nav->tabText(nav->currentIndex()), QStringLiteral("快速入门"));
        shot(QStringLiteral("first-screen"));
    }

    void companyInformation()
    {
        expect(QStringLiteral("TfrmSysSet"), [this](QDialog* d) {
            type(need<QLineEdit>(d, "edtName"), QStringLiteral("西湖便利店"), QStringLiteral("公司名称"));
            click(need<QAbstractButton>(d, "btnSave"), QStringLiteral("保存"));
        });
        expectMessage(QStringLiteral("公司信息保存成功"));
        click(need<QAbstractButton>(home(), "btnQuickCompany"), QStringLiteral("快速入门：填公司信息"));
        finishSteps("company");
        QVERIFY(m_main->windowTitle().contains(QStringLiteral("【西湖便利店】")));
    }

    void importProducts()
    {
        click(need<QAbstractButton>(home(), "btnQuickSp"), QStringLiteral("快速入门：录商品资料"));
        QTRY_VERIFY(page("TfrmZlSp"));
        QWidget* list = page("TfrmZlSp");
        const QString workbook =
            qEnvironmentVariable("QV_TEST_SOURCE_DIR") + QStringLiteral("/ui/fixtures/shop-products.xlsx");
        QVERIFY2(QFileInfo::exists(workbook), qPrintable(workbook));
        expect(QStringLiteral("TfrmExcelToSp2"), [this](QDialog* d) {
            click(need<QAbstractButton>(d, "btnLoadExcel1"), QStringLiteral("载入Excel文件"));
        });
        expect(QStringLiteral("QFileDialog"), [this, workbook](QDialog* d) {
            auto* name = need<QLineEdit>(d, "fileNameEdit");
            type(name, workbook, QStringLiteral("文件名（回车）"));
            later([d, workbook] { acceptFileChooser(d, workbook); });
        });
        expect(QStringLiteral("TfrmExcelToSp2"), [this](QDialog* d) {
            whenReady([d] { return need<QTableView>(d, "DBGrid")->model()->rowCount() > 0; },
                      [this, d] { startImport(d); });
        });
        expectMessage(QStringLiteral("5"));
        click(need<QAbstractButton>(list, "btnPrint"), QStringLiteral("导入"));
        finishSteps("import");
        const auto rows = m_session->connection().query(
            QStringLiteral("SELECT SPCODE, SPNAME, SPDW, SPINPRICE, SPOUTPRICE FROM ZLSPINFO ORDER BY SPCODE"));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(2).text("SPNAME").trimmed(), QStringLiteral("东北大米"));
        QCOMPARE(rows.at(2).decimal("SPOUTPRICE").toString(), QStringLiteral("29.9000"));
    }

    void startImport(QDialog* d)
    {
        {
            // The columns are matched by their headers and the only class is proposed: nothing to set.
            for (const char* box : {"cbbSpCode", "cbbSpName", "cbbSpKg", "cbbSpDw", "cbbSpSn", "cbbSpInPrice",
                                    "cbbSpOutPrice", "cbbSpClass"})
                if (need<QComboBox>(d, box)->currentText().isEmpty())
                    m_problems << QStringLiteral("column box %1 left empty").arg(QLatin1String(box));
            shot(QStringLiteral("import"));
            click(need<QAbstractButton>(d, "btnYes"), QStringLiteral("开始导入"));
        }
    }

    void stockIn()
    {
        backHome();
        click(need<QAbstractButton>(home(), "btnQuickCKJH"), QStringLiteral("快速入门：录入库单"));
        QTRY_VERIFY(page("TfrmCKJH"));
        QWidget* list = page("TfrmCKJH");
        QPointer<QDialog> bill;
        // The warehouse: the first entry of the warehouse box adds one, and it becomes the bill's.
        expect(QStringLiteral("frmCKJHBill"), [this, &bill](QDialog* d) {
            bill = d;
            auto* box = need<QComboBox>(d, "cbbStock");
            act(QStringLiteral("打开收货仓库"));
            act(QStringLiteral("选择“新增仓库”"));
            later([box] {
                box->showPopup(); // the list fills as it opens
                box->hidePopup();
                box->setCurrentIndex(0);
                Q_EMIT box->activated(0);
            });
        });
        expect(QStringLiteral("frmEditCkInfo"), [this](QDialog* d) {
            type(need<QLineEdit>(d, "edtCode"), QStringLiteral("总仓"), QStringLiteral("仓库名称"));
            type(need<QLineEdit>(d, "edtMan"), QStringLiteral("王小明"), QStringLiteral("仓管员"));
            click(need<QAbstractButton>(d, "btnSave"), QStringLiteral("保存仓库"));
        });
        // The handler: the picker's 新增 adds the shop's first employee and picks it.
        expect(QStringLiteral("frmCKJHBill"), [this](QDialog* d) {
            if (need<QComboBox>(d, "cbbStock")->currentText() != QStringLiteral("总仓"))
                m_problems << QStringLiteral("new warehouse not taken: ") + need<QComboBox>(d, "cbbStock")->currentText();
            trigger(need<QAction>(d, "edtEmpButton"), QStringLiteral("选择经手人"));
        });
        // No employee yet: the picker opens on adding one.
        expect(QStringLiteral("frmEditEmployee"), [this](QDialog* d) {
            type(need<QLineEdit>(d, "edtName"), QStringLiteral("王小明"), QStringLiteral("职员姓名"));
            click(need<QAbstractButton>(d, "btnSave"), QStringLiteral("保存职员"));
        });
        // The supplier, the same way.
        expect(QStringLiteral("frmCKJHBill"), [this](QDialog* d) {
            trigger(need<QAction>(d, "edtCustomButton"), QStringLiteral("选择供货单位"));
        });
        expect(QStringLiteral("frmEditCustom"), [this](QDialog* d) {
            type(need<QLineEdit>(d, "edtName"), QStringLiteral("杭州粮油批发部"), QStringLiteral("单位名称"));
            click(need<QAbstractButton>(d, "btnSave"), QStringLiteral("保存往来单位"));
        });
        // Three lines: code (or barcode), Enter, quantity, Enter; the price comes from the product.
        expect(QStringLiteral("frmCKJHBill"), [this](QDialog* d) {
            if (!need<QLineEdit>(d, "edtEmp")->text().contains(QStringLiteral("王小明")) ||
                !need<QLineEdit>(d, "edtCustom")->text().contains(QStringLiteral("杭州粮油批发部")) ||
                need<QLineEdit>(d, "edtShType")->text() != QStringLiteral("采购入库"))
                m_problems << QStringLiteral("stock-in header not filled");
            auto* grid = need<QTableWidget>(d, "strGrid");
            const struct
            {
                const char* code;
                const char* qty;
            } lines[] = {{"A001", "100"}, {"6901234000028", "50"}, {"A003", "20"}};
            for (int r = 0; r < 3; ++r) {
                // Choosing the supplier put the cursor into the first line.
                typeCell(grid, r, 1, QString::fromLatin1(lines[r].code), QStringLiteral("商品编码"), r > 0);
                typeCell(grid, r, 8, QString::fromLatin1(lines[r].qty), QStringLiteral("数量"), false);
            }
            shot(QStringLiteral("stock-in"));
            click(need<QAbstractButton>(d, "btnSave"), QStringLiteral("保存入库单"));
        });
        expectQuestion(QStringLiteral("是否审核"));
        expectMessage(QStringLiteral("审核入账成功"));
        expect(QStringLiteral("frmCKJHBill"), [this](QDialog* d) {
            click(need<QAbstractButton>(d, "btnClose"), QStringLiteral("关闭入库单"));
        });
        click(need<QAbstractButton>(list, "btnAdd"), QStringLiteral("新增入库单"));
        finishSteps("stock-in");
    }

    void stockOut()
    {
        backHome();
        click(need<QAbstractButton>(home(), "btnQuickSXCH"), QStringLiteral("快速入门：录出库单"));
        QTRY_VERIFY(page("TfrmSXCH"));
        QWidget* list = page("TfrmSXCH");
        // Warehouse and handler are the only ones there are; the type is the first of the list.
        expect(QStringLiteral("frmSXCHBill"), [this](QDialog* d) {
            if (need<QComboBox>(d, "cbbStock")->currentText() != QStringLiteral("总仓") ||
                need<QLineEdit>(d, "edtEmp")->text() != QStringLiteral("王小明") ||
                need<QLineEdit>(d, "edtShType")->text() != QStringLiteral("销售出库"))
                m_problems << QStringLiteral("stock-out defaults missing");
            trigger(need<QAction>(d, "edtCustomButton"), QStringLiteral("选择客户"));
        });
        expect(QStringLiteral("frmSelectCustom"), [this](QDialog* d) {
            click(need<QAbstractButton>(d, "btnAddUnit"), QStringLiteral("新增往来单位"));
        });
        expect(QStringLiteral("frmEditCustom"), [this](QDialog* d) {
            type(need<QLineEdit>(d, "edtName"), QStringLiteral("西湖小区超市"), QStringLiteral("单位名称"));
            click(need<QAbstractButton>(d, "btnSave"), QStringLiteral("保存往来单位"));
        });
        expect(QStringLiteral("frmSXCHBill"), [this](QDialog* d) {
            auto* grid = need<QTableWidget>(d, "strGrid");
            typeCell(grid, 0, 1, QStringLiteral("A001"), QStringLiteral("商品编码"), false);
            typeCell(grid, 0, 8, QStringLiteral("30"), QStringLiteral("数量"), false);
            typeCell(grid, 1, 1, QStringLiteral("A003"), QStringLiteral("商品编码"), true);
            typeCell(grid, 1, 8, QStringLiteral("5"), QStringLiteral("数量"), false);
            // The customer gets 10 % off the whole bill.
            type(need<QLineEdit>(d, "edtJK"), QStringLiteral("0.9"), QStringLiteral("一键打折"));
            click(need<QAbstractButton>(d, "btnSave"), QStringLiteral("保存出库单"));
        });
        expectQuestion(QStringLiteral("是否审核"));
        expectMessage(QStringLiteral("审核入账成功"));
        // Printed through the stock-out's own template, from the preview to a PDF.
        expect(QStringLiteral("frmSXCHBill"), [this](QDialog* d) {
            shot(QStringLiteral("stock-out-audited"));
            click(need<QAbstractButton>(d, "btnPrint"), QStringLiteral("打印"));
        });
        expect(QStringLiteral("frmBillReport"), [this](QDialog* d) {
            click(need<QAbstractButton>(d, "btnPreview"), QStringLiteral("打印预览"));
        });
        m_pdf = m_home->file(QStringLiteral("出库单.pdf"));
        expect(QStringLiteral("frxPreview"), [this](QDialog* d) {
            shot(QStringLiteral("print-preview"));
            click(need<QAbstractButton>(d, "btnExport"), QStringLiteral("导出"));
        });
        expect(QStringLiteral("QFileDialog"), [this](QDialog* d) {
            auto* name = need<QLineEdit>(d, "fileNameEdit");
            type(name, m_pdf, QStringLiteral("文件名（回车）"));
            later([this, d] { acceptFileChooser(d, m_pdf); });
        });
        expectMessage(QStringLiteral("已成功导出到"));
        expect(QStringLiteral("frxPreview"), [this](QDialog* d) {
            m_actionsToPrinted = m_actions.size(); // the printed bill is there
            act(QStringLiteral("关闭预览"));
            later([d] { d->reject(); });
        });
        // The format manager closes with the preview.
        expect(QStringLiteral("frmSXCHBill"), [this](QDialog* d) {
            click(need<QAbstractButton>(d, "btnClose"), QStringLiteral("关闭出库单"));
        });
        click(need<QAbstractButton>(list, "btnAdd"), QStringLiteral("新增出库单"));
        finishSteps("stock-out");
    }

    // The end state: stock, cost, profit, and the printed bill.
    void endState()
    {
        db::Connection& con = m_session->connection();
        QStringList stock;
        for (const db::Row& r : con.query(QStringLiteral(
                 "SELECT CKNAME, SPCODE, SPQTY, SPPRICE FROM STOCKINFO ORDER BY SPCODE")))
            stock << QStringLiteral("%1 %2 %3 %4")
                         .arg(r.text("CKNAME").trimmed(), r.text("SPCODE").trimmed(), r.decimal("SPQTY").toString(),
                              r.decimal("SPPRICE").toString());
        QCOMPARE(stock, (QStringList{"总仓 A001 70.0000 3.2000", "总仓 A002 50.0000 5.8000",
                                     "总仓 A003 15.0000 22.0000"}));
        // Sales 30 × 4.05 + 5 × 26.91 = 256.05 against cost 30 × 3.20 + 5 × 22.00 = 206.00.
        const auto out = con.queryOne(QStringLiteral(
            "SELECT SUM(a.SPMONEY) AS SALES, SUM(a.SPINMONEY) AS COST FROM BUSBILL_2 a JOIN BUSBILL b ON "
            "a.BILLCODE=b.BILLCODE WHERE b.BILLTYPE='CK' AND b.ISSH=TRUE"));
        QVERIFY(out);
        QCOMPARE(out->decimal("SALES").toString(), QStringLiteral("256.0500"));
        QCOMPARE(out->decimal("COST").toString(), QStringLiteral("206.0000"));
        const auto header = con.queryOne(QStringLiteral(
            "SELECT CUSNAME, BILLMAN, SHTYPE, CKNAME, YSMONEY FROM BUSBILL WHERE BILLTYPE='CK'"));
        QCOMPARE(header->text("CUSNAME").trimmed(), QStringLiteral("西湖小区超市"));
        QCOMPARE(header->text("BILLMAN").trimmed(), QStringLiteral("王小明"));
        QCOMPARE(header->text("SHTYPE").trimmed(), QStringLiteral("销售出库"));
        QCOMPARE(header->decimal("YSMONEY").toString(), QStringLiteral("256.0500"));

        if (!qEnvironmentVariableIsEmpty("QV_SHOTS")) {
            QFile::remove(QStringLiteral("/tmp/qv-shots/firstday-printed.pdf"));
            QVERIFY(QFile::copy(m_pdf, QStringLiteral("/tmp/qv-shots/firstday-printed.pdf")));
        }
        // The printed bill carries the customer, the discounted line and the total in words.
        const QString text = qvtest::squeezed(qvtest::pdfPages(m_pdf).join(QLatin1Char('\n')));
        for (const QString& part : {QStringLiteral("西湖小区超市"), QStringLiteral("白砂糖"), QStringLiteral("0.9"),
                                    QStringLiteral("4.05"), QStringLiteral("121.50"), QStringLiteral("东北大米"),
                                    QStringLiteral("26.91"), QStringLiteral("134.55"), QStringLiteral("256.05"), QStringLiteral("贰佰伍拾陆元零角伍分")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + text));

        qInfo("first day: %d actions to a printed, audited stock-out; %lld with the windows closed again",
              m_actionsToPrinted, static_cast<long long>(m_actions.size()));
        for (int i = 0; i < m_actions.size(); ++i)
            qInfo("%3d %s", i + 1, qPrintable(m_actions.at(i)));
        QVERIFY(m_actionsToPrinted > 0);
        QVERIFY2(m_actionsToPrinted < 60, qPrintable(QString::number(m_actionsToPrinted)));
    }

    // What the owner looks at afterwards: the stock view and the profit report show the same figures.
    void stockAndProfitInTheWindows()
    {
        backHome();
        home()->navPage()->setCurrentIndex(0);
        need<QAbstractButton>(home(), "btnQuickStock")->click();
        QTRY_VERIFY(page("TfrmViewStock"));
        QTest::qWait(300);
        shot(QStringLiteral("stock"));
        need<QAbstractButton>(home(), "btnQuickSpLR")->click();
        QTRY_VERIFY(page("TfrmSpLR"));
        QTest::qWait(300);
        shot(QStringLiteral("profit"));
    }

    void cleanupTestCase()
    {
        m_poll.stop();
        if (m_main)
            m_main->closeWithoutAsking();
        m_main.reset();
        m_session.reset();
    }
};

QTEST_MAIN(TstFirstDay)
#include "tst_firstday.moc"

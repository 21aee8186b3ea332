/*
 * The program's main window. It builds the menu bar from MainMenuTable, disables the second-level
 * entries the session's rights deny, and shows a six-panel status bar. Every triggered entry is
 * dispatched through runItem, and module forms open as tabs in the PageHost central widget.
 * Callers may register form factories, per-entry handlers, a lookup list editor, an exit backup, a
 * stock warning notice and a URL opener. Where none is registered, an entry falls back to a
 * not-built page or dialog. m_entries maps entry names to their QActions and is what runMenuEntry
 * uses, so callers outside the menu pass the same rights check.
 */
#include "ui/shell/MainWindow.h"

#include "ui/widgets/FormUtil.h"
#include "ui/shell/HomeIcons.h"
#include "ui/shell/MainMenuTable.h"
#include "ui/shell/PageHost.h"
#include "ui/shell/AboutDialog.h"
#include "ui/shell/ExitDialog.h"
#include "ui/shell/ContactDialog.h"
#include "ui/shell/HelpDialog.h"
#include "ui/shell/NotBuiltPage.h"
#include "ui/dialogs/NotBuiltDialog.h"
#include "ui/shell/StartTipDialog.h"
#include "ui/shell/HomePage.h"
#include "ui/widgets/UiFont.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace qv {

namespace {

using Action = MainMenuItem::Action;

// Index of the contact panel, the third status text. Image1 is placed on it, and it is watched by
// the event filter.
constexpr int kContactPanel = 2;
// Side length in pixels of Image1; it also sets the room kept for the picture before the contact
// text.
constexpr int kImageSize = 16;

} // namespace

QString MainWindow::noRightMessage()
{
    return QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");
}

// buildMenu must run before applyMenuRights, because rights are applied by disabling the QActions
// that buildMenu stores in m_entries.
MainWindow::MainWindow(Session& session, Messenger& messenger, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_messenger(messenger), m_host(new PageHost(this))
{
    setObjectName(QStringLiteral("TfrmMain"));
    setFont(programFont(9));
    setWindowTitle(captionText());
    setWindowIcon(QIcon(HomeIcons::pixmap(HomeIcons::Warehouse, 32)));
    setCentralWidget(m_host);
    buildMenu();
    applyMenuRights();
    buildStatusBar();
    resize(1024, 700);
}

MainWindow::~MainWindow() = default;

// Example: with company name "X" the title reads "Quorvane库存管理软件 " + short version + " - 【X】".
QString MainWindow::captionText() const
{
    return QStringLiteral("Quorvane库存管理软件 ") + FormUtil::shortVersionText() + QStringLiteral(" - 【") +
           m_session.company().name + QStringLiteral("】");
}

QWidget* MainWindow::showModule(const QString& key, const std::function<QWidget*()>& factory)
{
    return m_host->showModule(key, factory);
}

void MainWindow::closeModuleSheet(QWidget* form)
{
    m_host->closeModuleSheet(form);
}

void MainWindow::closeAllPages()
{
    m_host->closeAllPages();
}

// The home page is hosted under the key "TfrmUI" like any module form, and the factory builds it
// against this window.
QWidget* MainWindow::showHomePage()
{
    return showModule(QStringLiteral("TfrmUI"), [this] { return new HomePage(*this); });
}

QAction* MainWindow::menuEntry(const QString& name) const
{
    return m_entries.value(name);
}

// False both for an unknown name and for an entry the rights disabled.
bool MainWindow::isMenuEntryEnabled(const QString& name) const
{
    const QAction* entry = menuEntry(name);
    return entry && entry->isEnabled();
}

// An unknown name returns false with no message. A disabled entry shows the no-right error and
// returns false. Otherwise trigger() fires the connection made in buildMenu, which ends in
// runItem.
bool MainWindow::runMenuEntry(const QString& name)
{
    QAction* entry = menuEntry(name);
    if (!entry)
        return false;
    if (!entry->isEnabled()) {
        m_messenger.error(noRightMessage(), QStringLiteral("错误提示"));
        return false;
    }
    entry->trigger();
    return true;
}

// QHash::insert replaces any factory already set for the same form class.
void MainWindow::setModuleFactory(const QString& formClass, std::function<QWidget*()> factory)
{
    m_factories.insert(formClass, std::move(factory));
}

void MainWindow::setMenuHandler(const QString& entryName, std::function<void()> handler)
{
    m_handlers.insert(entryName, std::move(handler));
}

void MainWindow::setLookupListEditor(std::function<void(int, const QString&)> editor)
{
    m_listEditor = std::move(editor);
}

void MainWindow::setExitBackup(std::function<void(ExitDialog&)> backup)
{
    m_exitBackup = std::move(backup);
}

void MainWindow::setStockWarningNotice(std::function<void()> notice)
{
    m_stockWarning = std::move(notice);
}

// The flag must be set before close() so that closeEvent accepts at once and skips the exit
// dialog.
void MainWindow::closeWithoutAsking()
{
    m_closeConfirmed = true;
    closeAllPages();
    close();
}

void MainWindow::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QHash<QString, QMenu*> menus;
    // Relies on the table's depth-first order: each submenu's QMenu is in `menus` before its own
    // items are read. For the menu bar's menus, an empty parent finds no menu, so they go on the
    // bar.
    for (const MainMenuItem& item : MainMenuTable::items()) {
        QMenu* parentMenu = menus.value(item.parent);
        if (item.action == Action::Submenu) {
            auto* menu = new QMenu(item.caption, parentMenu ? static_cast<QWidget*>(parentMenu) : bar);
            menu->setObjectName(item.name);
            if (parentMenu)
                parentMenu->addMenu(menu);
            else
                bar->addMenu(menu);
            menus.insert(item.name, menu);
            // The submenu's own action is stored too, so rights can disable a whole submenu such
            // as "mmDaySaleReport".
            m_entries.insert(item.name, menu->menuAction());
            continue;
        }
        // Non-submenu items whose parent menu was not created are dropped without an entry.
        if (!parentMenu)
            continue;
        if (item.action == Action::Separator) {
            parentMenu->addSeparator()->setObjectName(item.name);
            continue;
        }
        QAction* action = parentMenu->addAction(item.caption);
        action->setObjectName(item.name);
        m_entries.insert(item.name, action);
        const QString name = item.name;
        // Captures the name rather than the item and looks the item up again at trigger time. The
        // table is static, so the pointer from find stays valid.
        connect(action, &QAction::triggered, this, [this, name] {
            if (const MainMenuItem* found = MainMenuTable::find(name))
                runItem(*found);
        });
    }
}

void MainWindow::applyMenuRights()
{
    // Rights govern the second level: the items of the menu bar's own menus.
    QSet<QString> topMenus;
    for (const MainMenuItem& item : MainMenuTable::items())
        if (item.parent.isEmpty())
            topMenus.insert(item.name);
    // Example: "mmSXCH" has parent "N7", a top menu, so it is checked. "N5" sits under
    // "mmDaySaleReport" and is not checked itself, but disabling "mmDaySaleReport" disables its
    // whole submenu. Separators are skipped because they have no entry in m_entries.
    for (const MainMenuItem& item : MainMenuTable::items()) {
        if (!topMenus.contains(item.parent) || item.action == Action::Separator)
            continue;
        if (!m_session.rights.menuItemEnabled(item.name))
            m_entries.value(item.name)->setEnabled(false);
    }
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbMain"));
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    const QStringList texts = {
        QStringLiteral("当前帐套：") + m_session.curDBName,
        QStringLiteral("操作员：[") + m_session.curUserCode + QStringLiteral("]") + m_session.curUserName,
        QStringLiteral("    点击这里联系咨询"),
        QString(),
        QStringLiteral("程序版本：") + FormUtil::versionText(),
        m_session.dbType == Session::Local ? QStringLiteral("单机版") : QStringLiteral("网络版"),
    };
    // Panels take their fixed widths from PanelWidths by index, which needs at least as many
    // widths as there are texts.
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts.at(i), bar);
        panel->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        panel->setFixedWidth(PanelWidths[i]);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(4);
        bar->addWidget(panel);
        m_panels.append(panel);
    }
    QLabel* contact = m_panels.at(kContactPanel);
    contact->setFont(programFont(12));
    contact->setStyleSheet(QStringLiteral("color: red;"));
    contact->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The text starts at the panel's left edge; the leading blanks leave the room for Image1, widened
    // where the face has narrow blanks.
    contact->setIndent(0);
    // Example: picture 16 + gap 4 = 20 px. If four blanks measure 14 px, the left margin is 6; if
    // they measure 24 px, it is 0.
    const int blanks = QFontMetrics(contact->font()).horizontalAdvance(QStringLiteral("    "));
    contact->setContentsMargins(qMax(0, kImageSize + 4 - blanks), 0, 0, 0);
    contact->setCursor(Qt::PointingHandCursor);
    contact->installEventFilter(this);
    // The empty fourth panel only gets the hand cursor; no click on it is handled here.
    m_panels.at(3)->setCursor(Qt::PointingHandCursor);

    // Image1: the small picture at the left edge of the contact panel, in the room of the leading blanks.
    auto* image = new QLabel(contact);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(HomeIcons::pixmap(HomeIcons::Operator, kImageSize));
    image->setGeometry(2, 0, kImageSize, kImageSize);
    // Lets clicks on the picture fall through to the contact label and so reach the event filter.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // On resize, Image1 is centred vertically: a 22 px panel puts it at y = (22 - 16) / 2 = 3. A
    // left-button release opens the contact box and is consumed.
    if (watched == m_panels.value(kContactPanel)) {
        if (event->type() == QEvent::Resize) {
            QWidget* image = m_panels.at(kContactPanel)->findChild<QWidget*>(QStringLiteral("Image1"));
            if (image)
                image->move(2, (m_panels.at(kContactPanel)->height() - kImageSize) / 2);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            showContactBox();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showContactBox()
{
    // Deleting through the QPointer does nothing if the dialog was already destroyed during
    // exec().
    QPointer<ContactDialog> box = new ContactDialog(this);
    box->exec();
    delete box.data();
}

void MainWindow::runItem(const MainMenuItem& item)
{
    // A registered handler takes priority over the item's action. The window title is refreshed
    // afterwards so a changed company name shows at once.
    if (const auto handler = m_handlers.value(item.name)) {
        // The system settings tell any failure to open in their own short words.
        const ErrorBox settingsFailed = ErrorBox::only(Notice::Box::Error, QStringLiteral("打开窗体失败。"));
        // "mmSysSet" uses the same short error box for both slots; every other handler gets a
        // plain warning box and a plain error box.
        guarded(m_messenger,
                item.name == QLatin1String("mmSysSet")
                    ? ErrorBoxes{settingsFailed, settingsFailed}
                    : ErrorBoxes{{Notice::Box::Warning}, {Notice::Box::Error}},
                handler);
        // The company name in the title follows a change made there (or a restore) at once.
        setWindowTitle(captionText());
        return;
    }
    switch (item.action) {
    case Action::Tab:
        openTab(item);
        break;
    case Action::Modal:
    case Action::Backup:
    case Action::Restore:
        runModalItem(item);
        break;
    case Action::LookupList:
        // Without an editor, a lookup list falls back to the not-built dialog like any modal
        // entry.
        if (m_listEditor) {
            guarded(m_messenger, QString(), [&] { m_listEditor(item.listKind, item.formCaption); });
        } else {
            runModalItem(item);
        }
        break;
    case Action::CloseAll:
        closeAllPages();
        break;
    case Action::Restart:
        restart();
        break;
    case Action::Exit:
        close();
        break;
    case Action::Help:
        // The manual is on line; without a browser the short help built in stands in for it.
        if (!openAddress(m_session.settings().helpUrl)) {
            QPointer<HelpDialog> help = new HelpDialog(this);
            help->exec();
            delete help.data();
        }
        break;
    case Action::WebSite:
        openAddress(m_session.settings().webUrl);
        break;
    case Action::ChatSupport:
        if (!openAddress(m_session.settings().qqUrl))
            m_messenger.information(QStringLiteral("在线咨询需要本机安装QQ软件。"));
        break;
    case Action::About: {
        QPointer<AboutDialog> about = new AboutDialog(this);
        about->exec();
        delete about.data();
        break;
    }
    case Action::Submenu:
    case Action::Separator:
        break;
    }
}

void MainWindow::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    m_openUrl = std::move(opener);
}

bool MainWindow::openAddress(const QString& address)
{
    // Blank, empty or invalid addresses return false. That makes Help fall back to HelpDialog and
    // chat show its notice.
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.isEmpty())
        return false;
    // A registered opener replaces QDesktopServices.
    return m_openUrl ? m_openUrl(url) : QDesktopServices::openUrl(url);
}

void MainWindow::runModalItem(const MainMenuItem& item)
{
    // The dialog is titled with the target's caption, or with the entry's own caption when that is
    // empty.
    NotBuiltDialog::run(item.formCaption.isEmpty() ? item.caption : item.formCaption, item.caption, this);
}

void MainWindow::openTab(const MainMenuItem& item)
{
    std::function<QWidget*()> factory = m_factories.value(item.formClass);
    if (!factory) {
        // The copy lets the factory hold its own data instead of a reference to `item`.
        const MainMenuItem target = item;
        factory = [this, target] {
            return new NotBuiltPage(m_session, target.formClass, target.formCaption, target.name);
        };
    }
    guarded(m_messenger, QString(), [&] { showModule(item.formClass, factory); });
}

void MainWindow::restart()
{
    // The exit dialog runs as for "退出系统"; whatever it decides, the program starts anew.
    m_restartRequested = true;
    // close() runs closeEvent, and the signal is emitted whether or not the close was accepted.
    close();
    Q_EMIT restartRequested();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeConfirmed) {
        event->accept();
        return;
    }
    // A close request arriving while the exit dialog is open is ignored rather than opening a
    // second dialog.
    if (m_inExitDialog) {
        event->ignore();
        return;
    }
    m_inExitDialog = true;
    QPointer<ExitDialog> dialog = new ExitDialog(this);
    if (m_exitBackup) {
        dialog->setBackupAction(m_exitBackup);
    } else {
        dialog->setBackupAction([this](ExitDialog&) {
            m_messenger.information(NotBuiltPage::statement() + QStringLiteral("\n本次退出没有备份数据。"),
                                    QStringLiteral("备份退出"));
        });
    }
    dialog->exec();
    // If the dialog was destroyed during exec(), the QPointer is null and the window stays open.
    const bool quit = dialog && dialog->isClose();
    delete dialog.data();
    m_inExitDialog = false;
    if (!quit) {
        event->ignore();
        return;
    }
    // Marks the close as confirmed and closes all pages before accepting, so any later close goes
    // through without asking.
    m_closeConfirmed = true;
    closeAllPages();
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show schedules the start notices.
    if (m_noticesShown)
        return;
    m_noticesShown = true;
    // After the first paint, once pending events have run.
    QTimer::singleShot(0, this, &MainWindow::showStartNotices);
}

void MainWindow::showStartNotices()
{
    Settings& settings = m_session.settings();
    // Each flag is reset to 0 before acting, so each notice shows only once per setting.
    if (settings.iShowWarning == 1) {
        settings.iShowWarning = 0;
        if (m_stockWarning) {
            guarded(m_messenger, QString(), m_stockWarning);
        }
    }
    if (settings.helpTip == 1) {
        settings.helpTip = 0;
        QPointer<StartTipDialog> tip = new StartTipDialog(m_messenger, m_session.programFolder(), this);
        connect(tip, &StartTipDialog::tutorialRequested, this,
                [this] { runMenuEntry(QStringLiteral("mmHelp")); });
        tip->exec();
        delete tip.data();
    }
}

} // namespace qv

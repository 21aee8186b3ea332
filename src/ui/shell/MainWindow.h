#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>

class QLabel;
class QMenu;
class QUrl;

namespace qv {

class Messenger;
class PageHost;
class Session;
class ExitDialog;
struct MainMenuItem;

// The main window: the main menu (object names as the module rights know them), the page host with one
// tab per open module form, and the status bar with six panels. Closing it runs the exit dialog.
//
// The application plugs its forms and dialogs in: a module factory replaces the stand-in form of a tab
// entry, a menu handler replaces the built-in action of any entry (modal dialogs, backup, restore, lock,
// ...), and the exit backup runs from the exit dialog. Entries without either open the stand-in
// NotBuiltPage (tabs) or NotBuiltDialog (modal dialogs).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static QString noRightMessage(); // "没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。"
    static constexpr int PanelWidths[6] = {200, 220, 220, 220, 230, 100};

    MainWindow(Session& session, Messenger& messenger, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() const { return m_session; }
    Messenger& messenger() const { return m_messenger; }
    PageHost* pageHost() const { return m_host; }

    // Page host: open or activate the module `key` (its form class name); see PageHost.
    QWidget* showModule(const QString& key, const std::function<QWidget*()>& factory);
    void closeModuleSheet(QWidget* form);
    void closeAllPages();
    // Opens the home page HomePage in its tab.
    QWidget* showHomePage();

    // The main menu entry with this component name (submenus: their menu action), or null.
    QAction* menuEntry(const QString& name) const;
    // Runs an entry as if clicked when it is enabled; otherwise shows the no-right error box and returns
    // false.
    bool runMenuEntry(const QString& name);
    bool isMenuEntryEnabled(const QString& name) const;

    void setModuleFactory(const QString& formClass, std::function<QWidget*()> factory);
    void setMenuHandler(const QString& entryName, std::function<void()> handler);
    // The lookup list editor for a list kind; without it the lists show the stand-in box.
    void setLookupListEditor(std::function<void(int kind, const QString& caption)> editor);
    void setExitBackup(std::function<void(ExitDialog&)> backup);
    // Shown once after the first paint when iShowWarning is 1 (the stock warning list).
    void setStockWarningNotice(std::function<void()> notice);
    // How "操作说明", "访问官方网站" and "在线QQ咨询" hand their address to the desktop (the browser, the
    // QQ client); QDesktopServices::openUrl unless replaced (tests do). True when it was taken.
    void setUrlOpener(std::function<bool(const QUrl&)> opener);

    // True after "重启软件"; the application restarts the program when the window has gone.
    bool isRestartRequested() const { return m_restartRequested; }
    // Closes the window without the exit dialog (after the screen lock's "退出系统").
    void closeWithoutAsking();

    QLabel* statusPanel(int index) const { return m_panels.value(index); } // 0..5
    QString captionText() const;

public Q_SLOTS:
    void showContactBox();

Q_SIGNALS:
    void restartRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void applyMenuRights();
    void buildStatusBar();
    void runItem(const MainMenuItem& item);
    void runModalItem(const MainMenuItem& item);
    void openTab(const MainMenuItem& item);
    void restart();
    void showStartNotices();
    bool openAddress(const QString& address);

    Session& m_session;
    Messenger& m_messenger;
    PageHost* m_host;
    QHash<QString, QAction*> m_entries;
    QHash<QString, std::function<QWidget*()>> m_factories;
    QHash<QString, std::function<void()>> m_handlers;
    std::function<void(int, const QString&)> m_listEditor;
    std::function<void(ExitDialog&)> m_exitBackup;
    std::function<void()> m_stockWarning;
    std::function<bool(const QUrl&)> m_openUrl;
    QList<QLabel*> m_panels;
    bool m_restartRequested = false;
    bool m_closeConfirmed = false;
    bool m_inExitDialog = false;
    bool m_noticesShown = false;
};

} // namespace qv

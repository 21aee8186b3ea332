#include "app/StartUp.h"

#include "app/ProgramWindows.h"

#include "ui/dialogs/GuardedApplication.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "core/SingleInstance.h"
#include "core/TerminationSignals.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/session/IdleWatcher.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/admin/BackupActions.h"
#include "ui/admin/DataClearingDialog.h"
#include "ui/admin/SqlConsoleDialog.h"
#include "ui/admin/SystemSettingsDialog.h"
#include "ui/admin/UserManagerPage.h"
#include "ui/basedata/EmployeeListPage.h"
#include "ui/basedata/LookupListDialog.h"
#include "ui/basedata/PartnerListPage.h"
#include "ui/basedata/ProductListPage.h"
#include "ui/basedata/WarehouseListPage.h"
#include "ui/bills/StockCountBillListPage.h"
#include "ui/bills/StockInBillListPage.h"
#include "ui/bills/StockOutBillListPage.h"
#include "ui/bills/TransferBillListPage.h"
#include "ui/dialogs/DialogMessenger.h"
#include "ui/dialogs/QtTranslations.h"
#include "ui/login/AccountSetDialog.h"
#include "ui/login/AccountSetOpener.h"
#include "ui/login/ChangePasswordDialog.h"
#include "ui/login/CloudKeyDialog.h"
#include "ui/login/LanServerDialog.h"
#include "ui/login/LoginDialog.h"
#include "ui/login/PasswordHintDialog.h"
#include "ui/reports/ReportPages.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ScreenLockDialog.h"
#include "ui/widgets/UiFont.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <cstdlib>

namespace qv {

namespace {

void setUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Quorvane库存管理软件"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvane库存管理软件"));
    applyProgramFont(app);
    // The whole program speaks Chinese, also where Qt writes for it (month and day names in the file and
    // date dialogs, sizes, file types), whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installQtTranslations(app);
    // Tooltips in red; dates and times are always written with explicit "yyyy-MM-dd" / "hh:mm:ss"
    // patterns, so the system's regional settings never change what is shown.
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipText, Qt::red);
    QToolTip::setPalette(tip);
}

void smallScreenNotice(Messenger& messenger)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->size();
    if (size.width() < 1024 || size.height() < 768)
        messenger.information(
            QStringLiteral("您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"));
}

// Opens the chosen account set (wait window while connecting, then while the settings load); on failure
// shows the error and, for a server, the server settings.
bool openAccountSet(Session& session, const AccountSetDialog& select, Messenger& messenger)
{
    const bool opened = AccountSetOpener::open(
        messenger,
        [&] {
            if (session.dbType == Session::Local) {
                session.openLocal(select.curDBName());
            } else {
                session.openRemote(select.remote()->accountSetParams(select.curDBName()), select.curDBName());
                session.serverDir = select.serverDir();
                session.cloudKey = select.cloudKey();
            }
        },
        [&] { session.initVar(); });
    if (opened)
        return true;
    if (session.dbType == Session::Lan) {
        LanServerDialog dialog(messenger, session.programFolder());
        dialog.exec();
    } else if (session.dbType == Session::Cloud) {
        CloudKeyDialog dialog(messenger, session.programFolder());
        dialog.exec();
    }
    return false;
}

} // namespace

int StartUp::run(int argc, char** argv)
{
    TerminationSignals::blockInNewThreads();
    GuardedApplication app(argc, argv);
    setUpApplication(app);
    DialogMessenger messenger;
    app.setMessenger(&messenger);

    SingleInstance instance;
    // A stop signal ends the program at every stage, also while a dialog or a message box is open.
    // Before the main window there is nothing to keep and the process ends at once; from then on every
    // event loop is left first and the forms close after that (saving what they keep on closing).
    MainWindow* running = nullptr;
    bool terminated = false;
    TerminationSignals stopSignals([&] {
        if (!running) {
            instance.release();
            db::Connection::shutdownEngine(5000);
            std::_Exit(0);
        }
        terminated = true;
        QCoreApplication::exit(0);
    });

    switch (instance.acquire()) {
    case SingleInstance::Outcome::Acquired:
        break;
    case SingleInstance::Outcome::Running:
        messenger.information(QStringLiteral("应用程序已经运行。 "));
        return 0;
    case SingleInstance::Outcome::FolderUnusable:
        messenger.error(instance.problem());
        return 1;
    }
    smallScreenNotice(messenger);

    QStringList args = QCoreApplication::arguments();
    const QStringList restartArgs = args.mid(1);
    QString home;
    try {
        home = ProgramFolder::resolve(args);
    } catch (const Error& e) {
        messenger.error(e.message());
        return 1;
    }
    QFile::remove(home + QStringLiteral("qvKCAppOld.exe")); // left behind by an updater; errors ignored

    Session session(home);
    session.dbType = Settings::connectionMode(home);
    // Read only: SysSet.ini is created when the account set is opened.
    const Settings settings = Settings::read(home);
    if (session.dbType == Session::Local) {
        try {
            // A first start finds an account set ready to log into.
            LocalAccountSets(home, settings.defaultDBPassword).ensureDefaultAccountSet();
        } catch (const Error& e) {
            messenger.warning(QStringLiteral("连接到账套管理文件失败。") + e.message());
            return 1;
        }
    }

    bool restart = false;
    // The idle watcher belongs to the data module: it runs from the opening of the account set on,
    // through the login.
    IdleWatcher idle(session.connection());
    {
        AccountSetDialog select(messenger, home, session.dbType, settings);
        if (select.failed())
            return 1;
        select.exec();
        if (!select.canLogin())
            return 0;
        idle.install();
        if (!openAccountSet(session, select, messenger))
            return 1;
    }
    // The engine has put its own signal handlers in place by now.
    stopSignals.rearm();

    {
        LoginDialog login(messenger, session);
        login.exec();
        if (!login.canLogin())
            return 0;
    }
    try {
        session.rights.load(session.connection(), session.curUserCode);
    } catch (const Error& e) {
        // Without the operator's rights the main window would open with every module allowed.
        messenger.error(QStringLiteral("读取操作员权限失败：") + e.message());
        return 1;
    }

    MainWindow window(session, messenger);
    ProgramWindows::wire(window, session, messenger);
    // A restart ends this run whatever the exit dialog decided; the new process starts afterwards.
    QObject::connect(&window, &MainWindow::restartRequested, &app, [&] {
        restart = true;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    window.showHomePage();
    window.showMaximized();
    running = &window;
    const int code = app.exec();
    running = nullptr;
    if (terminated) {
        // Every event loop has been left; the forms close now and save what they keep. A signal leaves
        // the engine unable to detach normally, so it is shut down as a whole and the process ends here.
        window.closeWithoutAsking();
        instance.release();
        db::Connection::shutdownEngine(5000);
        std::_Exit(0);
    }

    if (restart || window.isRestartRequested()) {
        session.connection().close();
        instance.release();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), restartArgs);
    }
    return code;
}

} // namespace qv

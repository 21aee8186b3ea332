/*
 * Connects the main window's menu entries and module names to what they open. Menu handlers run a
 * modal dialog or a backup action at once, and each module factory returns a newly allocated page
 * whenever it is called. Every callback captures window, session and messenger by reference, so
 * all three must outlive the window's use of them. wire is the single entry point: it calls the
 * two helpers first, then adds the list pages, the report pages and the lookup-list editor.
 */
#include "app/ProgramWindows.h"

#include "services/session/Session.h"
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
#include "ui/login/ChangePasswordDialog.h"
#include "ui/login/PasswordHintDialog.h"
#include "ui/reports/ReportPages.h"
#include "ui/shell/ExitDialog.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ScreenLockDialog.h"

#include <QCoreApplication>

namespace qv {

namespace {

void wireAccountDialogs(MainWindow& window, Session& session, Messenger& messenger)
{
    // Each dialog is built on the stack for one click and destroyed once exec returns, so nothing
    // carries over between uses.
    window.setMenuHandler(QStringLiteral("mmModWenTi"), [&] {
        PasswordHintDialog dialog(messenger, session, &window);
        dialog.exec();
    });
    window.setMenuHandler(QStringLiteral("mmModPas"), [&] {
        ChangePasswordDialog dialog(messenger, session, &window);
        dialog.exec();
    });
    window.setMenuHandler(QStringLiteral("mmLock"), [&] {
        ScreenLockDialog lock(messenger, session, &window);
        lock.exec();
        // "退出系统" on the lock ends the program at once: no exit dialog, no backup.
        if (lock.quitRequested())
            QCoreApplication::exit(0);
    });
}

void wireAdministration(MainWindow& window, Session& session, Messenger& messenger)
{
    window.setMenuHandler(QStringLiteral("mmSysSet"), [&] {
        SystemSettingsDialog dialog(session, messenger, &window);
        dialog.exec();
    });
    // The user manager opens as a module page, while the other administration entries open as
    // modal dialogs.
    window.setModuleFactory(QStringLiteral("TfrmUserManager"),
                            [&] { return new UserManagerPage(session, messenger); });
    window.setMenuHandler(QStringLiteral("mmBackup"),
                          [&] { BackupActions::menuBackup(&window, session, messenger); });
    window.setMenuHandler(QStringLiteral("mmRest"),
                          [&] { BackupActions::menuRestore(&window, session, messenger); });
    window.setMenuHandler(QStringLiteral("mmSQL"), [&] {
        SqlConsoleDialog dialog(session, messenger, &window);
        dialog.exec();
    });
    window.setMenuHandler(QStringLiteral("mmClean"), [&] {
        DataClearingDialog dialog(session, messenger, &window);
        dialog.exec();
    });
    // The exit backup is handed the exit dialog itself, along with the session and the messenger.
    window.setExitBackup([&](ExitDialog& dialog) { BackupActions::exitBackup(dialog, session, messenger); });
}

} // namespace

void ProgramWindows::wire(MainWindow& window, Session& session, Messenger& messenger)
{
    wireAccountDialogs(window, session, messenger);
    wireAdministration(window, session, messenger);
    window.setModuleFactory(QStringLiteral("TfrmZlCkInfo"),
                            [&] { return new WarehouseListPage(session, messenger); });
    window.setModuleFactory(QStringLiteral("TfrmCKJH"),
                            [&] { return new StockInBillListPage(session, messenger); });
    window.setModuleFactory(QStringLiteral("TfrmSXCH"),
                            [&] { return new StockOutBillListPage(session, messenger); });
    window.setModuleFactory(QStringLiteral("TfrmCKDB"),
                            [&] { return new TransferBillListPage(session, messenger); });
    window.setModuleFactory(QStringLiteral("TfrmKCPD"),
                            [&] { return new StockCountBillListPage(session, messenger); });
    window.setModuleFactory(QStringLiteral("TfrmZlCustom"),
                            [&] { return new PartnerListPage(session, messenger); });
    window.setModuleFactory(QStringLiteral("TfrmZlEmployee"),
                            [&] { return new EmployeeListPage(session, messenger); });
    window.setModuleFactory(QStringLiteral("TfrmZlSp"),
                            [&] { return new ProductListPage(session, messenger); });
    // The report pages register their own module factories on the same window.
    ReportPages::registerAll(window, session, messenger);
    // The lookup lists of the main menu are for maintenance: whatever is chosen there is ignored.
    window.setLookupListEditor([&](int kind, const QString&) {
        LookupListDialog lookup(session, messenger, &window);
        // The dialog is parented to the main window and shows the list of the kind that was asked
        // for.
        lookup.choose(kind);
    });
}

} // namespace qv

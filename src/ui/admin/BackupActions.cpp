/*
 * Carries out backup and restore for the main menu and the exit dialog, choosing the path by
 * Session::dbType. LAN sessions ask the server for a backup, cloud sessions download a copy, and
 * local sessions back up or restore a file through BackupService. Long work passes a progress
 * callback that pumps events so the window keeps painting. Each path turns BackupService errors
 * into message boxes whose kind depends on the failure, and exitBackup swallows every exception so
 * that the exit can go on.
 */
#include "ui/admin/BackupActions.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/admin/BackupService.h"
#include "services/admin/DatabaseImage.h"
#include "services/session/Session.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/shell/ExitDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>

namespace qv {

namespace {

const QString kFilterBackup = QStringLiteral("Quorvane软件账套文件 (*.fbz)");
const QString kFilterRestore = QStringLiteral("Quorvane软件账套文件 (*.fdb *.fbz)");

// User input is excluded so the window repaints during a backup while clicks and keys wait.
void pump()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void BackupActions::menuBackup(QWidget* parent, Session& session, Messenger& messenger)
{
    if (session.dbType == Session::Lan) {
        serverBackup(session, messenger, 9290);
        return;
    }
    if (session.dbType == Session::Cloud) {
        // No exit dialog is passed, so the download runs without a progress bar.
        cloudDownload(nullptr, session, messenger, QDateTime::currentDateTime(), 9290);
        return;
    }
    BackupService backups(session);
    const QString chosen =
        QFileDialog::getSaveFileName(parent, QStringLiteral("备份当前帐套"), backups.defaultFolder(),
                                     kFilterBackup, nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        backupTo(session, messenger, chosen);
}

void BackupActions::backupTo(Session& session, Messenger& messenger, const QString& chosen)
{
    try {
        // On failure, NotFound errors and the target-exists message are shown unchanged; any other
        // message is shown under 备份失败 with its first five characters cut.
        BackupService(session).backupLocal(chosen, [](qint64, qint64) { pump(); });
        messenger.information(QStringLiteral("已成功备份当前账套。"));
    } catch (const Error& e) {
        // Stays a catch: the words of the box depend on which failure it was.
        if (e.kind() == Error::Kind::NotFound || e.message() == DatabaseImage::kTargetExists)
            messenger.error(e.message());
        else
            messenger.error(QStringLiteral("备份失败。") + '\n' + e.message().mid(5));
    }
}

void BackupActions::menuRestore(QWidget* parent, Session& session, Messenger& messenger)
{
    // Only local sessions restore here; LAN and cloud sessions get a warning.
    if (session.dbType != Session::Local) {
        messenger.warning(QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"));
        return;
    }
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("恢复当前帐套文件"),
                                                      BackupService(session).defaultFolder(), kFilterRestore);
    if (!file.isEmpty())
        restoreFrom(session, messenger, file);
}

void BackupActions::restoreFrom(Session& session, Messenger& messenger, const QString& file)
{
    guarded(messenger, QString(), [&] {
        BackupService backups(session);
        // Declining the question returns from the lambda without restoring.
        if (!messenger.question(backups.restoreQuestion(file)))
            return;
        // restoreLocal returns the path where the replaced data was saved, and that path is shown
        // to the user.
        const QString kept = backups.restoreLocal(file);
        messenger.information(QStringLiteral("数据恢复成功，请重新启动本软件。\n恢复前的账套已自动备份至：") +
                              kept);
    });
}

void BackupActions::serverBackup(Session& session, Messenger& messenger, quint16 servicePort)
{
    try {
        messenger.information(BackupService(session).serverBackup(servicePort), QStringLiteral("友情提示"));
    } catch (const Error& e) {
        // Stays a catch: the server's own answer is shown in a plain box under the program's name.
        if (e.message() == BackupService::kAdminOnly)
            messenger.information(e.message());
        else
            messenger.plain(e.message(), QStringLiteral("Quorvane库存管理软件"));
    }
}

void BackupActions::cloudDownload(ExitDialog* dialog, Session& session, Messenger& messenger,
                                  const QDateTime& now, quint16 servicePort)
{
    BackupService backups(session);
    // The admin check comes before the progress bar is touched, so other users see only the
    // notice.
    if (session.curUserCode != QLatin1String("admin")) {
        messenger.information(BackupService::kAdminOnly);
        return;
    }
    if (dialog) {
        dialog->progressBar()->setValue(0);
        dialog->progressBar()->show();
        dialog->backupLabel()->show();
    }
    guarded(messenger, {{Notice::Box::Information}, {Notice::Box::Error}}, [&] {
        const QString path = backups.cloudDownload(
            now,
            [dialog](qint64 received, qint64 total) {
                if (dialog) {
                    // The bar counts in KiB so that sizes above 2 GiB fit.
                    dialog->progressBar()->setMaximum(int(qMax<qint64>(1, total / 1024)));
                    dialog->progressBar()->setValue(int(received / 1024));
                }
                pump();
            },
            servicePort);
        messenger.information(QStringLiteral("数据已成功下载至：") + path);
    });
    // The bar and label are hidden again once guarded returns.
    if (dialog) {
        dialog->progressBar()->hide();
        dialog->backupLabel()->hide();
    }
}

void BackupActions::exitBackup(ExitDialog& dialog, Session& session, Messenger& messenger,
                               const QDateTime& now, quint16 servicePort)
{
    try {
        if (session.dbType == Session::Lan) {
            serverBackup(session, messenger, servicePort);
            return;
        }
        if (session.dbType == Session::Cloud) {
            cloudDownload(&dialog, session, messenger, now, servicePort);
            return;
        }
        try {
            // The fixed manual-backup message gives a warning, Invalid errors give an information
            // box, and anything else gives a bare 备份失败 error.
            const QString path = BackupService(session).exitBackupLocal(now, [](qint64, qint64) { pump(); });
            messenger.information(QStringLiteral("数据已成功备份至：") + path);
        } catch (const Error& e) {
            // Stays a catch: the box depends on which failure it was.
            if (e.message() == QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。"))
                messenger.warning(e.message());
            else if (e.kind() == Error::Kind::Invalid)
                messenger.information(e.message());
            else
                messenger.error(QStringLiteral("备份失败。"));
        }
    } catch (...) {
        // The program ends whatever happened here.
    }
}

} // namespace qv

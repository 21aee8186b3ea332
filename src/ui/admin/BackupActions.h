#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

namespace qv {

class ExitDialog;
class Messenger;
class Session;

// The backup and restore of the main menu and the exit dialog: they choose files, call BackupService
// and show its outcome in the boxes the user knows.
class BackupActions
{
public:
    // "备份当前账套": local mode asks for a file name; LAN mode asks the server; cloud mode downloads.
    static void menuBackup(QWidget* parent, Session& session, Messenger& messenger);
    // The part after the file dialog: backs up to `chosen` (see BackupService::backupNameFor).
    static void backupTo(Session& session, Messenger& messenger, const QString& chosen);
    // "恢复旧的账套".
    static void menuRestore(QWidget* parent, Session& session, Messenger& messenger);
    static void restoreFrom(Session& session, Messenger& messenger, const QString& file);
    // "备份退出": reports through its own boxes and never throws; the program ends afterwards.
    static void exitBackup(ExitDialog& dialog, Session& session, Messenger& messenger,
                           const QDateTime& now = QDateTime::currentDateTime(), quint16 servicePort = 9290);

private:
    static void serverBackup(Session& session, Messenger& messenger, quint16 servicePort);
    static void cloudDownload(ExitDialog* dialog, Session& session, Messenger& messenger,
                              const QDateTime& now, quint16 servicePort);
};

} // namespace qv

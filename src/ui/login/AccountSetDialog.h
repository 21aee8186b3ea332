#pragma once

#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/session/Settings.h"

#include <QDialog>
#include <memory>

class QPushButton;
class QTableView;

namespace qv {

class AccountSetModel;
class Error;
class Messenger;

// "账套文件管理": the account set to work in, chosen at start.
//
// The constructor reaches the registry for the connection mode (326 local, 929 LAN, 912 cloud) and
// loads the list. When that fails it shows the warning (and, for LAN and cloud, the server dialog
// LanServerDialog / CloudKeyDialog modally) and failed() turns true: the caller must not show the dialog
// then but end the program. It never ends the program itself.
//
//     AccountSetDialog dlg(messenger, folder, mode, settings);
//     if (dlg.failed())
//         return 1;
//     dlg.exec();
//     if (!dlg.canLogin())
//         return 0;
//     // local: LocalAccountSets::accountSetParams(dlg.curDBName())
//     // LAN/cloud: dlg.remote()->accountSetParams(dlg.curDBName())
//
// Controls: the grid "dbgAccountSets" (whole rows; a double click enters) and the buttons "btnLogin"
// ("登陆账套", default), "btnAddDB" ("建立账套"), "btnDeleteDB" ("删除账套") and "btnDBPassword"
// ("账套密码"); the last three only in local mode.
class AccountSetDialog : public QDialog
{
    Q_OBJECT

public:
    AccountSetDialog(Messenger& messenger, const QString& programFolder, int connectionMode,
                 const Settings& settings, QWidget* parent = nullptr,
                 quint16 servicePort = AccountServiceClient::kDefaultPort);
    ~AccountSetDialog() override;

    // True when the registry could not be reached or the mode is unknown; the program is to end.
    bool failed() const { return m_failed; }
    // True exactly when the user entered an account set; the three values below are then set.
    bool canLogin() const { return m_canLogin; }
    const QString& curDBName() const { return m_curDBName; }
    // The server data folder, trimmed (empty in local mode).
    const QString& serverDir() const { return m_serverDir; }
    // The cloud access key as stored (cloud mode; empty otherwise).
    const QString& cloudKey() const { return m_cloudKey; }
    // The server's account sets in LAN and cloud mode; null in local mode, after a failure, and after the
    // dialog closed without an account set. Owned by the dialog.
    RemoteAccountSets* remote() const { return m_remote.get(); }

    int connectionMode() const { return m_mode; }
    AccountSetModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    // The account set of the grid's current row, or null.
    const AccountSetInfo* currentSet() const;

public Q_SLOTS:
    // "登陆账套".
    void login();
    // "建立账套": the new account set dialog, then the list again.
    void addAccountSet();
    // "删除账套".
    void deleteAccountSet();
    // "账套密码".
    void changePassword();
    // Reads the list again; `select` names the row to make current (else the first row).
    void reload(const QString& select = QString());

    void done(int result) override;

private:
    void buildUi();
    void connectRegistry();
    void fail();
    void showServerDialog();
    bool accountSetFileExists(const QString& name) const;
    // The trimmed name of the selected account set when it is there to act on; otherwise shows the
    // message that refuses and returns empty.
    QString selectedExistingSet(const QString& noNameMessage, const QString& missingFileMessage);
    QString askPassword(const QString& prompt);
    void showRefusal(const Error& e, const QString& prefix);

    Messenger& m_msg;
    QString m_folder;
    int m_mode;
    Settings m_settings;
    quint16 m_servicePort;
    std::unique_ptr<LocalAccountSets> m_local;
    std::unique_ptr<RemoteAccountSets> m_remote;
    AccountSetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_password = nullptr;
    bool m_failed = false;
    bool m_canLogin = false;
    bool m_listOpen = false;
    QString m_curDBName;
    QString m_serverDir;
    QString m_cloudKey;
};

} // namespace qv

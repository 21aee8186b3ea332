#pragma once

#include "data/Connection.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// What the account-set service answers to one command line. It only speaks for the account sets in its
// own data folder and refuses names that would lead out of it.
//
// Backups ("bak" + name, "DBK" + name) are made in the folder "Backup" inside the data folder, through
// the Firebird server that holds the file (see DatabaseImage), only for clients that the service's allow
// list names (the caller says whether the peer may ask), and only after the line
// "AUTH <user> <password>" (both Base64) has proved that the client may open that account set: the
// service attaches to it as that user and reads from it. Only account sets listed in the registry are
// served; the registry, the template and any other file in the folder never are.
class AccountServiceHandler
{
public:
    // The protocol's words. "STARTTLS" asks for TLS (the service answers "OK" and starts the handshake,
    // or kNoCertificate); "AUTH" carries the credentials for the command that follows.
    static inline const QString kStartTls = QStringLiteral("STARTTLS");
    static inline const QString kStartTlsReady = QStringLiteral("OK");
    static inline const QString kAuth = QStringLiteral("AUTH");
    static inline const QString kUnknownCommand = QStringLiteral("未知的命令。");
    static inline const QString kNoCertificate = QStringLiteral("账套服务没有配置加密证书。");
    // To a counter that sends "bak"/"DBK" without credentials (an older program).
    static inline const QString kAuthRequired =
        QStringLiteral("账套服务需要先验证数据库用户和密码才能备份：请把本机的程序升级到最新版本后再试。");
    static inline const QString kAccessDenied =
        QStringLiteral("账套服务拒绝了请求：数据库用户或密码不正确，或该用户不能打开这个账套。");
    static inline const QString kEncryptionRequired =
        QStringLiteral("账套服务只在加密的连接上接受数据库用户和密码。");

    struct Credentials
    {
        QString user;
        QString password;
    };
    // The credentials of an "AUTH" line; nothing when the line is not one or is malformed.
    static std::optional<Credentials> parseAuthLine(const QString& line);

    // The answer to "bak" after a backup was made: this text, then the path of the backup on the server.
    static inline const QString kBackupDone = QStringLiteral("账套已成功备份至服务器：");

    explicit AccountServiceHandler(const QString& dataFolder);
    const QString& dataFolder() const { return m_folder; } // ends with '/'
    QString backupFolder() const { return m_folder + QStringLiteral("Backup/"); }

    // How the service reaches the Firebird server that holds the account sets (host, port, user,
    // password); the database path is filled in per account set. Without it backups are refused.
    void setServer(const db::ConnectionParams& server)
    {
        m_server = server;
        m_hasServer = true;
    }

    static inline const QString kNoServer =
        QStringLiteral("账套服务没有配置数据库服务器的登录信息，不能备份。");
    static inline const QString kNotAllowed =
        QStringLiteral("账套服务拒绝了备份请求：本机不在服务的允许名单中。");

    // The answer line (without line end) to a command line. `mayBackUp` is false for a peer outside the
    // allow list; `access` is what the client's "AUTH" line carried (nothing: no such line). "bak" makes
    // the backup here, so it may take long: the service runs it away from its event loop.
    QString answer(const QString& commandLine, bool mayBackUp = false,
                   const std::optional<Credentials>& access = std::nullopt,
                   const QDateTime& now = QDateTime::currentDateTime()) const;
    // True when `name` is a plain account-set name whose file lies in the data folder.
    bool holds(const QString& name) const;
    // True when `name` is held and listed in the registry (never the registry or the template).
    bool servable(const QString& name) const;
    // Throws qv::Error(kAccessDenied) unless `access` opens the account set `name` on the server and may
    // read its operators: the very check the server makes when a counter opens it.
    void checkAccess(const QString& name, const Credentials& access) const;

    // After the checks of answer(): makes a backup of `name` for a download into a new file in the backup
    // folder and returns its path; throws qv::Error with the line to answer instead.
    QString prepareDownload(const QString& name, const std::optional<Credentials>& access) const;
    // Removes the download copies in the backup folder that a service stopped before the download ended
    // (killed, the machine switched off) left behind; called once when the service starts, before it
    // serves anyone. Returns how many it removed.
    int removeLeftoverDownloads() const;
    // "bak": makes the backup "<name>_<yyyyMMddhhmmss>.fbz" in the backup folder; returns its path.
    QString backUp(const QString& name, const QDateTime& now) const;

    // The mark that a backup of `name` is running (see makeBackup).
    QString runningMark(const QString& name) const;

private:
    QString makeBackup(const QString& name, const QString& target) const;
    // The answer that refuses "bak"/"DBK" for `name`, or nothing when it may be served.
    std::optional<QString> refusal(const QString& name, bool mayBackUp,
                                   const std::optional<Credentials>& access) const;

    QString m_folder;
    db::ConnectionParams m_server;
    bool m_hasServer = false;
};

} // namespace qv

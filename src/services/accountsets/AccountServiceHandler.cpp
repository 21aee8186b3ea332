/*
 * Answers one command line of the account-set service for the account sets in one data folder. For
 * "bak" and "DBK", answer() runs refusal() before anything is made. refusal() checks in a fixed
 * order: the allow list, the credentials, the file (holds), the server settings, the registry
 * listing (servable) and a read as the client's user (checkAccess). makeBackup() serves both
 * backUp(), which writes a timestamped file, and prepareDownload(), which writes a UUID-named file
 * that removeLeftoverDownloads() clears. Until setServer() has been called, every backup is
 * refused.
 */
#include "services/accountsets/AccountServiceHandler.h"

#include "core/Error.h"
#include "core/OwnerOnlyAccess.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/accountsets/ServerAccountSets.h"
#include "services/admin/DatabaseImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace qv {

// Keeps the folder as a clean absolute path ending in '/', so holds() can compare it as a whole
// path and "dir" returns it as is; "/opt/data/../srv" becomes "/opt/srv/".
AccountServiceHandler::AccountServiceHandler(const QString& dataFolder)
{
    m_folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    if (!m_folder.endsWith('/'))
        m_folder += '/';
}

bool AccountServiceHandler::holds(const QString& name) const
{
    const QString n = name.trimmed();
    // Names that nameProblem() rejects are never looked up, so "../x" or "a/b" cannot reach a file
    // outside the folder.
    if (!LocalAccountSets::nameProblem(n).isEmpty())
        return false;
    // canonicalFilePath() resolves links, so a link to a file elsewhere has a different parent
    // folder and is refused.
    const QFileInfo file(m_folder + n + QStringLiteral(".FDB"));
    // The file must really be inside the folder (no link leading elsewhere).
    return file.exists() && file.isFile() &&
           QFileInfo(file.canonicalFilePath()).absolutePath() + '/' ==
               QFileInfo(m_folder).canonicalFilePath() + '/';
}

std::optional<AccountServiceHandler::Credentials> AccountServiceHandler::parseAuthLine(const QString& line)
{
    // An empty password is an empty word, which the trimmed request line may have lost.
    QStringList words = line.split(QLatin1Char(' '));
    // "AUTH dQ==" becomes ["AUTH", "dQ==", ""], which is user "u" with an empty password; a line
    // with extra words has a count other than three and is refused.
    if (words.size() == 2)
        words << QString();
    if (words.size() != 3 || words.at(0) != kAuth)
        return std::nullopt;
    // Decoding is strict Base64, and invalid UTF-8 shows up as U+FFFD; either of these, or an
    // embedded NUL, refuses the line.
    const auto decode = [](const QString& word, QString& out) {
        const auto result =
            QByteArray::fromBase64Encoding(word.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return false;
        out = QString::fromUtf8(*result);
        return !out.contains(QChar(0xFFFD)) && !out.contains(QChar(0));
    };
    Credentials c;
    if (!decode(words.at(1), c.user) || !decode(words.at(2), c.password) || c.user.trimmed().isEmpty() ||
        c.user.size() > 63 || c.password.size() > 255)
        return std::nullopt;
    // The length limits were checked before trimming, and only the user is trimmed; the password
    // is kept exactly as sent.
    c.user = c.user.trimmed();
    if (std::any_of(c.user.begin(), c.user.end(),
                    [](QChar ch) { return ch.category() == QChar::Other_Control; }))
        return std::nullopt;
    return c;
}

bool AccountServiceHandler::servable(const QString& name) const
{
    const QString n = name.trimmed();
    // The file test and the server settings come first; only then is the registry opened with the
    // service's own credentials.
    if (!holds(n) || !m_hasServer)
        return false;
    // Never the registry or the template, whatever the registry says.
    const QString file = (n + QStringLiteral(".FDB")).toUpper();
    // Upper-casing both sides means that a request differing from the registry or template name
    // only in letter case is still refused.
    if (file == ServerAccountSets::kRegistryFile.toUpper() ||
        file == (LocalAccountSets::kTemplateName + QStringLiteral(".FDB")).toUpper())
        return false;
    db::ConnectionParams p = m_server;
    p.database = m_folder + ServerAccountSets::kRegistryFile;
    db::Connection registry(p);
    registry.open();
    const bool listed =
        registry.queryOne(QStringLiteral("SELECT 1 FROM MUTILDBTABLE WHERE TRIM(DBNAME) = ?"), {n})
            .has_value();
    registry.close();
    return listed;
}

void AccountServiceHandler::checkAccess(const QString& name, const Credentials& access) const
{
    // This uses the service's host and port but the client's user and password. Any failure along
    // the way becomes the same kAccessDenied, so the client cannot tell which step failed.
    db::ConnectionParams p = m_server;
    p.user = access.user;
    p.password = access.password;
    p.database = m_folder + name.trimmed() + QStringLiteral(".FDB");
    try {
        db::Connection con(p);
        con.open();
        // Any user may attach to any database of the server: what proves the right to the account set is
        // reading from it. A column is named: a statement that reads none is not checked by the server.
        con.queryOne(QStringLiteral("SELECT FIRST 1 USERCODE FROM ZLUSERINFO"));
        con.close();
    } catch (const Error&) {
        throw Error(kAccessDenied, Error::Kind::Invalid);
    }
}

std::optional<QString> AccountServiceHandler::refusal(const QString& name, bool mayBackUp,
                                                      const std::optional<Credentials>& access) const
{
    // The cheap checks run before any database work. holds() and servable() give the same
    // "missing" text, so an unlisted file looks just like an absent one.
    if (!mayBackUp)
        return kNotAllowed;
    if (!access)
        return kAuthRequired;
    const QString missing = QStringLiteral("账套不存在：%1").arg(name.trimmed());
    if (!holds(name))
        return missing;
    if (!m_hasServer)
        return QStringLiteral("服务器备份失败：") + kNoServer;
    try {
        if (!servable(name))
            return missing;
        checkAccess(name, *access);
    } catch (const Error& e) {
        // kAccessDenied passes through unchanged; any other error, such as the registry not
        // opening, becomes a backup-failed line carrying the server's text.
        return e.message() == kAccessDenied ? kAccessDenied
                                            : QStringLiteral("服务器备份失败：") + e.message();
    }
    return std::nullopt;
}

QString AccountServiceHandler::makeBackup(const QString& name, const QString& target) const
{
    if (!m_hasServer)
        throw Error(kNoServer);
    if (!OwnerOnlyAccess::makeFolder(backupFolder()))
        throw Error(QStringLiteral("不能建立备份目录：") + backupFolder(), Error::Kind::Io);
    // The backup runs with the service's own server credentials, not the client's. Errors from
    // opening or writing propagate to the caller.
    db::ConnectionParams p = m_server;
    p.database = m_folder + name.trimmed() + QStringLiteral(".FDB");
    db::Connection con(p);
    con.open();
    // The mark lets the next backup end a backup mode that a service stopped in the middle left behind.
    DatabaseImage::writeBackup(con, p.database, target, {}, runningMark(name));
    con.close();
    return target;
}

QString AccountServiceHandler::runningMark(const QString& name) const
{
    // There is one mark per trimmed name: " ACME" gives "<folder>Backup/ACME.backup-running".
    return backupFolder() + name.trimmed() + QStringLiteral(".backup-running");
}

QString AccountServiceHandler::backUp(const QString& name, const QDateTime& now) const
{
    // The timestamp is to the second with 24-hour hours, so "ACME" gives "ACME_<14 digits>.fbz".
    return makeBackup(name, backupFolder() + name.trimmed() + '_' +
                                now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".fbz"));
}

QString AccountServiceHandler::prepareDownload(const QString& name,
                                               const std::optional<Credentials>& access) const
{
    // mayBackUp is passed as true because the allow list was checked by answer() beforehand. The
    // UUID name keeps concurrent downloads of one set apart and matches removeLeftoverDownloads().
    if (const std::optional<QString> refused = refusal(name, true, access))
        throw Error(*refused, Error::Kind::Invalid);
    return makeBackup(name, backupFolder() + QStringLiteral("download-") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fbz"));
}

int AccountServiceHandler::removeLeftoverDownloads() const
{
    int removed = 0;
    const QDir dir(backupFolder());
    // Only "download-*.fbz" matches, so "bak" backups stay; a file that cannot be removed is
    // skipped and not counted.
    for (const QFileInfo& f :
         dir.entryInfoList({QStringLiteral("download-*.fbz")}, QDir::Files | QDir::Hidden))
        if (QFile::remove(f.absoluteFilePath()))
            ++removed;
    return removed;
}

QString AccountServiceHandler::answer(const QString& commandLine, bool mayBackUp,
                                      const std::optional<Credentials>& access, const QDateTime& now) const
{
    const QString line = commandLine.trimmed();
    if (line == QLatin1String("dir"))
        return m_folder;
    if (line.startsWith(QLatin1String("bak")) || line.startsWith(QLatin1String("DBK"))) {
        // The prefixes are case-sensitive, and the rest is the name, which each check trims:
        // "bakACME" and "bak ACME" both name "ACME".
        const QString name = line.mid(3);
        if (const std::optional<QString> refused = refusal(name, mayBackUp, access))
            return *refused;
        // A download reaches this line only after passing refusal(), so a refused client gets the
        // refusal text instead.
        if (line.startsWith(QLatin1String("DBK")))
            return QStringLiteral("下载备份需要连续的请求。"); // the service itself runs the exchange
        try {
            return kBackupDone + backUp(name, now);
        } catch (const Error& e) {
            return QStringLiteral("服务器备份失败：") + e.message();
        }
    }
    return kUnknownCommand;
}

} // namespace qv

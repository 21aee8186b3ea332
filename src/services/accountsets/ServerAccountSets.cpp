/*
 * Administers account sets through a connection to the Firebird server. Paths are the folder,
 * given a trailing slash by the constructor, plus a file name. registry() opens the registry once,
 * and every later call reuses that connection. create, remove and changePassword apply local
 * mode's name and password checks, then change the server's files and the registry rows in an
 * order that leaves no row behind when creating the file fails. An account set exists when the
 * registry lists its name (compared without case) or when the server can attach its file.
 */
#include "services/accountsets/ServerAccountSets.h"
#include "services/accountsets/AccountSetFactory.h"

#include "core/Error.h"
#include "data/DatabaseBuilder.h"
#include "services/session/PasswordHash.h"

namespace qv {

ServerAccountSets::ServerAccountSets(const db::ConnectionParams& server, const QString& folder,
                                     const QString& defaultPassword)
    : m_server(server), m_folder(folder.trimmed()), m_defaultPassword(defaultPassword)
{
    // For example "/srv/fb" becomes "/srv/fb/", and "D:\fb\" is kept as it is. An empty folder
    // stays empty, so paths are then bare file names.
    if (!m_folder.isEmpty() && !m_folder.endsWith('/') && !m_folder.endsWith('\\'))
        m_folder += '/';
}

db::ConnectionParams ServerAccountSets::registryParams() const
{
    db::ConnectionParams p = m_server;
    p.database = m_folder + kRegistryFile;
    return p;
}

db::ConnectionParams ServerAccountSets::accountSetParams(const QString& name) const
{
    db::ConnectionParams p = m_server;
    p.database = m_folder + name.trimmed() + QStringLiteral(".FDB");
    return p;
}

db::Connection& ServerAccountSets::registry()
{
    // Only the first successful open happens. A failed open leaves the registry closed, so the
    // next call tries again; its error is prefixed and keeps its kind.
    if (!m_registry.isOpen()) {
        try {
            m_registry.open(registryParams());
        } catch (const Error& e) {
            throw Error(QStringLiteral("连接到账套管理文件失败。") + e.message(), e.kind());
        }
    }
    return m_registry;
}

bool ServerAccountSets::ensureRegistry(bool cloud)
{
    try {
        registry();
        return false;
    } catch (const Error& openError) {
        // Creating fails when a file is there (the server never overwrites one) or the login is refused;
        // then the first failure is the one to report.
        try {
            // Runs only when opening failed. If creating also fails, the open error is rethrown
            // instead of the creation error.
            db::DatabaseBuilder::createRegistry(registryParams(), cloud);
        } catch (const Error&) {
            throw openError;
        }
    }
    // Opens the registry that was just created; an error here comes out of registry() with its
    // prefix.
    registry();
    return true;
}

QList<AccountSetInfo> ServerAccountSets::list()
{
    QList<AccountSetInfo> out;
    const db::Rows rows = registry().query("SELECT ID, DBPWD, DBNAME , DBDATE , DBNOTE  FROM MUTILDBTABLE");
    for (const db::Row& r : rows)
        out.append({r.integer("ID"), r.text("DBNAME").trimmed(), r.date("DBDATE"), r.text("DBNOTE")});
    return out;
}

bool ServerAccountSets::attachable(const QString& name) const
{
    try {
        // Attaching is the test. Any Error while opening counts as "not there", whatever its
        // cause.
        db::Connection probe(accountSetParams(name));
        probe.open();
        return true;
    } catch (const Error&) {
        return false;
    }
}

bool ServerAccountSets::exists(const QString& name)
{
    // Names compare without regard to case, as the files do in local mode.
    const QString n = name.trimmed();
    // A row is found when the trimmed, upper-cased names agree; "shop" matches a registered "SHOP
    // ".
    if (registry().queryOne("SELECT ID FROM MUTILDBTABLE WHERE UPPER(TRIM(DBNAME)) = UPPER(?)", {n}))
        return true;
    // A file on the server that the registry does not list also counts, so create() never builds
    // over it.
    return attachable(n);
}

void ServerAccountSets::create(const QString& name, const QString& note, qint64 customer)
{
    const QString n = name.trimmed();
    // Name checks run on the trimmed name and throw kind Invalid before anything touches the
    // server.
    LocalAccountSets::checkNewName(n);
    if (exists(n))
        throw Error(QStringLiteral("该账套文件已存在，请重新输入。"), Error::Kind::Invalid);
    try {
        // The file is made before the registry row, so a failure here leaves no row. It is
        // reported as Io.
        qv::AccountSetFactory::create(accountSetParams(n));
    } catch (const Error& e) {
        throw Error(QStringLiteral("建立账套失败。") + e.message(), Error::Kind::Io);
    }
    try {
        // Only a positive customer fills UID; otherwise the column is left out. Every new account
        // set starts with the hashed default password.
        if (customer > 0)
            registry().exec(
                "INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE, UID) VALUES (?, ?, ?, ?, ?)",
                {n, QDate::currentDate(), PasswordHash::hash(m_defaultPassword), note.trimmed(), customer});
        else
            registry().exec("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                            {n, QDate::currentDate(), PasswordHash::hash(m_defaultPassword), note.trimmed()});
    } catch (const Error& e) {
        try {
            // The file just made is dropped so that exists(), via attachable(), does not refuse a
            // later create() with the same name.
            db::Connection::dropDatabase(accountSetParams(n));
        } catch (const Error&) {
            // The registry error below is the one the user needs; the unlisted file is harmless.
        }
        throw Error(QStringLiteral("建立账套失败。") + e.message(), e.kind());
    }
}

void ServerAccountSets::remove(const QString& name, const QString& password)
{
    const QString n = name.trimmed();
    // A name with a problem is refused before it becomes part of a path. Both this case and an
    // unattachable file report NotFound.
    if (!LocalAccountSets::nameProblem(n).isEmpty() || !attachable(n))
        throw Error(QStringLiteral("当前选中的账套文件不存在，删除失败。"), Error::Kind::NotFound);
    // The typed password is trimmed, as new passwords are trimmed before hashing in
    // changePassword().
    if (!PasswordHash::verify(LocalAccountSets::storedPassword(registry(), n), password.trimmed()))
        throw Error(QStringLiteral("您提供的账套密码不正确，不能删除。"), Error::Kind::Invalid);
    // The server refuses to drop a database that a counter still has open.
    try {
        // The file is dropped before the registry row is deleted. If the drop fails, the row stays
        // and the account set is still listed.
        db::Connection::dropDatabase(accountSetParams(n));
    } catch (const Error&) {
        throw Error(QStringLiteral("删除账套失败。"), Error::Kind::Io);
    }
    try {
        // This runs only after the file is gone; a failure here leaves a registry row that has no
        // file.
        registry().exec("DELETE FROM MUTILDBTABLE WHERE DBNAME=?", {n});
    } catch (const Error& e) {
        throw Error(QStringLiteral("删除账套发生错误:") + e.message(), e.kind());
    }
}

void ServerAccountSets::changePassword(const QString& name, const QString& oldPassword,
                                       const QString& newPassword, const QString& newPasswordAgain)
{
    const QString n = name.trimmed();
    if (!LocalAccountSets::nameProblem(n).isEmpty() || !attachable(n))
        throw Error(QStringLiteral("当前选中的账套文件不存在。"), Error::Kind::NotFound);
    // Both new entries are trimmed before they are compared, so "abc " and "abc" agree. A mismatch
    // is refused before the old password is checked.
    if (newPassword.trimmed() != newPasswordAgain.trimmed())
        throw Error(QStringLiteral("两次输入的新密码不一样，请重新输入。"), Error::Kind::Invalid);
    if (!PasswordHash::verify(LocalAccountSets::storedPassword(registry(), n), oldPassword.trimmed()))
        throw Error(QStringLiteral("输入的账套旧密码不正确，请重试。"), Error::Kind::Invalid);
    try {
        // The stored value is the hash of the trimmed new password, which matches the trimming
        // done in verification.
        registry().exec("UPDATE MUTILDBTABLE SET DBPWD=? WHERE DBNAME=?",
                        {PasswordHash::hash(newPassword.trimmed()), n});
    } catch (const Error& e) {
        throw Error(QStringLiteral("修改失败：") + e.message(), e.kind());
    }
}

} // namespace qv

/*
 * Manages the account sets kept as .FDB files in the data folder, together with a registry
 * database that lists them. ensureInstalled() makes the folder, the template and the registry
 * whenever they are missing. create() copies the template and records the new set with the default
 * password hashed. remove() and changePassword() first verify the password stored in the registry.
 * registry() opens its connection on first use and keeps it.
 */
#include "services/accountsets/LocalAccountSets.h"
#include "services/accountsets/AccountSetFactory.h"

#include "core/Error.h"
#include "data/DatabaseBuilder.h"
#include "services/session/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

LocalAccountSets::LocalAccountSets(const QString& programFolder, const QString& defaultPassword)
    : m_folder(programFolder.endsWith('/') ? programFolder : programFolder + '/'), m_defaultPassword(defaultPassword)
{
}

db::ConnectionParams LocalAccountSets::accountSetParams(const QString& name) const
{
    // Only the database path is set; every other field keeps its default.
    db::ConnectionParams p;
    p.database = accountSetPath(name);
    return p;
}

bool LocalAccountSets::ensureInstalled()
{
    // Returns true when the template or the registry was built, and false when both already
    // existed.
    bool made = false;
    if (!QDir().mkpath(dataFolder()))
        throw Error(QStringLiteral("不能建立数据文件夹：%1").arg(dataFolder()), Error::Kind::Io);
    if (!QFileInfo::exists(templatePath())) {
        // Build into a temporary name first so that a half-made template is never copied.
        const QString tmp = dataFolder() + QStringLiteral(".template-build.FDB");
        // Removing a file left by an interrupted build lets the new build start from no file.
        QFile::remove(tmp);
        db::ConnectionParams p;
        p.database = tmp;
        qv::AccountSetFactory::create(p);
        if (!QFile::rename(tmp, templatePath()))
            throw Error(QStringLiteral("不能建立模板账套：%1").arg(templatePath()), Error::Kind::Io);
        made = true;
    }
    if (!QFileInfo::exists(registryPath())) {
        db::ConnectionParams p;
        p.database = registryPath();
        db::DatabaseBuilder::createRegistry(p);
        made = true;
    }
    return made;
}

db::Connection& LocalAccountSets::registry()
{
    if (!m_registry.isOpen()) {
        db::ConnectionParams p;
        p.database = registryPath();
        try {
            m_registry.open(p);
        } catch (const Error& e) {
            // The prefix names the registry as the thing that failed, and the kind is kept.
            throw Error(QStringLiteral("连接到账套管理文件失败。") + e.message(), e.kind());
        }
    }
    return m_registry;
}

QList<AccountSetInfo> LocalAccountSets::list()
{
    QList<AccountSetInfo> out;
    const db::Rows rows = registry().query("SELECT ID, DBPWD, DBNAME , DBDATE , DBNOTE  FROM MUTILDBTABLE");
    for (const db::Row& r : rows)
        out.append({r.integer("ID"), r.text("DBNAME").trimmed(), r.date("DBDATE"), r.text("DBNOTE")});
    return out;
}

QString LocalAccountSets::nameProblem(const QString& name)
{
    // Returns an empty string for an acceptable name. Seventy Chinese characters take 210 UTF-8
    // bytes and are refused.
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("请输入账套名称，请使用数字或字母。");
    for (const QChar c : n) {
        if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control)
            return QStringLiteral("账套名称不能含有路径或控制字符，请使用数字或字母。");
    }
    if (n.startsWith('.'))
        return QStringLiteral("账套名称不能以“.”开头，请使用数字或字母。");
    if (n.toUtf8().size() > 200)
        return QStringLiteral("账套名称太长，请使用数字或字母。");
    return {};
}

void LocalAccountSets::checkNewName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw Error(QStringLiteral("请输入账套名称，请使用数字或字母。"), Error::Kind::Invalid);
    // The reserved name is refused in any letter case.
    if (n.toUpper() == QLatin1String("VEVARO.FDB"))
        throw Error(QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。"), Error::Kind::Invalid);
    if (const QString problem = nameProblem(n); !problem.isEmpty())
        throw Error(problem, Error::Kind::Invalid);
}

bool LocalAccountSets::exists(const QString& name) const
{
    // File names are compared without regard to case, as on the file systems the account sets come from.
    const QString wanted = (name.trimmed() + QStringLiteral(".FDB")).toLower();
    const QStringList files = QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files)
        if (f.toLower() == wanted)
            return true;
    return false;
}

void LocalAccountSets::create(const QString& name, const QString& note)
{
    const QString n = name.trimmed();
    checkNewName(n);
    ensureInstalled();
    if (exists(n))
        throw Error(QStringLiteral("该账套文件已存在，请重新输入。"), Error::Kind::Invalid);
    const QString target = accountSetPath(n);
    // QFile::copy() does not overwrite an existing file, so a copy that fails leaves any such file
    // untouched.
    if (!QFile::copy(templatePath(), target))
        throw Error(QStringLiteral("建立账套失败。"), Error::Kind::Io);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        registry().exec("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                        {n, QDate::currentDate(), PasswordHash::hash(m_defaultPassword), note.trimmed()});
    } catch (const Error& e) {
        // Removing the copy means a failed insert leaves no unlisted file behind.
        QFile::remove(target);
        throw Error(QStringLiteral("建立账套失败。") + e.message(), e.kind());
    }
}

QString LocalAccountSets::ensureDefaultAccountSet()
{
    ensureInstalled();
    const QList<AccountSetInfo> sets = list();
    // This is the first row in whatever order the registry query returns it.
    if (!sets.isEmpty())
        return sets.first().name;
    create(kDefaultName, QStringLiteral("首次启动时建立的账套"));
    return kDefaultName;
}

QString LocalAccountSets::storedPassword(db::Connection& registry, const QString& name)
{
    // The lookup matches DBNAME exactly; both callers pass trimmed names.
    const auto row = registry.queryOne("SELECT DBPWD FROM MUTILDBTABLE WHERE DBNAME=?", {name});
    if (!row)
        throw Error(QStringLiteral("当前没有账套信息。"), Error::Kind::Invalid);
    return row->text("DBPWD").trimmed();
}

void LocalAccountSets::remove(const QString& name, const QString& password)
{
    const QString n = name.trimmed();
    if (!nameProblem(n).isEmpty() || !QFileInfo::exists(accountSetPath(n)))
        throw Error(QStringLiteral("当前选中的账套文件不存在，删除失败。"), Error::Kind::NotFound);
    if (!PasswordHash::verify(storedPassword(registry(), n), password.trimmed()))
        throw Error(QStringLiteral("您提供的账套密码不正确，不能删除。"), Error::Kind::Invalid);
    // A file that another program holds open is not deleted (the engine refuses a second holder).
    try {
        db::Connection probe(accountSetParams(n));
        probe.open();
    } catch (const Error&) {
        throw Error(QStringLiteral("删除账套失败。"), Error::Kind::Io);
    }
    // The file goes before the registry row, so a failed delete leaves the row in place.
    if (!QFile::remove(accountSetPath(n)))
        throw Error(QStringLiteral("删除账套失败。"), Error::Kind::Io);
    try {
        registry().exec("DELETE FROM MUTILDBTABLE WHERE DBNAME=?", {n});
    } catch (const Error& e) {
        throw Error(QStringLiteral("删除账套发生错误:") + e.message(), e.kind());
    }
}

void LocalAccountSets::changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                                      const QString& newPasswordAgain)
{
    const QString n = name.trimmed();
    if (!nameProblem(n).isEmpty() || !QFileInfo::exists(accountSetPath(n)))
        throw Error(QStringLiteral("当前选中的账套文件不存在。"), Error::Kind::NotFound);
    // The new entries are compared after trimming, and the trimmed new password is what gets
    // hashed.
    if (newPassword.trimmed() != newPasswordAgain.trimmed())
        throw Error(QStringLiteral("两次输入的新密码不一样，请重新输入。"), Error::Kind::Invalid);
    if (!PasswordHash::verify(storedPassword(registry(), n), oldPassword.trimmed()))
        throw Error(QStringLiteral("输入的账套旧密码不正确，请重试。"), Error::Kind::Invalid);
    try {
        registry().exec("UPDATE MUTILDBTABLE SET DBPWD=? WHERE DBNAME=?",
                        {PasswordHash::hash(newPassword.trimmed()), n});
    } catch (const Error& e) {
        throw Error(QStringLiteral("修改失败：") + e.message(), e.kind());
    }
}

} // namespace qv

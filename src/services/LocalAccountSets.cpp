/*
 * Manages account-set database files in a local data folder. ensureInstalled creates the folder, a
 * template database and a registry database when they are missing. create checks the name, copies
 * the template to a new file and records it in the registry's MUTILDBTABLE, and deletes the copy
 * again if that insert fails. registry opens its connection on first use and keeps it in
 * m_registry. ensureDefaultAccountSet combines these steps for the first start.
 */
#include "services/LocalAccountSets.h"

#include "core/Error.h"
#include "data/DatabaseBuilder.h"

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
    db::ConnectionParams p;
    // Only the database path is set; every other parameter keeps its default.
    p.database = accountSetPath(name);
    return p;
}

bool LocalAccountSets::ensureInstalled()
{
    // The result is true if either the template or the registry had to be built.
    bool made = false;
    if (!QDir().mkpath(dataFolder()))
        throw Error(QStringLiteral("不能建立数据文件夹：%1").arg(dataFolder()), Error::Kind::Io);
    if (!QFileInfo::exists(templatePath())) {
        // Build into a temporary name first so that a half-made template is never copied.
        const QString tmp = dataFolder() + QStringLiteral(".template-build.FDB");
        // A leftover from an earlier failed build is removed first.
        QFile::remove(tmp);
        db::ConnectionParams p;
        p.database = tmp;
        db::DatabaseBuilder::createAccountSet(p);
        // The rename only happens after the build returns. A failing build throws before the
        // rename, so no template appears.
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
    // The registry is opened once. An open error is rethrown with a prefix and keeps its kind.
    if (!m_registry.isOpen()) {
        db::ConnectionParams p;
        p.database = registryPath();
        try {
            m_registry.open(p);
        } catch (const Error& e) {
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
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("请输入账套名称，请使用数字或字母。");
    for (const QChar c : n) {
        // Path separators, colons and control characters are refused, so the name stays a single
        // file name inside the data folder.
        if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control)
            return QStringLiteral("账套名称不能含有路径或控制字符，请使用数字或字母。");
    }
    if (n.startsWith('.'))
        return QStringLiteral("账套名称不能以“.”开头，请使用数字或字母。");
    // The limit counts UTF-8 bytes, not characters. For example, 67 three-byte characters come to
    // 201 bytes and are refused.
    if (n.toUtf8().size() > 200)
        return QStringLiteral("账套名称太长，请使用数字或字母。");
    return {};
}

bool LocalAccountSets::exists(const QString& name) const
{
    // File names are compared without regard to case, as on the file systems the account sets come from.
    const QString wanted = (name.trimmed() + QStringLiteral(".FDB")).toLower();
    // Hidden files are listed too, so a hidden file with the same name also counts as taken.
    const QStringList files = QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files)
        if (f.toLower() == wanted)
            return true;
    return false;
}

void LocalAccountSets::create(const QString& name, const QString& note)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw Error(QStringLiteral("请输入账套名称，请使用数字或字母。"), Error::Kind::Invalid);
    // The comparison is upper-cased, so the reserved name is refused in any case.
    if (n.toUpper() == QLatin1String("VEVARO.FDB"))
        throw Error(QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。"), Error::Kind::Invalid);
    if (const QString problem = nameProblem(n); !problem.isEmpty())
        throw Error(problem, Error::Kind::Invalid);
    if (exists(n))
        throw Error(QStringLiteral("该账套文件已存在，请重新输入。"), Error::Kind::Invalid);
    ensureInstalled();
    const QString target = accountSetPath(n);
    if (!QFile::copy(templatePath(), target))
        throw Error(QStringLiteral("建立账套失败。"), Error::Kind::Io);
    // The new file is limited to read and write by its owner.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        registry().exec("INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (?, ?, ?, ?)",
                        {n, QDate::currentDate(), m_defaultPassword, note.trimmed()});
    } catch (const Error& e) {
        // The copied file is deleted so that a failed registration leaves no unregistered file
        // behind.
        QFile::remove(target);
        throw Error(QStringLiteral("建立账套失败。") + e.message(), e.kind());
    }
}

QString LocalAccountSets::ensureDefaultAccountSet()
{
    ensureInstalled();
    const QList<AccountSetInfo> sets = list();
    // The first set in query order is returned. A new default set is only created when the
    // registry lists none.
    if (!sets.isEmpty())
        return sets.first().name;
    create(kDefaultName, QStringLiteral("首次启动时建立的账套"));
    return kDefaultName;
}

} // namespace qv

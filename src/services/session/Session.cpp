/*
 * Owns the account-set connection, the settings, the company details and the field captions of one
 * run. openLocal or openRemote opens the connection first. initVar then queries through it, so it
 * has to come after one of them.
 */
#include "services/session/Session.h"

#include "services/printing/ReadyTemplates.h"

#include "core/Error.h"
#include "data/Transaction.h"

#include <QFileInfo>

namespace qv {

// A trailing slash is added so that paths like "data/<name>.FDB" can be appended directly.
Session::Session(const QString& programFolder)
    : m_folder(programFolder.endsWith('/') ? programFolder : programFolder + '/')
{
}

void Session::openLocal(const QString& accountSetName)
{
    const QString name = accountSetName.trimmed();
    db::ConnectionParams p;
    p.database = m_folder + QStringLiteral("data/") + name + QStringLiteral(".FDB");
    // Checking for the file first gives a missing account set its own NotFound message instead of
    // a connection error.
    if (!QFileInfo::exists(p.database))
        throw Error(QStringLiteral("账套文件不存在，不能启动应用程序！"), Error::Kind::NotFound);
    try {
        m_con.open(p);
    } catch (const Error& e) {
        // The kind is kept so callers can still tell the causes apart.
        throw Error(QStringLiteral("连接到账套文件失败。") + e.message(), e.kind());
    }
    curDBName = name;
    // Local mode has no server folder; openRemote leaves serverDir as it was.
    serverDir.clear();
}

void Session::openRemote(const db::ConnectionParams& params, const QString& accountSetName)
{
    try {
        m_con.open(params);
    } catch (const Error& e) {
        throw Error(QStringLiteral("连接到远程服务器失败。") + e.message(), e.kind());
    }
    curDBName = accountSetName.trimmed();
}

void Session::initVar()
{
    m_settings = Settings::load(m_folder);
    m_company = CompanyInfo::load(m_con);
    // An account set made before a ready template existed gets it now; templates there stay untouched.
    print::ReadyTemplates::ensure(m_con);
    // Only the copy in memory is cleared; SysSet.ini keeps the old name.
    if (!m_con.queryOne("SELECT CKName FROM ZLCKINFO WHERE CKName=?", {m_settings.defaultCK.trimmed()}))
        m_settings.defaultCK.clear();
    if (!m_con.queryOne("SELECT EmpName FROM ZlEmployee WHERE EmpName=?", {m_settings.defaultEmp.trimmed()}))
        m_settings.defaultEmp.clear();
    m_captions.load(m_con);
}

db::Rows Session::pageQuery(const QString& sql, const db::Params& params, int pageIndex)
{
    // A page size of 0 or less falls back to 50. For example, page 2 at 50 rows starts at offset
    // 100, and a negative page is treated as 0.
    const int size = m_settings.iPageSize > 0 ? m_settings.iPageSize : 50;
    db::Rows rows;
    if (pageIndex < 0)
        pageIndex = 0;
    m_con.transact([&](db::Transaction& t) { rows = t.queryPage(sql, params, qint64(pageIndex) * size, size); });
    return rows;
}

} // namespace qv

/*
 * Builds connection parameters for account sets on a remote Firebird server and lists them. In Lan
 * mode the server login comes straight from the settings; in Cloud mode it comes from the
 * positional fields of the base64-decoded access key, with wire encryption required. connect() has
 * to run before the rest: it stores the data folder reported by the account-set service in
 * m_serverDir, which registryParams() and accountSetParams() put in front of file names, and it
 * opens the registry that list() queries.
 */
#include "services/accountsets/RemoteAccountSets.h"

#include "core/Error.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/CloudCustomers.h"

#include <QRegularExpression>

namespace qv {

RemoteAccountSets::CloudKey RemoteAccountSets::decodeCloudKey(const QString& stored)
{
    const QByteArray decoded = QByteArray::fromBase64(stored.trimmed().toLatin1());
    // Fields are split on any run of whitespace and empty parts are dropped, so "a  b\nc" gives
    // three fields. CloudKey reads them by position, and a missing position yields an empty string
    // (or SYSDBA for the user).
    return {QString::fromUtf8(decoded).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)};
}

QString RemoteAccountSets::normalizeCloudKey(const QString& typed)
{
    QString k = typed;
    // Only "\r\n" pairs are removed, so "abc\r\ndef" becomes "abcdef"; trimmed() then strips
    // whitespace at the two ends only.
    k.remove(QStringLiteral("\r\n"));
    return k.trimmed();
}

RemoteAccountSets::RemoteAccountSets(Mode mode, const Settings& settings, quint16 servicePort)
    : m_mode(mode), m_settings(settings), m_servicePort(servicePort)
{
}

db::ConnectionParams RemoteAccountSets::serverParams() const
{
    db::ConnectionParams p;
    if (m_mode == Mode::Lan) {
        p.host = m_settings.serverIP.trimmed();
        p.port = m_settings.serverPort.trimmed();
        p.user = m_settings.loginName.trimmed();
        p.password = m_settings.pwd.trimmed();
    } else {
        // Host, user and password all come from the key; the port is fixed.
        const CloudKey key = decodeCloudKey(m_settings.ukey);
        p.host = key.host();
        p.port = QStringLiteral("9291");
        p.user = key.user();
        p.password = key.password();
        // Cloud counters cross the internet: the server must encrypt, or nothing is sent.
        p.requireWireCrypt = true;
    }
    return p;
}

db::ConnectionParams RemoteAccountSets::registryParams() const
{
    db::ConnectionParams p = serverParams();
    // m_serverDir stays empty until connect() has set it, so before that the database is the bare
    // file name.
    p.database = m_serverDir + QStringLiteral("Mutildb.FDB");
    return p;
}

db::ConnectionParams RemoteAccountSets::accountSetParams(const QString& name) const
{
    db::ConnectionParams p = serverParams();
    // The name is trimmed, so " Shop " and "Shop" open the same file.
    p.database = m_serverDir + name.trimmed() + QStringLiteral(".FDB");
    return p;
}

void RemoteAccountSets::connect()
{
    const QString host = serverParams().host;
    try {
        // The folder is fetched first because registryParams(), called next, puts it in front of
        // the registry file name.
        m_serverDir = AccountServiceClient::dir(host, m_servicePort);
        m_registry.open(registryParams());
    } catch (const Error& e) {
        const QString prefix = QStringLiteral("连接到远程服务器失败。");
        // The prefix is added exactly once: a message that already starts with it is passed on
        // unchanged. The error kind is kept.
        throw Error(e.message().startsWith(prefix) ? e.message() : prefix + e.message(), e.kind());
    }
}

QList<AccountSetInfo> RemoteAccountSets::list()
{
    db::Rows rows;
    // A cloud key with more than five fields reads the per-customer view by the key's digest.
    // Shorter keys are matched on the raw key in the customer table, joined on the account set's
    // UID.
    if (m_mode == Mode::Lan)
        rows = m_registry.query("SELECT ID, DBPWD, DBNAME , DBDATE , DBNOTE  FROM MUTILDBTABLE");
    else if (decodeCloudKey(m_settings.ukey).hasOwnUser())
        // The customer's user reads only the view of its own account sets; the registry keeps the key's
        // digest, never the key.
        rows = m_registry.query("SELECT ID, DBPWD, DBNAME, DBDATE, DBNOTE FROM CUSTOMERDBS WHERE UKEY=?",
                                {CloudCustomers::keyDigest(m_settings.ukey)});
    else
        rows = m_registry.query("SELECT a.ID, a.DBPWD, a.DBName, a.DBDate , a.DBNote FROM MutilDBTable a, "
                                "ZlCustom b where a.UID=b.iID AND b.UKEY=?",
                                {m_settings.ukey});
    QList<AccountSetInfo> out;
    for (const db::Row& r : rows)
        out.append({r.integer("ID"), r.text("DBNAME").trimmed(), r.date("DBDATE"), r.text("DBNOTE")});
    return out;
}

} // namespace qv

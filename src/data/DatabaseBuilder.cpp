#include "data/DatabaseBuilder.h"

#include "services/printing/ReadyTemplates.h"

#include "data/ModuleCatalogue.h"
#include "data/Schema.h"
#include "data/Transaction.h"

#include <functional>

namespace qv::db {

namespace {
constexpr int kPageSize = 16384;    // room for index keys on wide UNICODE_FSS code columns
constexpr int kPageBuffers = 8192;  // a 128 MiB page cache: reports over a million lines stay in memory
}

void DatabaseBuilder::runDdl(Connection& con, const QStringList& statements)
{
    for (const QString& sql : statements) {
        Transaction t(con);
        t.exec(sql);
        t.commit();
    }
}

void DatabaseBuilder::seedAccountSet(Connection& con)
{
    con.transact([](Transaction& t) {
        QList<Params> catalogue;
        QList<Params> rights;
        for (const ModuleEntry& m : ModuleCatalogue::entries()) {
            catalogue.append({m.mainKey, m.upKey, m.enName, m.chName, m.ifForm});
            rights.append({QStringLiteral("admin"), m.mainKey, m.upKey, m.enName, m.chName, m.ifForm, 1});
        }
        t.execBatch("INSERT INTO ZLFUNMODULE (MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM) "
                    "VALUES (?, ?, ?, ?, ?)",
                    catalogue);
        t.exec("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USERNOTE, USESTATE, USERWENTI, USERDAAN) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {QStringLiteral("admin"), QStringLiteral("admin"), QString(), QStringLiteral("系统管理员"), 1,
                QString(), QString()});
        t.execBatch("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    rights);
        t.exec("INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYPHONE, COMPANYFAX, COMPANYMAN, COMPANYEMAIL, "
               "COMPANYURL, COMPANYNOTE, COMPANYYB) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {QStringLiteral("我的公司"), QString(), QString(), QString(), QString(), QString(), QString(),
                QString(), QString()});
    });
}

namespace {

// Builds with synchronous writes off (dozens of DDL commits), then switches them on for good.
void build(const ConnectionParams& params, const std::function<void(Connection&)>& fill)
{
    ConnectionParams fast = params;
    fast.forcedWrites = 0;
    Connection::createDatabase(fast, kPageSize);
    {
        Connection con(fast);
        con.open();
        fill(con);
    }
    ConnectionParams safe = params;
    safe.forcedWrites = 1;
    safe.pageBuffers = kPageBuffers;
    Connection con(safe);
    con.open();
}

} // namespace

void DatabaseBuilder::createAccountSet(const ConnectionParams& params)
{
    build(params, [](Connection& con) {
        runDdl(con, Schema::accountSetDdl());
        seedAccountSet(con);
        print::ReadyTemplates::ensure(con);
    });
}

void DatabaseBuilder::createRegistry(const ConnectionParams& params, bool cloud)
{
    build(params, [cloud](Connection& con) {
        QStringList ddl = Schema::ddl(Schema::registryTables(cloud));
        if (cloud) {
            // What one customer's database user may read of the registry: its own account sets. The view
            // reads the tables with its owner's rights; customers are granted the view alone.
            ddl << QStringLiteral(
                "CREATE VIEW CUSTOMERDBS (ID, DBPWD, DBNAME, DBDATE, DBNOTE, UKEY) AS "
                "SELECT a.ID, a.DBPWD, a.DBNAME, a.DBDATE, a.DBNOTE, b.UKEY FROM MUTILDBTABLE a "
                "JOIN ZLCUSTOM b ON a.UID = b.IID WHERE b.DBUSER = CURRENT_USER");
        }
        runDdl(con, ddl);
    });
}

} // namespace qv::db

#include "data/DatabaseBuilder.h"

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

        // The common entries a shop picks on its first bill, so a new account set is usable at once;
        // the user may rename or delete every one of them.
        struct Seed {
            int kind;
            const char* names;
        };
        const Seed seeds[] = {
            {10, "采购入库 退货入库 其他入库"},         // stock-in types
            {11, "销售出库 领用出库 其他出库"},         // stock-out types
            {6, "个 件 箱 瓶 包 千克"},                 // units
            {7, "现金 转账 微信 支付宝 月结"},          // settlement methods
        };
        QList<Params> lookups;
        for (const Seed& seed : seeds)
            for (const QString& name : QString::fromUtf8(seed.names).split(QLatin1Char(' ')))
                lookups.append({name, seed.kind});
        t.execBatch("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?)", lookups);
        // One class below each root: the root itself cannot be chosen.
        t.exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, ?)", {QStringLiteral("默认类别")});
        t.exec("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, ?)", {QStringLiteral("默认类别")});
        t.exec("INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, ?)", {QStringLiteral("默认部门")});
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

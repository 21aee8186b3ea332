/*
 * Keeps the warehouse table ZLCKINFO, whose key is the warehouse name as text. Rows are read into
 * Warehouse values, and add and update trim and check the fields before writing. Deleting is
 * refused while any bill or stock row still names the warehouse, and a rename rewrites that name
 * in every table that refers to it. The default warehouse is not stored here: remove and rename
 * take the caller's current value and return what it must become.
 */
#include "services/basedata/WarehouseStore.h"

#include "core/Error.h"
#include "core/TextUtil.h"
#include "data/Transaction.h"
#include "services/session/DataServices.h"

namespace qv {

namespace {

// Builds a Warehouse from a ZLCKINFO row read with SELECT *, and reads CKSTATE as a boolean.
Warehouse warehouseFromRow(const db::Row& r)
{
    Warehouse w;
    w.name = r.text("CKNAME");
    w.addr = r.text("ADDR");
    w.keeper = r.text("CKMAN");
    w.phone = r.text("CKPHONE");
    w.note = r.text("CKNOTE");
    w.inUse = r.boolean("CKSTATE");
    w.inputDate = r.text("INPUTDATE");
    w.lastDate = r.text("LASTDATE");
    w.operMan = r.text("OPERMAN");
    return w;
}

// Trims only the five free-text fields. add and update then overwrite the dates and the operator;
// update leaves inputDate as given because it never writes INPUTDATE.
Warehouse trimmed(const Warehouse& in)
{
    Warehouse w = in;
    for (QString* s : {&w.name, &w.addr, &w.keeper, &w.phone, &w.note})
        *s = s->trimmed();
    return w;
}

// Runs on trimmed values, so a name or keeper of spaces only is refused. The name is checked
// first, so when both are blank the name message is shown.
void checkFields(const Warehouse& w)
{
    if (w.name.isEmpty())
        throw Error(WarehouseStore::kNameBlank, Error::Kind::Invalid);
    if (w.keeper.isEmpty())
        throw Error(WarehouseStore::kKeeperBlank, Error::Kind::Invalid);
}

} // namespace

const BaseDataQuery::ListTable& WarehouseStore::listTable()
{
    static const BaseDataQuery::ListTable table{
        QStringLiteral("ZLCKINFO"), QStringLiteral("CKNAME"), {}, {}, {}};
    return table;
}

QList<Warehouse> WarehouseStore::list()
{
    QList<Warehouse> out;
    for (const db::Row& r : m_con.query(QStringLiteral("SELECT * FROM ZLCKINFO ORDER BY CKNAME")))
        out.append(warehouseFromRow(r));
    return out;
}

std::optional<Warehouse> WarehouseStore::find(const QString& name)
{
    // The key is trimmed to match names stored by add, so " 主仓 " finds "主仓".
    const auto r = m_con.queryOne(QStringLiteral("SELECT * FROM ZLCKINFO WHERE CKNAME=?"), {name.trimmed()});
    if (!r)
        return std::nullopt;
    return warehouseFromRow(*r);
}

Warehouse WarehouseStore::add(const Warehouse& in, const QString& operatorName)
{
    Warehouse w = trimmed(in);
    checkFields(w);
    // Uniqueness is checked before the timestamps are set, so a refused add returns nothing and
    // writes nothing.
    if (DataServices(m_con).haveValue(QStringLiteral("ZLCKINFO"), QStringLiteral("CKNAME"), w.name))
        throw Error(kNameTaken, Error::Kind::Invalid);
    w.inputDate = w.lastDate = TextUtil::nowText();
    w.operMan = operatorName.trimmed();
    m_con.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, ADDR, CKMAN, CKPHONE, CKNOTE, CKSTATE, OPERMAN, "
                              "INPUTDATE, LASTDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {w.name, w.addr, w.keeper, w.phone, w.note, w.inUse, w.operMan, w.inputDate, w.lastDate});
    return w;
}

Warehouse WarehouseStore::update(const Warehouse& in, const QString& operatorName)
{
    Warehouse w = trimmed(in);
    checkFields(w);
    w.lastDate = TextUtil::nowText();
    w.operMan = operatorName.trimmed();
    // The name is the WHERE key and is never changed here; rename() does that. No matching row
    // gives kNotFound with kind NotFound, not Invalid.
    const qint64 n =
        m_con.exec(QStringLiteral("UPDATE ZLCKINFO SET ADDR=?, CKMAN=?, CKPHONE=?, CKNOTE=?, CKSTATE=?, "
                                  "OPERMAN=?, LASTDATE=? WHERE CKNAME=?"),
                   {w.addr, w.keeper, w.phone, w.note, w.inUse, w.operMan, w.lastDate, w.name});
    if (n == 0)
        throw Error(kNotFound, Error::Kind::NotFound);
    return w;
}

bool WarehouseStore::isInUse(const QString& name)
{
    const QString q = name.trimmed();
    // Five FIRST 1 probes joined by UNION ALL, so at most five rows come back, and any row means
    // the warehouse is in use. DBBILL is probed once per side, with INCK and OUTCK aliased to
    // CKNAME.
    return !m_con
                .query(QStringLiteral("SELECT FIRST 1 CKNAME FROM BUSBILL WHERE CKNAME=? UNION ALL "
                                      "SELECT FIRST 1 CKNAME FROM PDBILL WHERE CKNAME=? UNION ALL "
                                      "SELECT FIRST 1 INCK AS CKNAME FROM DBBILL WHERE INCK=? UNION ALL "
                                      "SELECT FIRST 1 OUTCK AS CKNAME FROM DBBILL WHERE OUTCK=? UNION ALL "
                                      "SELECT FIRST 1 CKNAME FROM STOCKINFO WHERE CKNAME=?"),
                       {q, q, q, q, q})
                .isEmpty();
}

QString WarehouseStore::remove(const QString& name, const QString& currentDefault)
{
    const QString n = name.trimmed();
    if (isInUse(n))
        throw Error(kInUse, Error::Kind::Invalid);
    // Deleting a name that has no row changes nothing and is not refused.
    m_con.exec(QStringLiteral("DELETE FROM ZLCKINFO WHERE CKNAME=?"), {n});
    // With default "主仓", removing "主仓" returns an empty default, while removing "分仓" returns "主仓"
    // as passed.
    return currentDefault.trimmed() == n ? QString() : currentDefault;
}

QString WarehouseStore::rename(const QString& oldName, const QString& newName, const QString& currentDefault)
{
    const QString from = oldName.trimmed();
    const QString to = newName.trimmed();
    // A blank target returns before any query, so nothing is changed.
    if (to.isEmpty())
        return currentDefault;
    // Runs before the transaction. A rename to the same name finds that row and is refused too.
    if (m_con.queryOne(QStringLiteral("SELECT CKNAME FROM ZLCKINFO WHERE CKNAME=?"), {to}))
        throw Error(kNewNameTaken, Error::Kind::Invalid);
    // References are rewritten first and ZLCKINFO last. When no warehouse row matches, the throw
    // rolls back the reference updates already made.
    m_con.transact([&](db::Transaction& t) {
        t.exec(QStringLiteral("UPDATE BUSBILL SET CKNAME=? WHERE CKNAME=?"), {to, from});
        t.exec(QStringLiteral("UPDATE PDBILL SET CKNAME=? WHERE CKNAME=?"), {to, from});
        t.exec(QStringLiteral("UPDATE DBBILL SET INCK=? WHERE INCK=?"), {to, from});
        t.exec(QStringLiteral("UPDATE DBBILL SET OUTCK=? WHERE OUTCK=?"), {to, from});
        t.exec(QStringLiteral("UPDATE STOCKINFO SET CKNAME=? WHERE CKNAME=?"), {to, from});
        if (t.exec(QStringLiteral("UPDATE ZLCKINFO SET CKNAME=? WHERE CKNAME=?"), {to, from}) == 0)
            throw Error(kNotFound, Error::Kind::NotFound);
    });
    // With default "主仓", renaming "主仓" to "总仓" returns "总仓".
    return currentDefault.trimmed() == from ? to : currentDefault;
}

} // namespace qv

/*
 * Keeps the small named lists of ZLTYPE, one per kind, with the TYPE column telling them apart.
 * title names each kind's dialog: kinds 4 and 11 share the outbound title, 5 and 10 the inbound
 * one, and an unknown kind gets an empty title. Names are trimmed before they are stored.
 */
#include "services/basedata/LookupStore.h"

#include "core/Error.h"
#include "data/Statement.h"
#include "data/Transaction.h"

namespace qv {

QString LookupStore::title(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("商品颜色管理");
    case 2:
        return QStringLiteral("商品品牌管理");
    case 3:
        return QStringLiteral("规格型号管理");
    case 4:
    case 11:
        return QStringLiteral("出库类型管理");
    case 5:
    case 10:
        return QStringLiteral("入库类型管理");
    case 6:
        return QStringLiteral("计量单位管理");
    case 7:
        return QStringLiteral("结算方式管理");
    case 8:
        return QStringLiteral("送货方式管理");
    case 9:
        return QStringLiteral("送货车号管理");
    default:
        return {};
    }
}

QList<LookupEntry> LookupStore::list(int kind)
{
    QList<LookupEntry> out;
    for (const db::Row& r : m_con.query(
             QStringLiteral("SELECT ID, TYPENAME, TYPE FROM ZLTYPE WHERE TYPE=? ORDER BY ID"), {kind}))
        out.append({r.integer("ID"), r.text("TYPENAME"), int(r.integer("TYPE"))});
    return out;
}

bool LookupStore::contains(int kind, const QString& name)
{
    // Trimming both the stored and the given name means " 红色" already counts as "红色".
    return m_con
        .queryOne(QStringLiteral("SELECT FIRST 1 ID FROM ZLTYPE WHERE TYPE=? AND TRIM(TYPENAME)=?"),
                  {kind, name.trimmed()})
        .has_value();
}

LookupEntry LookupStore::add(int kind, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw Error(kNameBlank, Error::Kind::Invalid);
    // The id stays 0 until the RETURNING clause fills it.
    LookupEntry e{0, n, kind};
    m_con.transact([&](db::Transaction& t) {
        db::Statement s(t, QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?) RETURNING ID"));
        e.id = s.executeReturning({n, kind})->integer("ID");
    });
    return e;
}

void LookupStore::rename(qint64 id, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw Error(kNameBlank, Error::Kind::Invalid);
    // Zero rows changed means no entry has this id.
    if (m_con.exec(QStringLiteral("UPDATE ZLTYPE SET TYPENAME=? WHERE ID=?"), {n, id}) == 0)
        throw Error(kNotFound, Error::Kind::NotFound);
}

void LookupStore::remove(qint64 id)
{
    // No use check and no existence check: a missing id deletes nothing.
    m_con.exec(QStringLiteral("DELETE FROM ZLTYPE WHERE ID=?"), {id});
}

} // namespace qv

#include "services/session/ModuleRights.h"

#include "data/ModuleCatalogue.h"

namespace qv {

void ModuleRights::load(db::Connection& con, const QString& userCode)
{
    m_rights.clear();
    m_admin = userCode.trimmed().toLower() == QLatin1String("admin");
    if (m_admin)
        return;
    // Rights that cannot be read (the server went away at this moment) are not taken as "no limits": the
    // error goes to the caller, which does not let the operator in.
    for (const db::Row& r : con.query("Select MAINKEY, UPKEY, ModuleEnName,CanPop, IFFORM from ZlUserModule "
                                      "Where UserCode=?",
                                      {userCode.trimmed()}))
        m_rights.append({int(r.integer("MAINKEY")), int(r.integer("UPKEY")), r.text("MODULEENNAME").trimmed().toLower(),
                         int(r.integer("CANPOP")), int(r.integer("IFFORM"))});
}

bool ModuleRights::menuItemEnabled(const QString& itemName) const
{
    if (m_admin)
        return true;
    const QString n = itemName.toLower();
    for (const Right& r : m_rights)
        if (r.ifForm == 1 && r.name == n)
            return r.canPop == 1;
    return false;
}

QSet<QString> ModuleRights::disabledControls(const QString& moduleMenuName) const
{
    QSet<QString> out;
    if (m_admin)
        return out;
    const QString n = moduleMenuName.toLower();
    // The buttons that rights govern on this form: the program's catalogue names them.
    for (const db::ModuleEntry& module : db::ModuleCatalogue::entries()) {
        if (module.ifForm != 1 || module.enName.toLower() != n)
            continue;
        for (const db::ModuleEntry& b : db::ModuleCatalogue::entries())
            if (b.upKey == module.mainKey)
                out.insert(b.enName.toLower());
    }
    int key = 0;
    for (const Right& r : m_rights)
        if (r.ifForm == 1 && r.name == n) {
            key = r.mainKey;
            break;
        }
    if (key == 0)
        return out; // no row for the module: none of its buttons is allowed
    QSet<QString> allowed;
    for (const Right& r : m_rights) {
        if (r.upKey != key)
            continue;
        if (r.canPop == 0)
            out.insert(r.name);
        else
            allowed.insert(r.name);
    }
    return out - allowed;
}

} // namespace qv

#pragma once

#include "data/Connection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

namespace qv {

// The logged-in operator's module rights, read once per login. "admin" has every right. For anyone else
// a right exists only where their row says so: a menu item or button without a row is not allowed (an
// operator created before an entry joined the catalogue has no row for it until admin grants it).
class ModuleRights
{
public:
    void load(db::Connection& con, const QString& userCode); // throws qv::Error when they cannot be read
    bool isAdmin() const { return m_admin; }

    // Whether a main menu item (second menu level) is enabled: CanPop 1 enables; 0, 2 and no row disable.
    bool menuItemEnabled(const QString& itemName) const;
    // Names of the controls of a module form whose right is 0 or missing: the buttons the program's
    // catalogue lists under the entry `moduleMenuName`, and any the operator's rows list there.
    QSet<QString> disabledControls(const QString& moduleMenuName) const; // lower-cased names

private:
    struct Right
    {
        int mainKey;
        int upKey;
        QString name; // lower-cased
        int canPop;
        int ifForm;
    };
    bool m_admin = true;
    QList<Right> m_rights;
};

} // namespace qv

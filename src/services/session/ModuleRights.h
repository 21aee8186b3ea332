#pragma once

#include "data/Connection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

namespace qv {

// The logged-in operator's module rights, read once per login. "admin" has every right.
class ModuleRights
{
public:
    void load(db::Connection& con, const QString& userCode); // throws qv::Error when they cannot be read
    bool isAdmin() const { return m_admin; }

    // Whether a main menu item (second menu level) is enabled: CanPop 1 enables, 0 and 2 disable; an item
    // without a row stays enabled.
    bool menuItemEnabled(const QString& itemName) const;
    // Names of the controls of a module form (under the catalogue entry `moduleMenuName`) whose right is 0.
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

#pragma once

#include <QList>
#include <QString>

namespace qv::db {

// One entry of the module catalogue (ZLFUNMODULE): a main menu entry or a button of a module form.
struct ModuleEntry
{
    int mainKey;
    int upKey;        // 0 for a top-level menu
    QString enName;   // component name the entry governs
    QString chName;   // caption shown in the rights tree
    int ifForm;       // 1 for main menu entries
};

class ModuleCatalogue
{
public:
    // Every entry in catalogue order; a module's buttons follow it as its children.
    static const QList<ModuleEntry>& entries();
};

} // namespace qv::db

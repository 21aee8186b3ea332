#pragma once

#include <QList>
#include <QString>

namespace qv {

// One item of the main menu. Items are listed depth first: a submenu is followed by its items, each
// naming the submenu as its parent. The component name is the item's object name; module rights
// address the items of the second level by it.
struct MainMenuItem
{
    enum class Action {
        Submenu, // holds the items that name it as parent
        Separator,
        Tab,        // opens the module form `formClass` in a tab
        Modal,      // runs the dialog `formClass` modally
        LookupList, // runs the lookup list editor for `listKind` modally
        Backup,
        Restore,
        CloseAll,
        Restart,
        Exit,
        Help,
        WebSite,
        ChatSupport,
        About,
    };

    QString name;
    QString caption;
    Action action;
    QString parent;      // empty for the menu bar's own items
    QString formClass;   // Tab and Modal: class name of the target form, the page host key
    QString formCaption; // Tab, Modal, LookupList: caption of the target
    int listKind = 0;    // LookupList: kind of the list in ZLTYPE
};

class MainMenuTable
{
public:
    static const QList<MainMenuItem>& items();
    // The item named `name` (exact spelling), or null.
    static const MainMenuItem* find(const QString& name);
};

} // namespace qv

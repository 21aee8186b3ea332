#pragma once

#include "services/basedata/ClassTreeService.h"

#include <QTreeWidget>
#include <optional>

class QAction;

namespace qv {

class Messenger;

// The read-only class tree "tvClass" on the left of the product, partner and employee lists and pickers:
// the root "所有类别" with the stored classes below it, a popup entry that reloads it, and a signal each
// time a node is chosen. Choosing the root means "every class".
class ClassTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    ClassTreeView(ClassTreeService::Tree tree, const QString& refreshCaption, const QString& refreshName,
                  QWidget* parent = nullptr);

    ClassTreeService::Tree tree() const { return m_tree; }
    QAction* refreshAction() const { return m_refresh; }

    // Empties the tree, loads it again from the class table, expands it and selects the root (which emits
    // classChosen). A load error goes to `messenger` as an error box; what was loaded before it stays.
    void reload(db::Connection& con, Messenger& messenger);

    // The selected class, or nullopt for the root or no selection.
    std::optional<qint64> selectedId() const;
    // The selected class and every class below it, depth first, each node before its children; empty
    // for the root or no selection.
    QList<qint64> selectedIdsWithDescendants() const;
    // What the class actions need to know of the selection.
    ClassTreeService::Selection selection() const;
    // The class reference text "ID)name" of the selected class; empty for the root or no selection.
    QString selectedReference() const;

Q_SIGNALS:
    // `ids` is the chosen class with its descendants, empty when the root was chosen.
    void classChosen(const QList<qint64>& ids);
    void reloadRequested();

private:
    void addChildren(QTreeWidgetItem* parent, const ClassTreeService::Node& node);
    static void collect(const QTreeWidgetItem* item, QList<qint64>& out);

    ClassTreeService::Tree m_tree;
    QAction* m_refresh;
};

} // namespace qv

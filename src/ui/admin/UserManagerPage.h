#pragma once

// TfrmUserManager: "操作员权限管理".

#include "services/admin/OperatorStore.h"
#include "ui/shell/ModulePage.h"

class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class Messenger;

// The operator list with the rights tree of the current operator. The rules (who may change whom, the
// rights a non-admin may store) are the OperatorStore's; this page shows them.
class UserManagerPage : public ModulePage
{
    Q_OBJECT

public:
    UserManagerPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QString moduleMenuName() const override { return QStringLiteral("mmOperMan"); }

    QTableWidget* grid() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }
    QToolButton* button(const QString& name) const;
    QString currentCode() const;
    // Tree item of a catalogue entry, or null.
    QTreeWidgetItem* itemFor(int mainKey) const;

    // The operator dialog; tests replace it.
    void setDialogRunner(std::function<void(bool isNew, const QString& code)> runner)
    {
        m_runDialog = std::move(runner);
    }

public Q_SLOTS:
    void refresh();
    void loadRights();
    void addOperator();
    void editOperator();
    void deleteOperator();
    void saveRights();
    void selectAll();
    void clearAll();

private:
    void setAll(bool checked);
    QToolButton* addButton(const QString& name, const QString& caption);

    Messenger& m_messenger;
    QTableWidget* m_grid;
    QTreeWidget* m_tree;
    QWidget* m_toolBar;
    QList<OperatorInfo> m_rows;
    std::function<void(bool, const QString&)> m_runDialog;
};

} // namespace qv

#pragma once

#include <QDialog>

class QPushButton;

namespace qv {

class ClassTreeView;
class Messenger;
class Session;

// The class dialog "选择": maintains one class tree (add beside, add below, rename, delete) and picks one
// class for a record, an import or a report filter. The choice is the class reference text "ID)name",
// empty when the dialog was closed without one.
class ClassDialog : public QDialog
{
    Q_OBJECT

public:
    ClassDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Loads the tree of `classTable` ("ZlSpClass", "ZlCustomClass", "ZlEmployeeClass", any case) and
    // shows the dialog modally; returns GetClass().
    QString ShowMe(const QString& classTable);
    // Loads the tree without showing the dialog (for callers and tests that show it themselves).
    void load(const QString& classTable);
    QString GetClass() const { return m_chosenClass; }
    ClassTreeView* tree() const { return m_tree; }

public Q_SLOTS:
    void chooseClicked();   // btnYes "选择分类"
    void addBesideClicked(); // btnRootAdd "新增同级分类"
    void addBelowClicked();  // btnSubAdd "新增下级分类"
    void renameClicked();    // BitBtn1 "修改当前分类"
    void deleteClicked();    // btnNo "删除当前分类"

private:
    Session& m_session;
    Messenger& m_messenger;
    QString m_classTable;
    QString m_chosenClass;
    ClassTreeView* m_tree = nullptr;
};

} // namespace qv

#pragma once

#include "data/Connection.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace qv {

// The three class trees (products, partners, employees): their statements and the rules that decide,
// from the selected node, what an action does or which message refuses it. Forms ask the user for names
// and show the messages; this class never talks to the user.
class ClassTreeService
{
public:
    enum class Tree { Product, Partner, Employee };

    struct Node
    {
        qint64 id = 0; // 0 for the root "所有类别", which is no row
        QString name;
        QList<std::shared_ptr<Node>> children;
    };

    // What is selected in a tree: nothing, the root, or a class with its parent (0 when it is top level).
    struct Selection
    {
        bool any = false;
        bool root = false;
        QString text; // the node's caption
        qint64 id = 0;
        qint64 parentId = 0;
    };

    // Where a new class goes, or the message that refuses it.
    struct Decision
    {
        std::optional<qint64> parentId;
        QString refusal;
    };

    static QString classTable(Tree t);
    static QString baseTable(Tree t);
    static std::optional<Tree> treeOfClassTable(const QString& table);
    static inline const QString kRootName = QStringLiteral("所有类别");

    static Decision sameLevelParent(const Selection& s);
    static Decision childParent(const Selection& s);
    static QString renameRefusal(const Selection& s); // empty when renaming may go on
    static QString deleteRefusal(const Selection& s); // empty when deleting may go on

    explicit ClassTreeService(db::Connection& con) : m_con(con) {}

    qint64 addClass(Tree t, qint64 parentId, const QString& name); // returns the new id
    // Returns false when nothing had to change (blank or unchanged name).
    bool renameClass(Tree t, qint64 id, const QString& oldName, const QString& newName);
    // Refuses (qv::Error kind Invalid) a class with subclasses or with base data that uses it.
    void deleteClass(Tree t, qint64 id);
    QList<qint64> descendantsAndSelf(Tree t, qint64 id);

    // Rows ordered by ID, built into a tree under the root. A row whose parent has not been placed
    // before it stops the build with an error; `partial` then holds the nodes placed so far.
    std::shared_ptr<Node> loadTree(Tree t);
    struct Row
    {
        qint64 id;
        qint64 parentId;
        QString name;
    };
    static std::shared_ptr<Node> buildTree(const QList<Row>& rows, std::shared_ptr<Node>* partial = nullptr);

private:
    db::Connection& m_con;
};

} // namespace qv

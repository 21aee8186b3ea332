#pragma once

#include "data/Connection.h"
#include "data/Transaction.h"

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
        qint64 parentId = 0; // as stored
        // Its stored parent is missing or leads round in a circle: shown under the root.
        bool misplaced = false;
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
    static inline const QString kParentMissing = QStringLiteral("上级分类不存在，请刷新分类后重新选择。");
    static inline const QString kParentLoop = QStringLiteral("不能把分类移到它自己或它的下级分类下面。");

    static Decision sameLevelParent(const Selection& s);
    static Decision childParent(const Selection& s);
    static QString renameRefusal(const Selection& s); // empty when renaming may go on
    static QString deleteRefusal(const Selection& s); // empty when deleting may go on

    explicit ClassTreeService(db::Connection& con) : m_con(con) {}

    // Both refuse (qv::Error kind Invalid, kParentMissing) a parent other than 0 that is no stored class.
    qint64 addClass(Tree t, qint64 parentId, const QString& name); // returns the new id
    // Puts a class under another parent (0: top level); also refuses the class itself or one below it
    // (kParentLoop). Used to put back a class whose parent was lost.
    void moveClass(Tree t, qint64 id, qint64 newParentId);
    // True when `id` is a stored class of the tree.
    static bool classExists(db::Transaction& tra, Tree t, qint64 id);
    bool classExists(Tree t, qint64 id);
    // Returns false when nothing had to change (blank or unchanged name).
    bool renameClass(Tree t, qint64 id, const QString& oldName, const QString& newName);
    // Refuses (qv::Error kind Invalid) a class with subclasses or with base data that uses it.
    void deleteClass(Tree t, qint64 id);
    QList<qint64> descendantsAndSelf(Tree t, qint64 id);
    // "7)默认类别" (id, ")" and name) when the tree holds exactly one class, as a new account set does;
    // empty otherwise. New records start in it.
    QString soleClassReference(Tree t);

    // Rows ordered by ID, built into a tree under the root. A row whose stored parent is missing, or
    // whose parents lead round in a circle, does not hide anything: it is placed under the root with its
    // own children below it and marked `misplaced`, and `problem` (when given) receives one message that
    // names every such row. Empty `problem`: the tree is sound.
    std::shared_ptr<Node> loadTree(Tree t, QString* problem = nullptr);
    struct Row
    {
        qint64 id;
        qint64 parentId;
        QString name;
    };
    static std::shared_ptr<Node> buildTree(const QList<Row>& rows, QString* problem = nullptr);

private:
    db::Connection& m_con;
};

} // namespace qv

/*
 * Qt Test suite that drives ClassDialog, a tree-based class picker, against a session database.
 * Before each test, init() empties the product and product-class tables and rebuilds a fixed
 * four-class product tree, keeping the generated IDs in m_ids. A scripted messenger stands in for
 * message boxes: tests queue text inputs and yes/no answers that the dialog consumes, and every
 * message shown is recorded for assertions. Each test opens the dialog, selects a node by its
 * text, and clicks a button found by object name. It then compares the recorded messages, the
 * stored rows read back through stored(), and the tree's node count.
 */
#include "ModalDriver.h"
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "services/basedata/ClassTreeService.h"
#include "services/session/Session.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/basedata/ClassDialog.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <memory>

using qvtest::saveShot;

// Lets std::optional<QString> travel through QTest::addColumn and QFETCH; an empty optional stands
// for a cancelled input box in the data tables below.
Q_DECLARE_METATYPE(std::optional<QString>)

using qv::ClassTreeService;
using qv::ClassDialog;
using Tree = qv::ClassTreeService::Tree;

// m_session, m_messenger and openSession() are used here without being declared, so they come from
// the privately inherited SessionFixture.
class TstClassSelect : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    // The classes of every test: 饮料 (top) > 果汁 > 橙汁, and 文具 (top).
    QHash<QString, qint64> m_ids;

    std::unique_ptr<ClassDialog> openDialog()
    {
        // Each call builds a fresh dialog, so no selection or tree state carries over between
        // tests within one function.
        auto dialog = std::make_unique<ClassDialog>(*m_session, m_messenger);
        dialog->load(QStringLiteral("ZlSpClass"));
        dialog->show();
        // Lets pending show and layout events run so item rectangles, visibility and the initial
        // current item are real before the test inspects them.
        QCoreApplication::processEvents();
        return dialog;
    }

    // Selects the node of that text; "" selects nothing, "所有类别" the root.
    static void select(ClassDialog& dialog, const QString& text)
    {
        qv::ClassTreeView* tree = dialog.tree();
        // An empty text gives the "nothing selected" rows of the data tables, distinct from
        // selecting the root.
        if (text.isEmpty()) {
            tree->setCurrentItem(nullptr);
            return;
        }
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // Requires exactly one match, so node names must be unique across the whole tree. A failed
        // check here only returns from this helper, but QTest still marks the test as failed.
        QCOMPARE(items.size(), 1);
        tree->setCurrentItem(items.first());
    }

    static QPushButton* button(ClassDialog& dialog, const char* name)
    {
        // Buttons are found by object name, so these tests pin the names btnYes, btnRootAdd,
        // btnSubAdd, BitBtn1 and btnNo.
        auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        Q_ASSERT(b);
        return b;
    }

    // Stored classes as "name<parent name>" (parent "" at the top level), ordered by ID.
    QStringList stored()
    {
        // Two passes are needed because a parent's name is only known once every row is read. A
        // parent ID with no row, such as 0 for top-level classes or a missing parent, yields an
        // empty name. If IDs follow insertion order, the initial tree reads "饮料<>", "果汁<饮料>",
        // "橙汁<果汁>", "文具<>".
        QHash<qint64, QString> names;
        QList<std::pair<qint64, qint64>> order;
        for (const auto& r :
             con().query(QStringLiteral("SELECT ID, PARENTID, CLASSNAME FROM ZLSPCLASS ORDER BY ID"))) {
            names.insert(r.integer("ID"), r.text("CLASSNAME"));
            order.append({r.integer("ID"), r.integer("PARENTID")});
        }
        QStringList out;
        for (const auto& [id, parent] : order)
            out << QStringLiteral("%1<%2>").arg(names.value(id), names.value(parent));
        return out;
    }

    int nodeCount(ClassDialog& dialog)
    {
        int n = 0;
        // The iterator walks every item depth-first, collapsed or not, including the root, so the
        // initial tree counts 1 + 4 = 5.
        for (QTreeWidgetItemIterator it(dialog.tree()); *it; ++it)
            ++n;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the application alive when a dialog, the only window, is hidden by accept or
        // reject while later tests still need to run.
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
    }

    void init()
    {
        // Product rows refer to classes through CLASSID, as remove() shows. They are cleared first
        // so that a product row inserted by one test never blocks a deletion in a later one.
        con().exec(QStringLiteral("DELETE FROM ZLSPINFO"));
        con().exec(QStringLiteral("DELETE FROM ZLSPCLASS"));
        ClassTreeService classes(con());
        m_ids.clear();
        // Parent 0 means top level, which matches what stored() prints as "" and the PARENTID 0
        // checked in addNameWithQuote.
        m_ids.insert(QStringLiteral("饮料"), classes.addClass(Tree::Product, 0, QStringLiteral("饮料")));
        m_ids.insert(QStringLiteral("果汁"),
                     classes.addClass(Tree::Product, m_ids.value("饮料"), QStringLiteral("果汁")));
        m_ids.insert(QStringLiteral("橙汁"),
                     classes.addClass(Tree::Product, m_ids.value("果汁"), QStringLiteral("橙汁")));
        m_ids.insert(QStringLiteral("文具"), classes.addClass(Tree::Product, 0, QStringLiteral("文具")));
        // Clears recorded messages and queued replies, so each test's counts of shown messages
        // start from zero.
        qvtest::resetMessenger(m_messenger);
    }

    void looks()
    {
        auto dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("选择"));
        const QList<std::pair<const char*, QString>> captions = {{"btnYes", "选择分类"},
                                                                 {"btnRootAdd", "新增同级分类"},
                                                                 {"btnSubAdd", "新增下级分类"},
                                                                 {"BitBtn1", "修改当前分类"},
                                                                 {"btnNo", "删除当前分类"}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(button(*dialog, name)->text(), caption);
        qv::ClassTreeView* tree = dialog->tree();
        QCOMPARE(tree->objectName(), QStringLiteral("TreeView1"));
        QCOMPARE(dialog->findChild<qv::ClassTreeView*>(QStringLiteral("TreeView1")), tree);
        // The root "所有类别" plus the four classes from init(); the root is also the current item
        // right after opening.
        QCOMPARE(nodeCount(*dialog), 5);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("所有类别"));
        QVERIFY(tree->editTriggers() == QAbstractItemView::NoEditTriggers);
        QCOMPARE(tree->visualItemRect(tree->topLevelItem(0)).height(), 22);
        // Selected text is red in both active and inactive states. The inactive highlight matches
        // the active one, so the selection looks the same when the tree loses focus.
        QCOMPARE(tree->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::red));
        QCOMPARE(tree->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::red));
        QCOMPARE(tree->palette().color(QPalette::Inactive, QPalette::Highlight),
                 tree->palette().color(QPalette::Active, QPalette::Highlight));
        select(*dialog, QStringLiteral("果汁"));
        saveShot(dialog.get(), QStringLiteral("classselect"));
    }

    void emptyTableShowsOnlyTheRoot()
    {
        // Removes even the classes init() just added, leaving only the root, which is current on
        // open, so the choose button meets the root refusal.
        con().exec(QStringLiteral("DELETE FROM ZLSPCLASS"));
        auto dialog = openDialog();
        QCOMPARE(nodeCount(*dialog), 1);
        button(*dialog, "btnYes")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("最顶级类别为系统默认，不能选择：请选择它下面的一个类别，或点“新增下级分类”先添加一个。"));
        // A refusal leaves the dialog open for another choice.
        QVERIFY(dialog->isVisible());
    }

    void chooseRefused_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QString()
                                 << QStringLiteral("还没有选中类别，请点击列表中选中一个类别再点此按钮。");
        QTest::newRow("root") << QStringLiteral("所有类别")
                              << QStringLiteral("最顶级类别为系统默认，不能选择：请选择它下面的一个类别，或点“新增下级分类”先添加一个。");
    }
    void chooseRefused()
    {
        QFETCH(QString, selected);
        QFETCH(QString, message);
        auto dialog = openDialog();
        select(*dialog, selected);
        button(*dialog, "btnYes")->click();
        // Exactly one information box titled "友情提示" appears, and GetClass stays empty because
        // nothing was accepted.
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("友情提示"));
        QCOMPARE(m_messenger.last(), message);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->GetClass().isEmpty());
    }

    void choose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("enter in the tree") << QStringLiteral("enter");
        QTest::newRow("double click") << QStringLiteral("double");
    }
    void choose()
    {
        QFETCH(QString, how);
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("果汁"));
        qv::ClassTreeView* tree = dialog->tree();
        if (how == QLatin1String("button")) {
            button(*dialog, "btnYes")->click();
        } else if (how == QLatin1String("enter")) {
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Return);
        } else {
            const QRect r = tree->visualItemRect(tree->currentItem());
            // A press and release come before the double click so the view sees a full click
            // sequence, as a real mouse would send.
            QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        }
        // The choice is returned as "<id>)<name>"; if 果汁 were stored with ID 2 this would be
        // "2)果汁". Every route must also accept the dialog and show no message.
        QCOMPARE(dialog->GetClass(), QStringLiteral("%1)果汁").arg(m_ids.value("果汁")));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void showMeReturnsTheChoice()
    {
        ClassDialog dialog(*m_session, m_messenger);
        // The driver's callback acts on the dialog while ShowMe blocks; acted() and timedOut()
        // confirm the callback ran and the run did not end by timeout.
        qvtest::ModalDriver driver([](QDialog* d) {
            auto* self = static_cast<ClassDialog*>(d);
            const auto items =
                self->tree()->findItems(QStringLiteral("文具"), Qt::MatchExactly | Qt::MatchRecursive);
            // With no match nothing is selected and the click is refused, so the failure surfaces
            // in the QCOMPARE on ShowMe's result rather than inside the lambda.
            if (!items.isEmpty())
                self->tree()->setCurrentItem(items.first());
            d->findChild<QPushButton*>(QStringLiteral("btnYes"))->click();
        });
        QCOMPARE(dialog.ShowMe(QStringLiteral("zlspclass")),
                 QStringLiteral("%1)文具").arg(m_ids.value("文具")));
        QVERIFY(driver.acted());
        QVERIFY(!driver.timedOut());

        // Closed without a choice: empty.
        ClassDialog again(*m_session, m_messenger);
        qvtest::ModalDriver closer([](QDialog* d) { d->reject(); });
        // Rejecting the modal dialog makes ShowMe return an empty string.
        QCOMPARE(again.ShowMe(QStringLiteral("ZlSpClass")), QString());
        QVERIFY(closer.acted());
    }

    void add_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("refusal"); // empty: the class is added
        QTest::addColumn<QString>("parent");  // name of the new class's parent, "" for the top level
        // The two add buttons refuse an empty selection with different texts. Adding beside the
        // root is refused, while adding below it creates a top-level class. A sibling of 橙汁 gets
        // 果汁 as its parent.
        QTest::newRow("beside, nothing")
            << "btnRootAdd" << QString() << "请选中一个类别再执行操作。" << QString();
        QTest::newRow("beside, root") << "btnRootAdd"
                                      << "所有类别"
                                      << "当前选中的是根类别。。。请新增该类别的下级分类" << QString();
        QTest::newRow("beside a top class") << "btnRootAdd"
                                            << "饮料" << QString() << QString();
        QTest::newRow("beside a child") << "btnRootAdd"
                                        << "橙汁" << QString() << "果汁";
        QTest::newRow("below, nothing")
            << "btnSubAdd" << QString() << "请选中一个分类再执行操作。" << QString();
        QTest::newRow("below the root") << "btnSubAdd"
                                        << "所有类别" << QString() << QString();
        QTest::newRow("below a class") << "btnSubAdd"
                                       << "果汁" << QString() << "果汁";
    }
    void add()
    {
        QFETCH(QString, button);
        QFETCH(QString, selected);
        QFETCH(QString, refusal);
        QFETCH(QString, parent);
        auto dialog = openDialog();
        select(*dialog, selected);
        const QStringList before = stored();
        // Queued before the click; in refusal rows the input is never consumed, and the next
        // init() discards it.
        m_messenger.inputs.enqueue(QStringLiteral("新类"));
        // this-> is needed because the fetched QString named button hides the member function of
        // the same name.
        this->button(*dialog, button.toLatin1().constData())->click();
        if (!refusal.isEmpty()) {
            QCOMPARE(m_messenger.shown.size(), 1);
            QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
            QCOMPARE(m_messenger.last(), refusal);
            QCOMPARE(stored(), before);
            return;
        }
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.shown.first().kind, QStringLiteral("input"));
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("增加分类"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("请输入该分类下的不同名称分类："));
        // The new class has the highest ID, so stored() lists it last, after every earlier row
        // unchanged.
        QCOMPARE(stored(), before + QStringList{QStringLiteral("新类<%1>").arg(parent)});
        // The tree was loaded again and shows the new class.
        QCOMPARE(nodeCount(*dialog), 6);
        QCOMPARE(
            dialog->tree()->findItems(QStringLiteral("新类"), Qt::MatchExactly | Qt::MatchRecursive).size(),
            1);
    }

    void addNameWithQuote()
    {
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("所有类别"));
        const QString name = QStringLiteral("O'Brien's 饮品");
        m_messenger.inputs.enqueue(name);
        button(*dialog, "btnSubAdd")->click();
        // The lookup binds the name as a parameter, so the apostrophes test only the dialog's
        // insert, which must store the name unchanged with parent 0.
        const auto row =
            con().queryOne(QStringLiteral("SELECT PARENTID FROM ZLSPCLASS WHERE CLASSNAME=?"), {name});
        QVERIFY(row.has_value());
        QCOMPARE(row->integer("PARENTID"), qint64(0));
        QCOMPARE(dialog->tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    }

    void addBlankOrCancelledDoesNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("   "));
        QTest::newRow("cancelled") << std::optional<QString>();
    }
    void addBlankOrCancelledDoesNothing()
    {
        QFETCH(std::optional<QString>, answer);
        auto dialog = openDialog();
        select(*dialog, QStringLiteral("饮料"));
        const QStringList before = stored();
        m_messenger.inputs.enqueue(answer);
        button(*dialog, "btnSubAdd")->click();
        QCOMPARE(stored(), before);
        // A blank answer is treated like a cancel: no row is added and no further message follows
        // the input box.
        QCOMPARE(m_messenger.shown.size(), 1); // only the input box
    }

    void rename_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("message");  // last message shown; "" when only the input box showed
        QTest::addColumn<QString>("expected"); // the class's stored name afterwards ("" when no class)
        QTest::newRow("nothing") << QString() << std::optional<QString>() << "请选择一个要修改的分类"
                                 << QString();
        QTest::newRow("root") << "所有类别" << std::optional<QString>() << "顶级分类，不能再修改。。。"
                              << QString();
        // The trimmed answer equals the current name, so nothing is shown after the input box and
        // the stored name is unchanged.
        QTest::newRow("same name with spaces")
            << "果汁" << std::optional<QString>(QStringLiteral("  果汁 ")) << QString() << "果汁";
        QTest::newRow("blank") << "果汁" << std::optional<QString>(QStringLiteral(" ")) << QString()
                               << "果汁";
        QTest::newRow("cancelled") << "果汁" << std::optional<QString>() << QString() << "果汁";
        QTest::newRow("new name") << "果汁" << std::optional<QString>(QStringLiteral("鲜榨果汁"))
                                  << "修改成功"
                                  << "鲜榨果汁";
        QTest::newRow("quote") << "果汁" << std::optional<QString>(QStringLiteral("Joe's")) << "修改成功"
                               << "Joe's";
    }
    void rename()
    {
        QFETCH(QString, selected);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        auto dialog = openDialog();
        select(*dialog, selected);
        m_messenger.inputs.enqueue(answer);
        button(*dialog, "BitBtn1")->click();
        // An empty expected name marks the refusal rows, where only a single information box
        // appears and no input box is shown.
        if (expected.isEmpty()) {
            QCOMPARE(m_messenger.shown.size(), 1);
            QCOMPARE(m_messenger.last(), message);
            QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
            return;
        }
        QCOMPARE(m_messenger.shown.first().kind, QStringLiteral("input"));
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("分类修改"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("请输入新的分类名称："));
        if (message.isEmpty())
            QCOMPARE(m_messenger.shown.size(), 1);
        else
            QCOMPARE(m_messenger.last(), message);
        // Only 果汁 is ever renamed, so its row is read back by ID whatever the answer was.
        const auto row = con().queryOne(QStringLiteral("SELECT CLASSNAME FROM ZLSPCLASS WHERE ID=?"),
                                        {m_ids.value(QStringLiteral("果汁"))});
        QVERIFY(row.has_value());
        QCOMPARE(row->text("CLASSNAME"), expected);
        QCOMPARE(dialog->tree()->findItems(expected, Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("used");       // a product uses the class
        QTest::addColumn<QString>("message"); // "" when the class is deleted silently
        QTest::addColumn<bool>("deleted");
        // The "answer no" row expects the confirmation question itself as the last message,
        // because declining shows nothing more.
        QTest::newRow("answer no") << "文具" << false << false << "是否删除当前选中的类别？" << false;
        QTest::newRow("nothing") << QString() << true << false << "请选中一个待删除的分类。" << false;
        QTest::newRow("root") << "所有类别" << true << false << "根类别不能再删除。" << false;
        QTest::newRow("has a child, no data")
            << "果汁" << true << false << "删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"
            << false;
        QTest::newRow("has data") << "文具" << true << true << "该分类下已有基础资料不能删除。" << false;
        QTest::newRow("free") << "橙汁" << true << false << QString() << true;
    }
    void remove()
    {
        QFETCH(QString, selected);
        QFETCH(bool, confirm);
        QFETCH(bool, used);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        // Attaches a product to the selected class, which makes deleting it refuse with the "has
        // data" message.
        if (used)
            con().exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID) VALUES (?, ?, ?)"),
                       {QStringLiteral("S0001"), QStringLiteral("铅笔"), m_ids.value(selected)});
        auto dialog = openDialog();
        select(*dialog, selected);
        const QStringList before = stored();
        m_messenger.answers.enqueue(confirm);
        button(*dialog, "btnNo")->click();
        // The confirmation question comes first in every row, even for an empty selection or the
        // root, so every refusal is checked only after it.
        QCOMPARE(m_messenger.shown.first().kind, QStringLiteral("question"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("是否删除当前选中的类别？"));
        if (message.isEmpty())
            QCOMPARE(m_messenger.shown.size(), 1);
        else
            QCOMPARE(m_messenger.last(), message);
        if (!deleted) {
            QCOMPARE(stored(), before);
            return;
        }
        QStringList expected = before;
        // Only the "free" row deletes anything: 橙汁, whose parent is 果汁, drops out of stored() and
        // the tree goes from 5 nodes to 4.
        expected.removeAll(QStringLiteral("%1<果汁>").arg(selected));
        QCOMPARE(stored(), expected);
        QCOMPARE(nodeCount(*dialog), 4);
        QVERIFY(dialog->tree()->findItems(selected, Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    }

    // A class whose parent is gone hides nothing: the other classes keep their places, the lost one sits
    // under the root, the error is shown once, and the lost class can be deleted from there.
    void lostParentKeepsTheTreeAndCanBeDeleted()
    {
        // Inserts a class whose parent ID has no row; the ID comes from the table itself.
        con().exec(QStringLiteral("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (?, ?)"),
                   {qint64(9999), QStringLiteral("孤儿")});
        auto dialog = openDialog();
        // Five nodes from init() plus the orphan, which is placed directly under the root while 橙汁
        // stays under 果汁.
        QCOMPARE(nodeCount(*dialog), 6);
        const QStringList errors = m_messenger.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // QVERIFY2 prints the actual error text if the expected part is missing.
        QVERIFY2(errors.first().contains(QStringLiteral("上级类别 9999 不存在")), qPrintable(errors.first()));
        const auto lost =
            dialog->tree()->findItems(QStringLiteral("孤儿"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first()->parent(), dialog->tree()->topLevelItem(0));
        QCOMPARE(dialog->tree()
                     ->findItems(QStringLiteral("橙汁"), Qt::MatchExactly | Qt::MatchRecursive)
                     .first()
                     ->parent()
                     ->text(0),
                 QStringLiteral("果汁"));
        select(*dialog, QStringLiteral("孤儿"));
        // Clears the load-time error so the count below covers only the delete.
        m_messenger.clear();
        m_messenger.answers.enqueue(true);
        button(*dialog, "btnNo")->click();
        QCOMPARE(m_messenger.texts(QStringLiteral("error")).size(), 0);
        // Five stored classes minus the orphan leave 4 rows, and the tree drops from 6 nodes to 5.
        QCOMPARE(stored().size(), 4);
        QCOMPARE(nodeCount(*dialog), 5);
    }

    void deleteDoesNothingForAnotherTable()
    {
        // ZLTYPE is not a class table, and init() does not clear it, hence the cleanup at the end.
        con().exec("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?)", {QStringLiteral("湖蓝色"), 1});
        // Every row of the class tables and of the table named, as "table:id/parent/name".
        auto rows = [&] {
            QStringList out;
            for (const char* table : {"ZLSPCLASS", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"})
                for (const auto& r :
                     con().query(QStringLiteral("SELECT ID || '/' || COALESCE(PARENTID, '') || '/' || "
                                                "CLASSNAME AS R FROM %1 ORDER BY ID")
                                     .arg(QLatin1String(table))))
                    out << QString::fromLatin1(table) + ':' + r.text("R");
            for (const auto& r : con().query("SELECT ID || '/' || TYPENAME AS R FROM ZLTYPE ORDER BY ID"))
                out << "ZLTYPE:" + r.text("R");
            return out;
        };
        const QStringList before = rows();
        QVERIFY(before.size() >= 2);
        ClassDialog dialog(*m_session, m_messenger);
        dialog.load(QStringLiteral("ZLTYPE"));
        m_messenger.clear();
        m_messenger.answers.enqueue(true);
        // For a table that is not a class table, delete shows nothing, not even the confirmation
        // question, and no row in the three class tables or ZLTYPE changes.
        button(dialog, "btnNo")->click();
        QVERIFY(m_messenger.shown.isEmpty());
        QCOMPARE(rows(), before);
        // Only the root is shown when the dialog is loaded with ZLTYPE.
        QCOMPARE(nodeCount(dialog), 1);
        con().exec("DELETE FROM ZLTYPE");
    }

    void partnerTree()
    {
        // init() resets only the product tables, so the partner tables are emptied here before one
        // top-level partner class is added.
        con().exec(QStringLiteral("DELETE FROM ZLCUSTOM"));
        con().exec(QStringLiteral("DELETE FROM ZLCUSTOMCLASS"));
        const qint64 id = ClassTreeService(con()).addClass(Tree::Partner, 0, QStringLiteral("批发客户"));
        ClassDialog dialog(*m_session, m_messenger);
        dialog.load(QStringLiteral("ZlCustomClass"));
        dialog.show();
        // Loading "ZlCustomClass" selects the partner tree, whatever the capitalisation of the
        // table name.
        QCOMPARE(dialog.tree()->tree(), Tree::Partner);
        QCOMPARE(nodeCount(dialog), 2);
        select(dialog, QStringLiteral("批发客户"));
        m_messenger.inputs.enqueue(QStringLiteral("零售客户"));
        button(dialog, "btnRootAdd")->click();
        // QVERIFY checks that the optional row exists: adding beside a top-level class puts the
        // new class at PARENTID 0.
        QVERIFY(
            con().queryOne(QStringLiteral("SELECT ID FROM ZLCUSTOMCLASS WHERE CLASSNAME=? AND PARENTID=0"),
                           {QStringLiteral("零售客户")}));
        QCOMPARE(nodeCount(dialog), 3);
        // The class is selected again because adding reloaded the tree.
        select(dialog, QStringLiteral("批发客户"));
        button(dialog, "btnYes")->click();
        QCOMPARE(dialog.GetClass(), QStringLiteral("%1)批发客户").arg(id));
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in declaration order. The moc
// include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstClassSelect)
#include "tst_classdialog.moc"

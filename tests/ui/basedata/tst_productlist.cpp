/*
 * Drives the product list page and the product dialog through their real widgets against a test
 * database, with the class chooser, the lookup lists and the import replaced by scripted answers.
 * Before each slot, init() empties the product, class, bill and stock tables, rebuilds a four-node
 * class tree and resets the session settings and the scripted messenger, so no slot depends on
 * another. A test seeds rows with addProduct or raw SQL, opens a page or a TestDialog, clicks
 * buttons or triggers menu entries, and then compares three things: the messages the messenger
 * recorded, what stored() reads back from ZLSPINFO, and the codes shownCodes() reads from the grid
 * model. Modal dialogs are caught by ModalDriver. Question and input boxes take their answers from
 * queues that must be filled before the click that raises them.
 */
#include "ModalDriver.h"

#include <QTableWidget>
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "services/basedata/ClassTreeService.h"
#include "services/basedata/ProductStore.h"
#include "services/session/CodeService.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "services/basedata/LookupStore.h"
#include "ui/basedata/ProductDialog.h"
#include "ui/basedata/ProductListPage.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using qvtest::saveShot;

// Registers std::optional<QString> so QTest data columns can hold it; an empty optional stands for
// an input box that was cancelled rather than answered.
Q_DECLARE_METATYPE(std::optional<QString>)

using qv::ProductDialog;
using qv::ProductListPage;

namespace {

// The product list with the class dialog and the import replaced by scripted answers.
class TestList : public ProductListPage
{
public:
    using ProductListPage::ProductListPage;
    // The text pickClass hands back, in the "<id>)name" form the tests build; left empty, it acts
    // as a class dialog closed without a choice.
    QString classAnswer;
    // Counts every call to pickClass, so a test can prove the class dialog was never opened, as
    // batchOnEmptyList does.
    int classAsked = 0;
    // Counts calls to openImport; layoutAndMenus uses it to tell the import ran before checking
    // that the list reloaded.
    int imports = 0;

protected:
    // The bool argument is ignored; each call is counted and answered with classAnswer, whatever
    // mode the page asks for.
    QString pickClass(bool) override
    {
        ++classAsked;
        return classAnswer;
    }
    // Only counts. No import window opens, so the refresh that follows the import can be observed
    // on the spot.
    void openImport() override { ++imports; }
};

// The product dialog with the class dialog and the lookup lists replaced.
class TestDialog : public ProductDialog
{
public:
    using ProductDialog::ProductDialog;
    // Returned by the dialog's class picker; validation sets it but only clicks btnCls when a row
    // wants a class.
    QString classAnswer;
    // One shared answer for every lookup kind; an empty string acts as a lookup closed without a
    // choice, which leaves the typed text in place.
    QString lookupAnswer;
    // Collects each requested kind in call order, including calls answered with an empty string,
    // so the order of button clicks can be checked.
    QList<int> lookupKinds;

protected:
    QString pickClass() override { return classAnswer; }
    // Records the kind before answering, so a lookup whose answer is discarded still shows up in
    // lookupKinds.
    QString pickLookup(int kind) override
    {
        lookupKinds << kind;
        return lookupAnswer;
    }
};

} // namespace

// The private fixture base supplies con(), m_session, m_messenger, m_home, openSession and actAs,
// which every slot below relies on.
class TstProductList : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    // Class ids are reassigned in every init() because the class table is emptied and refilled;
    // never cache them across slots.
    qint64 m_food = 0;  // 食品
    qint64 m_drink = 0; // 食品 > 饮料
    qint64 m_juice = 0; // 食品 > 饮料 > 果汁
    qint64 m_tools = 0; // 工具

    // Inserts through ProductStore as admin instead of raw SQL, so a seeded row carries whatever
    // the store fills in on add; inUse=false seeds a stopped product for the state filter and
    // colour checks.
    void addProduct(const QString& code, const QString& name, qint64 classId, const QString& model = {},
                    bool inUse = true)
    {
        qv::Product p;
        p.code = code;
        p.name = name;
        p.classId = classId;
        p.model = model;
        p.inUse = inUse;
        qv::ProductStore(con()).add(p, QStringLiteral("admin"), {});
    }

    // Shows the page and pumps the event loop once before returning, so the first data load and
    // layout have happened by the time a test reads the grid.
    std::unique_ptr<TestList> openList()
    {
        auto list = std::make_unique<TestList>(*m_session, m_messenger);
        list->resize(1200, 560);
        list->show();
        QCoreApplication::processEvents();
        return list;
    }

    // Returns null for an unknown name instead of aborting, unlike child(); callers either click
    // it straight away or guard it.
    static QToolButton* tool(QWidget* form, const char* name)
    {
        return form->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // Same as tool() but for menu actions; layoutAndMenus wraps it in QVERIFY2 so a missing entry
    // fails with its name instead of a null dereference.
    static QAction* entry(QWidget* form, const char* name)
    {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Aborts the whole run via qFatal on a missing widget name, so a renamed object name gives a
    // clear message instead of a crash on a null pointer.
    template <typename T> static T* child(QWidget* form, const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    // Reads the codes straight from the grid model's rows, in display order, and trims them so
    // padding never affects a comparison.
    static QStringList shownCodes(const ProductListPage& list)
    {
        QStringList codes;
        for (const auto& r : list.grid()->model()->rows())
            codes << r.text(QStringLiteral("SPCODE")).trimmed();
        return codes;
    }
    QString stored(const QString& code, const char* column)
    {
        const auto r = con().queryOne(
            QStringLiteral("SELECT %1 FROM ZLSPINFO WHERE SPCODE=?").arg(QString::fromLatin1(column)),
            {code});
        if (!r)
            return QStringLiteral("<none>");
        const auto& v = r->at(0);
        if (v.isNull())
            return QStringLiteral("<null>");
        const QString col = QString::fromLatin1(column);
        if (col == QLatin1String("SPHI") || col == QLatin1String("SPLOW") ||
            col.endsWith(QLatin1String("PRICE")))
            return r->decimal(col).format(QStringLiteral("0.00"));
        if (col == QLatin1String("SPSTATE"))
            return r->boolean(col) ? QStringLiteral("1") : QStringLiteral("0");
        return r->text(col).trimmed();
    }
    // Ordered by SPCODE as text, so S10 sorts before S2, which is why expected lists read "S1",
    // "S10", "S2".
    QStringList storedCodes()
    {
        return qvtest::storedTexts(con(), QStringLiteral("SELECT SPCODE FROM ZLSPINFO ORDER BY SPCODE"),
                                   QStringLiteral("SPCODE"));
    }
    // Flattens each recorded message to "kind:message" in the order shown, the exact format of the
    // shown columns in the data tables.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : m_messenger.shown)
            out << s.kind + QLatin1Char(':') + s.message;
        return out;
    }
    // Requires exactly one tree item with that text, anywhere in the tree; making it current is
    // what makes the page reload its rows for that class.
    void selectClass(ProductListPage& list, const QString& name)
    {
        const auto found = list.classTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        list.classTree()->setCurrentItem(found.first());
    }

private Q_SLOTS:
    // Quit-on-last-window is turned off so closing a dialog or page between slots cannot end the
    // application. The admin session and rights are loaded once here and reused by all slots.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        actAs(QStringLiteral("admin"));
        m_session->rights.load(con(), QStringLiteral("admin"));
    }

    // Bill and stock tables are cleared as well as products and classes, because remove,
    // removeTicked, renameCode and editAndRefreshStock insert lines that would otherwise block or
    // change later deletes and renames.
    void init()
    {
        for (const char* table : {"ZLSPINFO", "ZLSPCLASS", "BUSBILL_2", "DBBILL_2", "PDBILL_2", "STOCKINFO"})
            con().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        qv::ClassTreeService classes(con());
        using T = qv::ClassTreeService::Tree;
        // Builds food > drink > juice plus a separate tools branch, which gives treeFilter three
        // levels under one root and a second branch to stay out of.
        m_food = classes.addClass(T::Product, 0, QStringLiteral("食品"));
        m_drink = classes.addClass(T::Product, m_food, QStringLiteral("饮料"));
        m_juice = classes.addClass(T::Product, m_drink, QStringLiteral("果汁"));
        m_tools = classes.addClass(T::Product, 0, QStringLiteral("工具"));
        qv::Settings& s = m_session->settings();
        // Puts back every setting a slot may change: page size 50, state filter off, automatic
        // codes off, duplicate name and model checks off, and the price and count formats.
        s.iPageSize = 50;
        s.spState = 0;
        s.autoSpCode = 0;
        s.sameSpName = 0;
        s.sameSpKg = 0;
        s.priceSet = QStringLiteral("0.00");
        s.countSet = QStringLiteral("0.00");
        // Clears caption overrides so only layoutAndMenus sees its own entry. The GridDB folder
        // under the test home is removed so nothing an earlier test wrote there carries over.
        m_session->fieldCaptions().setEntries({});
        QDir(m_home->file(QStringLiteral("GridDB"))).removeRecursively();
        qvtest::resetMessenger(m_messenger);
    }

    void layoutAndMenus()
    {
        // The caption entry overrides the SPKG column, which is then expected as "型号" in both the
        // grid header and the search field list.
        m_session->fieldCaptions().setEntries(
            {{QStringLiteral("ZLSPINFO"), QStringLiteral("SPKG"), QStringLiteral("型号"), QString()}});
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        auto list = openList();
        // For the rest of the slot, any breach of the item model contract by the grid model is
        // reported as a QtTest failure.
        QAbstractItemModelTester tester(list->grid()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list->windowTitle(), QStringLiteral("商品资料管理"));
        QCOMPARE(list->moduleMenuName(), QStringLiteral("mmSpInfo"));
        QCOMPARE(list->captionTableName(), QStringLiteral("ZLSPINFO"));
        // All 17 grid columns in display order; the fifth one shows the overriding caption set
        // above instead of a default.
        const QStringList captions = {"商品编码",   "商品名称",  "品牌名称", "商品颜色", "型号",
                                      "条形码",     "计量单位",  "备注说明", "录入时间", "最后修改时间",
                                      "操作员",     "状态",      "拼音简码", "库存下限", "库存上限",
                                      "预设入库价", "预设出库价"};
        const qv::GridModel* model = list->grid()->model();
        QCOMPARE(model->columnCount(), captions.size());
        for (int c = 0; c < captions.size(); ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), captions.at(c));

        list->fieldBox()->showPopup();
        list->fieldBox()->hidePopup();
        QStringList fields, shown;
        for (const auto& f : list->searchFields()) {
            fields << f.column;
            shown << f.caption;
        }
        // Search fields are a separate list with their own order and partly different captions,
        // for example "单位" and "颜色" where the grid says "计量单位" and "商品颜色".
        QCOMPARE(fields, QStringList({"SpCode", "SpName", "SpKg", "SpDW", "SpPinPai", "SpColor", "SpSn",
                                      "SpNote", "IMCode"}));
        QCOMPARE(shown, QStringList({"商品编码", "商品名称", "型号", "单位", "品牌名称", "颜色", "条形码",
                                     "备注说明", "拼音简码"}));

        // On this page btnPrint is labelled and used as the import button; the click further down
        // checks that it leads to openImport.
        QToolButton* print = tool(list.get(), "btnPrint");
        QCOMPARE(print->text(), QStringLiteral("导入"));
        QVERIFY(print->isVisible() && print->isEnabled());
        QVERIFY(!tool(list.get(), "btnView")->isVisible());
        QVERIFY(tool(list.get(), "btnClass")->isVisible());
        QCOMPARE(child<QPushButton>(list.get(), "btnPrintBarCode")->text(), QStringLiteral("打印标签条码"));
        {
            // the label printer opens, with an empty list
            int rows = -1;
            // Runs on the modal label dialog, reads the row count of its grid and rejects it so
            // the click returns. rows stays -1 if the grid is missing, so the later compare also
            // proves the grid exists.
            qvtest::ModalDriver driver([&](QDialog* d) {
                if (auto* grid = d->findChild<QTableWidget*>(QStringLiteral("DBGridEh1")))
                    rows = grid->rowCount();
                d->reject();
            });
            child<QPushButton>(list.get(), "btnPrintBarCode")->click();
            QVERIFY(driver.acted());
            // seen() gives the object name of the dialog that was caught, which identifies which
            // dialog opened.
            QCOMPARE(driver.seen(), QStringLiteral("frmPrintBarCode"));
            QCOMPARE(rows, 0);
        }
        QCOMPARE(child<QCheckBox>(list.get(), "btnState")->text(), QStringLiteral("不显示已停用商品"));
        QCOMPARE(child<QCheckBox>(list.get(), "CheckBox1")->text(), QStringLiteral("批量选择"));
        QVERIFY(!child<QRadioButton>(list.get(), "RadioButton1")->isVisible());
        QVERIFY(!child<QRadioButton>(list.get(), "RadioButton2")->isVisible());
        // Every batch menu entry by object name and text; the loop below fails with the entry's
        // name if one is missing.
        const QList<std::pair<const char*, QString>> entries = {{"N9", "生成拼音简码"},
                                                                {"N10", "批量操作"},
                                                                {"N11", "批量停用当前表格中的商品"},
                                                                {"N15", "批量启用当前表格中的商品"},
                                                                {"N16", "批量设置当前表格的商品上限"},
                                                                {"N17", "批量设置当前表格的商品下限"},
                                                                {"N18", "批量设置当前表格的商品分类"},
                                                                {"N20", "刷新商品类别"}};
        for (const auto& [name, caption] : entries) {
            QVERIFY2(entry(list.get(), name), name);
            QCOMPARE(entry(list.get(), name)->text(), caption);
        }
        // The tree shows the classes and the list every product.
        QCOMPARE(list->classTree()->topLevelItem(0)->text(0), QStringLiteral("所有类别"));
        // The tree's first top-level item is the "all classes" root, and with it current the list
        // holds every product.
        QCOMPARE(shownCodes(*list), QStringList{QStringLiteral("S1")});

        // The import button opens the import and refreshes afterwards.
        addProduct(QStringLiteral("S2"), QStringLiteral("面包"), m_food);
        // S2 was inserted behind the page's back, so it only appears if the import click reloads
        // the list afterwards.
        print->click();
        QCOMPARE(list->imports, 1);
        QCOMPARE(shownCodes(*list), QStringList({"S1", "S2"}));
        // Writes a screenshot of the page for inspection; it is not compared against anything.
        saveShot(list.get(), QStringLiteral("productlist"));
    }

    void search_data()
    {
        // search() pads each key with two leading spaces and one trailing space, so every row also
        // checks that the key is trimmed before searching.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("codes");
        // A substring search on S1 also finds S10, while the exact row below finds only S1.
        QTest::newRow("contains") << "SpCode"
                                  << "S1" << false << QStringList({"S1", "S10"});
        QTest::newRow("exact") << "SpCode"
                               << "S1" << true << QStringList({"S1"});
        // The apostrophe in O'Neil must reach the query intact and must not make it fail, since no
        // message may be shown.
        QTest::newRow("quote") << "SpName"
                               << "O'Neil" << false << QStringList({"S10"});
        // With % and _ treated literally, "100%" matches only the name starting with 100% and
        // "A_1" matches the model A_1 but not AB1, which a wildcard _ would also match.
        QTest::newRow("percent is literal") << "SpName"
                                            << "100%" << false << QStringList({"S2"});
        QTest::newRow("underscore is literal") << "SpKg"
                                               << "A_1" << false << QStringList({"S2"});
        // The quick code column is searchable; NN is found on S1, whose name is 牛奶.
        QTest::newRow("quick code") << "IMCode"
                                    << "NN" << false << QStringList({"S1"});
        QTest::newRow("nothing") << "SpName"
                                 << "没有" << false << QStringList();
        // A key that trims to empty lifts the search and lists all three rows in code order.
        QTest::newRow("empty key shows all") << "SpName"
                                             << "" << false << QStringList({"S1", "S10", "S2"});
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QStringList, codes);
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food, QStringLiteral("AB1"));
        addProduct(QStringLiteral("S10"), QStringLiteral("O'Neil 工具"), m_tools);
        addProduct(QStringLiteral("S2"), QStringLiteral("100%果汁"), m_juice, QStringLiteral("A_1"));
        auto list = openList();
        // chooseField must accept each field name used in the data table; it returns false for an
        // unknown one.
        QVERIFY(list->chooseField(field));
        list->keyEdit()->setText(QStringLiteral("  ") + key + QStringLiteral(" "));
        list->exactBox()->setChecked(exact);
        child<QPushButton>(list.get(), "btnSearch")->click();
        QCOMPARE(shownCodes(*list), codes);
        // No search, not even one that finds nothing, may show a message box.
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void treeFilter_data()
    {
        // node is a key into the names map in treeFilter, or "root" for the top-level item.
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("codes");
        // Choosing a class lists the products of that class and of every class below it, so food
        // at the top gathers rows from three levels.
        QTest::newRow("three levels") << "food" << QStringList({"S1", "S2", "S3"});
        QTest::newRow("two levels") << "drink" << QStringList({"S2", "S3"});
        QTest::newRow("leaf") << "juice" << QStringList({"S3"});
        QTest::newRow("other branch") << "tools" << QStringList({"S4"});
        QTest::newRow("root") << "root" << QStringList({"S1", "S2", "S3", "S4"});
    }
    void treeFilter()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, codes);
        addProduct(QStringLiteral("S1"), QStringLiteral("饼干"), m_food);
        addProduct(QStringLiteral("S2"), QStringLiteral("可乐"), m_drink);
        addProduct(QStringLiteral("S3"), QStringLiteral("橙汁"), m_juice);
        addProduct(QStringLiteral("S4"), QStringLiteral("锤子"), m_tools);
        auto list = openList();
        const QMap<QString, QString> names{
            {"food", "食品"}, {"drink", "饮料"}, {"juice", "果汁"}, {"tools", "工具"}};
        selectClass(*list, QStringLiteral("饮料")); // start elsewhere so that every row changes the selection
        QCOMPARE(shownCodes(*list), QStringList({"S2", "S3"}));
        // The root is picked by position rather than by name, because its text is not a class
        // name.
        if (node == QLatin1String("root"))
            list->classTree()->setCurrentItem(list->classTree()->topLevelItem(0));
        else
            selectClass(*list, names.value(node));
        QCOMPARE(shownCodes(*list), codes);
    }

    // A new product starts in the class chosen in the tree; the root stands for no class.
    void newProductTakesTheTreesClass()
    {
        auto list = openList();
        selectClass(*list, QStringLiteral("工具"));
        // The dialog gets the list as parent, which is where prepareAddRecord reads the tree's
        // current class from.
        TestDialog dialog(*m_session, m_messenger, list.get());
        dialog.prepareAddRecord();
        // The class box holds "<id>)name"; if m_tools were 4 it would read "4)工具".
        QCOMPARE(child<QLineEdit>(&dialog, "cbbCls")->text(), QStringLiteral("%1)工具").arg(m_tools));
        list->classTree()->setCurrentItem(list->classTree()->topLevelItem(0));
        // Each prepareAddRecord reads the tree again, so after moving to the root the class box
        // becomes empty.
        dialog.prepareAddRecord();
        QCOMPARE(child<QLineEdit>(&dialog, "cbbCls")->text(), QString());
    }

    void stateFilter()
    {
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        // S2 is stored as stopped so there is one row of each state.
        addProduct(QStringLiteral("S2"), QStringLiteral("旧货"), m_food, {}, false);
        {
            auto list = openList();
            QCOMPARE(shownCodes(*list), QStringList({"S1", "S2"}));
            // Products not in use are grey, the others black.
            const qv::GridModel* model = list->grid()->model();
            // Rows are in code order, so row 1 is the stopped S2, painted grey 128,128,128; the
            // active S1 must not be grey.
            QCOMPARE(model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
            QVERIFY(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>() != QColor(128, 128, 128));
            // Ticking the box reloads the list at once and writes spState=1 both to the settings
            // file under the test home and to the live session.
            child<QCheckBox>(list.get(), "btnState")->click();
            QCOMPARE(shownCodes(*list), QStringList({"S1"}));
            QCOMPARE(qv::Settings::load(m_home->path()).spState, 1);
            QCOMPARE(m_session->settings().spState, 1);
            // A search keeps the state filter.
            QVERIFY(list->chooseField(QStringLiteral("SpName")));
            // A search that would only find the stopped S2 returns nothing, showing that the state
            // filter also applies on top of a search.
            list->SearchRecord(QStringLiteral("SpName"), QStringLiteral("旧"), false);
            QCOMPARE(shownCodes(*list), QStringList());
        }
        // The setting ticks the box when the list opens.
        auto list = openList();
        // The outer page has been destroyed; a new page reads spState from the settings when it
        // opens and starts with the box ticked.
        QVERIFY(child<QCheckBox>(list.get(), "btnState")->isChecked());
        QCOMPARE(shownCodes(*list), QStringList({"S1"}));
        child<QCheckBox>(list.get(), "btnState")->click();
        QCOMPARE(shownCodes(*list), QStringList({"S1", "S2"}));
        // Unticking writes 0 back to the file straight away.
        QCOMPARE(qv::Settings::load(m_home->path()).spState, 0);
    }

    void batchSelection()
    {
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        addProduct(QStringLiteral("S2"), QStringLiteral("面包"), m_food);
        auto list = openList();
        qv::GridModel* model = list->grid()->model();
        // The grid has no check boxes until batch mode is switched on.
        QVERIFY(!model->isCheckable());
        // Turning on batch mode makes the model checkable and shows an information box explaining
        // where the batch actions are.
        child<QCheckBox>(list.get(), "CheckBox1")->click();
        QVERIFY(model->isCheckable());
        QCOMPARE(m_messenger.last(),
                 QStringLiteral("多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除"));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QVERIFY(child<QRadioButton>(list.get(), "RadioButton1")->isVisible());
        QVERIFY(child<QRadioButton>(list.get(), "RadioButton2")->isVisible());
        // RadioButton1 ticks every row on the page and RadioButton2 unticks them all; checkedCodes
        // reports the ticked codes in row order.
        child<QRadioButton>(list.get(), "RadioButton1")->click();
        QCOMPARE(list->checkedCodes(), QStringList({"S1", "S2"}));
        child<QRadioButton>(list.get(), "RadioButton2")->click();
        QCOMPARE(list->checkedCodes(), QStringList());
        saveShot(list.get(), QStringLiteral("productlist-batch"));
        // Turning batch mode off removes the check boxes and hides the radio buttons again.
        child<QCheckBox>(list.get(), "CheckBox1")->click();
        QVERIFY(!model->isCheckable());
        QVERIFY(!child<QRadioButton>(list.get(), "RadioButton1")->isVisible());
    }

    // Three products, two per page: the page shows S1 and S2; S3 is never touched.
    void batchOperations_data()
    {
        // entryName is the menu action to trigger; batch switches on batch mode before ticking the
        // row indices in ticked.
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<QList<int>>("ticked");
        // Answers for the question boxes in the order they appear; the input column answers the
        // one input box, an empty optional meaning cancelled.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<QString>("classAnswer"); // "drink" or empty
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("values"); // S1, S2, S3 afterwards
        QTest::addColumn<QStringList>("shown");  // kind:message, in order

        // pageQ is asked before any change, also in batch mode; batchQ is asked when ticked rows
        // are changed, after pageQ and any input.
        const QString pageQ = QStringLiteral("question:") +
                              QStringLiteral("是否执行批量操作，执行后将对当前表格中的数据进行设置。");
        const QString batchQ =
            QStringLiteral("question:") + QStringLiteral("是否真的要操作当前选中的商品资料。");
        // Stopping the page sets S1 and S2 to 0; S3 is on page two and keeps 1.
        QTest::newRow("stop page") << "N11" << false << QList<int>() << QList<bool>{true}
                                   << std::optional<QString>() << ""
                                   << "SPSTATE" << QStringList({"0", "0", "1"})
                                   << QStringList({pageQ, "information:已设置成功"});
        // Answering no to the page question stops everything, and no further box follows.
        QTest::newRow("stop page answered no")
            << "N11" << false << QList<int>() << QList<bool>{false} << std::optional<QString>() << ""
            << "SPSTATE" << QStringList({"1", "1", "1"}) << QStringList({pageQ});
        // Only the ticked row 1 (S2) is stopped; in batch mode the batch question replaces the
        // page question and the success text differs.
        QTest::newRow("stop ticked") << "N11" << true << QList<int>{1} << QList<bool>{true}
                                     << std::optional<QString>() << ""
                                     << "SPSTATE" << QStringList({"1", "0", "1"})
                                     << QStringList({batchQ, "information:修改成功"});
        // Batch mode with nothing ticked stops before any question and changes nothing.
        QTest::newRow("stop nothing ticked")
            << "N11" << true << QList<int>() << QList<bool>{true} << std::optional<QString>() << ""
            << "SPSTATE" << QStringList({"1", "1", "1"})
            << QStringList({QStringLiteral("information:") + QStringLiteral("请选择需要操作的商品。")});
        // The input 12.5 is stored on both rows of the page and reads back as "12.50".
        QTest::newRow("high page") << "N16" << false << QList<int>() << QList<bool>{true}
                                   << std::optional<QString>("12.5") << ""
                                   << "SPHI" << QStringList({"12.50", "12.50", "0.00"})
                                   << QStringList({pageQ, "input:请输入一个库存上限数值：",
                                                   "information:已设置成功"});
        // The lower limit in batch mode asks both questions around the input, so two yes answers
        // are queued. " 3 " is trimmed, stored as 3 and reads back as "3.00" for S1 only.
        QTest::newRow("low ticked") << "N17" << true << QList<int>{0} << QList<bool>{true, true}
                                    << std::optional<QString>(" 3 ") << ""
                                    << "SPLOW" << QStringList({"3.00", "0.00", "0.00"})
                                    << QStringList({pageQ, "input:请输入一个库存下限数值：", batchQ,
                                                    "information:修改成功"});
        // Input that isn't a number shows an error after the input box and stores nothing, so
        // every limit stays 0.00.
        QTest::newRow("high not a number")
            << "N16" << false << QList<int>() << QList<bool>{true} << std::optional<QString>("abc") << ""
            << "SPHI" << QStringList({"0.00", "0.00", "0.00"})
            << QStringList({pageQ, "input:请输入一个库存上限数值：", "error:请输入一个合法的数值。"});
        // A cancelled input box gives the same error as non-numeric text.
        QTest::newRow("high cancelled")
            << "N16" << false << QList<int>() << QList<bool>{true} << std::optional<QString>() << ""
            << "SPHI" << QStringList({"0.00", "0.00", "0.00"})
            << QStringList({pageQ, "input:请输入一个库存上限数值：", "error:请输入一个合法的数值。"});
        // Setting the class on the page asks its own question; once the class dialog answers
        // "drink", both page rows move to m_drink and S3 stays in food.
        QTest::newRow("class page") << "N18" << false << QList<int>() << QList<bool>{true}
                                    << std::optional<QString>() << "drink"
                                    << "CLASSID" << QStringList({"drink", "drink", "food"})
                                    << QStringList(
                                           {QStringLiteral("question:") +
                                                QStringLiteral("是否对当前表格中的商品批量设置分类？"),
                                            "information:已设置成功"});
        // With rows 0 and 1 ticked, the same class change goes through the batch question and ends
        // with the batch success text.
        QTest::newRow("class ticked")
            << "N18" << true << QList<int>{0, 1} << QList<bool>{true} << std::optional<QString>() << "drink"
            << "CLASSID" << QStringList({"drink", "drink", "food"})
            << QStringList({batchQ, "information:修改成功"});
        // When the class dialog returns empty, nothing is asked, nothing is shown and no class
        // changes.
        QTest::newRow("class dialog closed")
            << "N18" << false << QList<int>() << QList<bool>{true} << std::optional<QString>() << ""
            << "CLASSID" << QStringList({"food", "food", "food"}) << QStringList();
    }
    void batchOperations()
    {
        QFETCH(QString, entryName);
        QFETCH(bool, batch);
        QFETCH(QList<int>, ticked);
        QFETCH(QList<bool>, answers);
        QFETCH(std::optional<QString>, input);
        QFETCH(QString, classAnswer);
        QFETCH(QString, column);
        QFETCH(QStringList, values);
        QFETCH(QStringList, shown);
        for (int i = 1; i <= 3; ++i)
            addProduct(QStringLiteral("S%1").arg(i), QStringLiteral("商品%1").arg(i), m_food);
        // A page size of 2 leaves S3 on page two, so every row can check that rows off the page
        // are left alone.
        m_session->settings().iPageSize = 2;
        auto list = openList();
        QCOMPARE(shownCodes(*list), QStringList({"S1", "S2"}));
        // The data table only says whether the class dialog answers; the real answer is built here
        // because m_drink changes with each init().
        if (!classAnswer.isEmpty())
            list->classAnswer = QStringLiteral("%1)饮料").arg(m_drink);
        if (batch) {
            child<QCheckBox>(list.get(), "CheckBox1")->click();
            // Ticks rows through the model's CheckStateRole on column 0, the same path a click on
            // the check box takes.
            for (int r : ticked)
                list->grid()->model()->setData(list->grid()->model()->index(r, 0), Qt::Checked,
                                               Qt::CheckStateRole);
        }
        // Clearing here drops the information box shown when batch mode was switched on, so only
        // the action's messages are compared.
        m_messenger.clear();
        for (bool a : answers)
            m_messenger.answers.enqueue(a);
        // An input answer is queued for every row, even for actions that never show an input box.
        m_messenger.inputs.enqueue(input);
        entry(list.get(), entryName.toLatin1().constData())->trigger();
        QCOMPARE(messages(), shown);
        for (int i = 0; i < 3; ++i) {
            const QString code = QStringLiteral("S%1").arg(i + 1);
            QString expected = values.at(i);
            // The data table names classes as "drink" and "food"; they are turned into the ids
            // created by this run's init().
            if (expected == QLatin1String("drink"))
                expected = QString::number(m_drink);
            else if (expected == QLatin1String("food"))
                expected = QString::number(m_food);
            QCOMPARE(stored(code, column.toLatin1().constData()), expected);
        }
        // The page shows what is stored.
        QCOMPARE(shownCodes(*list), QStringList({"S1", "S2"}));
        // After a stop, row 0 must also be repainted grey, showing that the grid shows the stored
        // state without a manual refresh.
        if (column == QLatin1String("SPSTATE") && values.first() == QLatin1String("0"))
            QCOMPARE(list->grid()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
                     QColor(128, 128, 128));
    }

    void batchOnEmptyList()
    {
        auto list = openList();
        // On an empty list every batch entry, N18 included, warns that there are no records and
        // does nothing else.
        for (const char* name : {"N9", "N11", "N15", "N16", "N17", "N18"}) {
            m_messenger.clear();
            entry(list.get(), name)->trigger();
            QCOMPARE(messages(),
                     QStringList({QStringLiteral("warning:") + QStringLiteral("当前没有商品记录。")}));
        }
        // Zero proves the emptiness check for N18 comes before the class dialog.
        QCOMPARE(list->classAsked, 0);
    }

    void quickCodes()
    {
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        addProduct(QStringLiteral("S2"), QStringLiteral("面包"), m_food);
        addProduct(QStringLiteral("S3"), QStringLiteral("苹果"), m_food);
        // Every quick code is overwritten with X so regenerated values can be told apart from
        // those written on insert.
        con().exec(QStringLiteral("UPDATE ZLSPINFO SET IMCODE='X'"));
        // With two rows per page, S3 keeps X below, showing that only rows on the current page get
        // new quick codes.
        m_session->settings().iPageSize = 2;
        auto list = openList();
        // The N9 entry rebuilds the quick codes; the expected values are NN from 牛奶 and MB from
        // 面包.
        entry(list.get(), "N9")->trigger();
        QCOMPARE(messages(), QStringList({"information:生成拼音简码成功"}));
        QCOMPARE(stored(QStringLiteral("S1"), "IMCODE"), QStringLiteral("NN"));
        QCOMPARE(stored(QStringLiteral("S2"), "IMCODE"), QStringLiteral("MB"));
        QCOMPARE(stored(QStringLiteral("S3"), "IMCODE"), QStringLiteral("X")); // not on the page
        const int col = list->grid()->model()->columnOfField(QStringLiteral("IMCODE"));
        // The grid cell changes as well as the table, without a reload.
        QCOMPARE(list->grid()->model()->index(0, col).data().toString(), QStringLiteral("NN"));
    }

    void remove_data()
    {
        // useSql adds a reference to S1 before the page opens; an empty string adds none.
        QTest::addColumn<QString>("useSql");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("remaining");
        const QString askDelete =
            QStringLiteral("question:") + QStringLiteral("是否真的要删除当前选中的商品资料。");
        // A product referenced anywhere cannot be deleted; this warning appears alone, with no
        // delete question before it.
        const QString inUse = QStringLiteral("warning:") +
                              QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
        QTest::newRow("on a stock-in bill")
            << "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('RK.1', 'S1')" << true
            << QStringList({inUse}) << QStringList({"S1", "S2"});
        QTest::newRow("only on a stock count")
            << "INSERT INTO PDBILL_2 (BILLCODE, SPCODE) VALUES ('PD.1', 'S1')" << true << QStringList({inUse})
            << QStringList({"S1", "S2"});
        QTest::newRow("on a transfer") << "INSERT INTO DBBILL_2 (BILLCODE, SPCODE) VALUES ('DB.1', 'S1')"
                                       << true << QStringList({inUse}) << QStringList({"S1", "S2"});
        // A stock row blocks deletion even with a quantity of 0.
        QTest::newRow("stock row with 0")
            << "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('总仓', 'S1', 0)" << true
            << QStringList({inUse}) << QStringList({"S1", "S2"});
        // With no references the delete question is asked; only a yes removes S1.
        QTest::newRow("answered no") << "" << false << QStringList({askDelete}) << QStringList({"S1", "S2"});
        QTest::newRow("deleted") << "" << true << QStringList({askDelete}) << QStringList({"S2"});
    }
    void remove()
    {
        QFETCH(QString, useSql);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, remaining);
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        addProduct(QStringLiteral("S2"), QStringLiteral("面包"), m_food);
        if (!useSql.isEmpty())
            con().exec(useSql);
        auto list = openList();
        // Row 0 is S1, the product the SQL above refers to.
        list->grid()->table()->selectRow(0);
        // One answer is queued; it is consumed only by the rows that reach the delete question.
        m_messenger.answers.enqueue(answer);
        tool(list.get(), "btnDel")->click();
        QCOMPARE(messages(), shown);
        QCOMPARE(storedCodes(), remaining);
        // The grid must agree with the table after the delete, so the page reloads or drops the
        // row itself.
        QCOMPARE(shownCodes(*list), remaining);
    }

    void removeTicked_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("remaining");
        const QString askDelete =
            QStringLiteral("question:") + QStringLiteral("是否真的要删除当前选中的商品资料。");
        // Delete in batch mode with nothing ticked shows an information box and asks nothing.
        QTest::newRow("nothing ticked")
            << QList<int>() << true
            << QStringList({QStringLiteral("information:") + QStringLiteral("请选择需要删除的商品。")})
            << QStringList({"S1", "S2", "S3"});
        // Rows 0 and 2 include S3, which has a stock row. The question is asked first, then the
        // whole delete is refused, so S1 survives too.
        QTest::newRow("one of them in use")
            << QList<int>{0, 2} << true
            << QStringList({askDelete, QStringLiteral("information:") +
                                           QStringLiteral("所选商品已经在单据中录入使用，不能删除")})
            << QStringList({"S1", "S2", "S3"});
        QTest::newRow("answered no") << QList<int>{0, 1} << false << QStringList({askDelete})
                                     << QStringList({"S1", "S2", "S3"});
        // Deleting S1 and S2 together leaves only S3.
        QTest::newRow("deleted") << QList<int>{0, 1} << true << QStringList({askDelete})
                                 << QStringList({"S3"});
    }
    void removeTicked()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, remaining);
        for (int i = 1; i <= 3; ++i)
            addProduct(QStringLiteral("S%1").arg(i), QStringLiteral("商品%1").arg(i), m_food);
        // The stock row for S3 makes S3 the product that cannot be deleted in removeTicked.
        con().exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('总仓', 'S3', 1)"));
        auto list = openList();
        child<QCheckBox>(list.get(), "CheckBox1")->click();
        for (int r : ticked)
            list->grid()->model()->setData(list->grid()->model()->index(r, 0), Qt::Checked,
                                           Qt::CheckStateRole);
        // Dropped so the batch mode information box is not among the compared messages.
        m_messenger.clear();
        m_messenger.answers.enqueue(answer);
        tool(list.get(), "btnDel")->click();
        QCOMPARE(messages(), shown);
        QCOMPARE(storedCodes(), remaining);
        QCOMPARE(shownCodes(*list), remaining);
    }

    void dialogsFromTheList()
    {
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        addProduct(QStringLiteral("S2"), QStringLiteral("面包"), m_tools);
        auto list = openList();
        // Row 1 is S2; the edit dialog must open on that row and not on the first one.
        list->grid()->table()->selectRow(1);
        QString code, title;
        {
            // Captures the title and the code box of the modal edit dialog, then rejects it so the
            // click returns.
            qvtest::ModalDriver driver([&](QDialog* dialog) {
                title = dialog->windowTitle();
                code = dialog->findChild<QLineEdit*>(QStringLiteral("edtCode"))->text();
                dialog->reject();
            });
            tool(list.get(), "btnMod")->click();
            QVERIFY(driver.acted());
            // The edit dialog is caught by its object name frmEditSp.
            QCOMPARE(driver.seen(), QStringLiteral("frmEditSp"));
        }
        QCOMPARE(title, QStringLiteral("修改记录"));
        QCOMPARE(code, QStringLiteral("S2"));
        {
            qvtest::ModalDriver driver([&](QDialog* dialog) {
                title = dialog->windowTitle();
                dialog->reject();
            });
            // The add button opens the same kind of dialog with the new-record title; the rejected
            // dialogs leave no messages.
            tool(list.get(), "btnAdd")->click();
            QVERIFY(driver.acted());
        }
        QCOMPARE(title, QStringLiteral("新增记录"));
        QVERIFY(m_messenger.shown.isEmpty());

        // "分类操作" opens the class dialog for maintenance and reloads the tree afterwards.
        qv::ClassTreeService(con()).addClass(qv::ClassTreeService::Tree::Product, 0, QStringLiteral("新类"));
        // The class added straight to the database is not in the tree until something reloads it.
        QVERIFY(list->classTree()->findItems(QStringLiteral("新类"), Qt::MatchRecursive).isEmpty());
        list->classAnswer = QStringLiteral("%1)食品").arg(m_food);
        // btnClass opens the class dialog (counted by classAsked) and reloads the tree afterwards,
        // so the new class appears.
        tool(list.get(), "btnClass")->click();
        QCOMPARE(list->classAsked, 1);
        QCOMPARE(list->classTree()->findItems(QStringLiteral("新类"), Qt::MatchRecursive).size(), 1);
        QCOMPARE(shownCodes(*list), QStringList({"S1", "S2"})); // the choice made there is ignored
    }

    void editOnEmptyList()
    {
        // With no rows, edit and delete warn the same way and open no dialog.
        auto list = openList();
        tool(list.get(), "btnMod")->click();
        QCOMPARE(messages(),
                 QStringList({QStringLiteral("warning:") + QStringLiteral("当前没有商品记录。")}));
        m_messenger.clear();
        tool(list.get(), "btnDel")->click();
        QCOMPARE(messages(),
                 QStringList({QStringLiteral("warning:") + QStringLiteral("当前没有商品记录。")}));
    }

    // The dialog's checks in their order; each stops the save with its warning.
    void validation_data()
    {
        // code and name are typed as given, including padding; withClass decides whether the class
        // button is clicked.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withClass");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("state");
        // sameName and sameModel are copied into the session settings; 1 turns on the duplicate
        // check, 0 leaves it off.
        QTest::addColumn<int>("sameName");
        QTest::addColumn<int>("sameModel");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("saved");
        // The text shown after a successful save when the dialog stays open for the next record.
        const QString ok = QStringLiteral("information:保存成功，可继续录入下笔记录。");
        auto warn = [](const QString& m) { return QStringLiteral("warning:") + m; };
        // The code check comes first: with everything blank, only the code warning appears.
        QTest::newRow("all blank") << " "
                                   << "" << false << ""
                                   << "启用" << 0 << 0
                                   << QStringList({warn(QStringLiteral("商品编码不能为空。"))}) << false;
        QTest::newRow("no name") << "N1"
                                 << " " << false << ""
                                 << "启用" << 0 << 0
                                 << QStringList({warn(QStringLiteral("商品名称不能为空。"))}) << false;
        QTest::newRow("no class") << "N1"
                                  << "新品" << false << ""
                                  << "启用" << 0 << 0
                                  << QStringList({warn(QStringLiteral("该商品所属类别不能为空。"))}) << false;
        // " S1 " is trimmed before the uniqueness check and collides with the seeded S1.
        QTest::newRow("code taken")
            << " S1 "
            << "新品" << true << ""
            << "启用" << 0 << 0
            << QStringList({warn(QStringLiteral(
                   "注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。"))})
            << false;
        // " 牛奶 " trimmed equals S1's name; with sameName on, the save is refused.
        QTest::newRow("same name refused")
            << "N1"
            << " 牛奶 " << true << ""
            << "启用" << 1 << 0 << QStringList({warn(QStringLiteral("已存在相同商品名称， 不能录入。"))})
            << false;
        // The same name with the check off saves normally.
        QTest::newRow("same name allowed") << "N1"
                                           << "牛奶" << true << ""
                                           << "启用" << 0 << 0 << QStringList({ok}) << true;
        // 250ML is S9's model; with sameModel on, the save is refused.
        QTest::newRow("same model refused")
            << "N1"
            << "新品" << true << "250ML"
            << "启用" << 0 << 1 << QStringList({warn(QStringLiteral("已存在相同商品规格， 不能录入。"))})
            << false;
        // With sameModel on, a blank model is never compared, so it saves even though S1 has a
        // blank model too.
        QTest::newRow("blank model not compared") << "N1"
                                                  << "新品" << true << ""
                                                  << "启用" << 0 << 1 << QStringList({ok}) << true;
        // Choosing the stopped state asks for confirmation; the queued no stops the save with no
        // further message.
        QTest::newRow("stopped answered no")
            << "N1"
            << "新品" << true << ""
            << "停用" << 0 << 0
            << QStringList(
                   {QStringLiteral("question:") +
                    QStringLiteral(
                        "是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？")})
            << false;
    }
    void validation()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, withClass);
        QFETCH(QString, model);
        QFETCH(QString, state);
        QFETCH(int, sameName);
        QFETCH(int, sameModel);
        QFETCH(QStringList, shown);
        QFETCH(bool, saved);
        // S1 has no model (规格), so a blank one can never match it; S9 carries the one that is taken.
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        // S9 supplies the model 250ML for the duplicate model row and sits in a class other than
        // food.
        addProduct(QStringLiteral("S9"), QStringLiteral("果汁"), m_juice, QStringLiteral("250ML"));
        m_session->settings().sameSpName = sameName;
        m_session->settings().sameSpKg = sameModel;
        // A dialog with no parent page, so no tree class is taken over and the class only comes
        // from the class button.
        TestDialog dialog(*m_session, m_messenger);
        dialog.prepareAddRecord();
        dialog.show();
        dialog.classAnswer = QStringLiteral("%1)食品").arg(m_food);
        dialog.codeEdit()->setText(code);
        child<QLineEdit>(&dialog, "edtName")->setText(name);
        child<QLineEdit>(&dialog, "edtKG")->setText(model);
        if (withClass)
            child<QToolButton>(&dialog, "btnCls")->click();
        child<QComboBox>(&dialog, "cbbState")->setCurrentText(state);
        // The single no answer is only consumed by the stop row; every other row leaves it in the
        // queue.
        m_messenger.answers.enqueue(false);
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(messages(), shown);
        QCOMPARE(stored(QStringLiteral("N1"), "SPCODE"),
                 saved ? QStringLiteral("N1") : QStringLiteral("<none>"));
        if (!saved) // the input stays as typed
            QCOMPARE(child<QLineEdit>(&dialog, "edtName")->text(), name);
    }

    void addWithAutoCodeAndContinue()
    {
        // The highest existing code S00007 sets the sequence: the next code proposed is S00008,
        // same prefix and width.
        addProduct(QStringLiteral("S00007"), QStringLiteral("旧品"), m_food);
        m_session->settings().autoSpCode = 1;
        auto list = openList();
        TestDialog dialog(*m_session, m_messenger, list.get());
        dialog.prepareAddRecord();
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("新增记录"));
        // With autoSpCode on, the tick starts set, the code box is locked with the proposal, and
        // the code-change button is hidden because it only serves editing.
        QVERIFY(child<QCheckBox>(&dialog, "btnAutoCode")->isChecked());
        QVERIFY(!dialog.codeEdit()->isEnabled());
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("S00008"));
        QVERIFY(!child<QPushButton>(&dialog, "btnEditCode")->isVisible());
        QCOMPARE(child<QComboBox>(&dialog, "cbbState")->currentText(), QStringLiteral("启用"));
        // Labels take the list's captions.
        QCOMPARE(child<QLabel>(&dialog, "lbKG")->text(), QStringLiteral("规格型号"));

        child<QLineEdit>(&dialog, "edtName")->setText(QStringLiteral("牛奶"));
        // Typing the name fills the read-only quick code box at once: 牛奶 gives NN.
        QCOMPARE(child<QLineEdit>(&dialog, "edtIMCode")->text(), QStringLiteral("NN"));
        QVERIFY(child<QLineEdit>(&dialog, "edtIMCode")->isReadOnly());
        dialog.classAnswer = QStringLiteral("%1)饮料").arg(m_drink);
        child<QToolButton>(&dialog, "btnCls")->click();
        // The class picked through the dialog is shown in the "<id>)name" form.
        QCOMPARE(child<QLineEdit>(&dialog, "cbbCls")->text(), QStringLiteral("%1)饮料").arg(m_drink));
        dialog.lookupAnswer = QStringLiteral("红色");
        // The four lookup buttons are pressed in the order color, unit, brand, model; lookupKinds
        // must record 1, 6, 2, 3 for them.
        child<QToolButton>(&dialog, "btnColor")->click();
        dialog.lookupAnswer = QString(); // closed without a choice: the typed text stays
        child<QLineEdit>(&dialog, "edtDW")->setText(QStringLiteral("瓶"));
        // The unit lookup answers empty, so the typed 瓶 stays; the kind is still recorded.
        child<QToolButton>(&dialog, "btnDW")->click();
        dialog.lookupAnswer = QStringLiteral("伊利");
        child<QToolButton>(&dialog, "btnPinPai")->click();
        dialog.lookupAnswer = QStringLiteral("250ML");
        child<QToolButton>(&dialog, "btnKG")->click();
        QCOMPARE(dialog.lookupKinds, QList<int>({1, 6, 2, 3}));
        QCOMPARE(child<QLineEdit>(&dialog, "edtColor")->text(), QStringLiteral("红色"));
        QCOMPARE(child<QLineEdit>(&dialog, "edtDW")->text(), QStringLiteral("瓶"));
        QLineEdit* inPrice = child<QLineEdit>(&dialog, "edtInPrice");
        // The price box drops the minus sign and the letter as they are typed, leaving 12.345.
        QTest::keyClicks(inPrice, QStringLiteral("-12a.345"));
        QCOMPARE(inPrice->text(), QStringLiteral("12.345"));
        saveShot(&dialog, QStringLiteral("productdialog"));

        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(messages(), QStringList({"information:保存成功，可继续录入下笔记录。"}));
        // The price is stored to two places, 12.345 becoming 12.35; the untouched out-price reads
        // 0.00.
        QCOMPARE(stored(QStringLiteral("S00008"), "SPNAME"), QStringLiteral("牛奶"));
        QCOMPARE(stored(QStringLiteral("S00008"), "SPINPRICE"), QStringLiteral("12.35"));
        QCOMPARE(stored(QStringLiteral("S00008"), "SPOUTPRICE"), QStringLiteral("0.00"));
        QCOMPARE(stored(QStringLiteral("S00008"), "SPCOLOR"), QStringLiteral("红色"));
        QCOMPARE(stored(QStringLiteral("S00008"), "CLASSID"), QString::number(m_drink));
        QCOMPARE(stored(QStringLiteral("S00008"), "IMCODE"), QStringLiteral("NN"));
        // OPERMAN takes the session user set by actAs in initTestCase.
        QCOMPARE(stored(QStringLiteral("S00008"), "OPERMAN"), QStringLiteral("admin"));
        // The new row shows in the list without a refresh.
        QCOMPARE(shownCodes(*list), QStringList({"S00007", "S00008"}));
        // Ready for the next record: boxes empty, the next code proposed.
        QCoreApplication::processEvents();
        // After saving, the dialog stays in New mode with the next code S00009 proposed and still
        // locked.
        QVERIFY(dialog.mode() == qv::RecordDialog::Mode::New);
        QCOMPARE(child<QLineEdit>(&dialog, "edtName")->text(), QString());
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("S00009"));
        QVERIFY(!dialog.codeEdit()->isEnabled());
        QVERIFY(dialog.isVisible());
        // Class and unit stay for the next product; the typed unit joined the unit list.
        QCOMPARE(child<QLineEdit>(&dialog, "cbbCls")->text(), QStringLiteral("%1)饮料").arg(m_drink));
        QCOMPARE(child<QLineEdit>(&dialog, "edtDW")->text(), QStringLiteral("瓶"));
        QCOMPARE(child<QLineEdit>(&dialog, "edtColor")->text(), QString());
        // The unit typed by hand was added to lookup kind 6, the kind the unit button asked for.
        QVERIFY(qv::LookupStore(con()).contains(6, QStringLiteral("瓶")));

        // Unticking "自动编码" is written at once and frees the code box.
        child<QCheckBox>(&dialog, "btnAutoCode")->click();
        QVERIFY(dialog.codeEdit()->isEnabled());
        QCOMPARE(dialog.codeEdit()->text(), QString());
        QCOMPARE(qv::Settings::load(m_home->path()).autoSpCode, 0);
        QCOMPARE(m_session->settings().autoSpCode, 0);
        child<QCheckBox>(&dialog, "btnAutoCode")->click();
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("S00009"));
        QCOMPARE(qv::Settings::load(m_home->path()).autoSpCode, 1);
    }

    // No automatic code to propose, because the sequence is broken (an information box) or the database
    // is gone (an error box): on opening, on the tick and on 新增 the code stays empty and open for
    // typing, the tick goes off, and nothing escapes the handlers.
    void autoCodeUnavailable_data()
    {
        // databaseGone closes the connection before the dialog prepares; otherwise the existing
        // code SABCDEF has no sequence to continue.
        QTest::addColumn<bool>("databaseGone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("broken sequence")
            << false
            << QStringLiteral("information:") +
                   QStringLiteral("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。");
        // Only the prefix of the error is compared, since the database's own text follows it.
        QTest::newRow("database gone") << true << QStringLiteral("error:获取自动编码失败：");
    }
    void autoCodeUnavailable()
    {
        QFETCH(bool, databaseGone);
        QFETCH(QString, shown);
        // The only product code is SABCDEF, the sequence the broken-sequence row relies on.
        addProduct(QStringLiteral("SABCDEF"), QStringLiteral("旧品"), m_food);
        m_session->settings().autoSpCode = 1;
        TestDialog dialog(*m_session, m_messenger);
        auto* tick = child<QCheckBox>(&dialog, "btnAutoCode");
        // Each step must show exactly one box with the expected prefix and title, leave the code
        // box empty and enabled and the tick off; the messenger is cleared for the next step.
        auto unavailable = [&](const char* step) {
            QVERIFY2(messages().size() == 1 && messages().first().startsWith(shown), step);
            QCOMPARE(m_messenger.shown.first().title,
                     databaseGone ? QStringLiteral("错误提示") : QStringLiteral("友情提示"));
            QCOMPARE(dialog.codeEdit()->text(), QString());
            QVERIFY2(dialog.codeEdit()->isEnabled(), step);
            QVERIFY2(!tick->isChecked(), step);
            m_messenger.clear();
        };
        // Closing before prepareAddRecord makes the very first proposal fail.
        if (databaseGone)
            con().close();
        dialog.prepareAddRecord();
        dialog.show();
        unavailable("opening");
        tick->click();
        unavailable("tick");
        // The tick turning itself off after a failure does not write autoSpCode, which stays 1.
        QCOMPARE(m_session->settings().autoSpCode, 1);
        // btnAdd is enabled by hand so its click reaches the handler in this state.
        child<QPushButton>(&dialog, "btnAdd")->setEnabled(true);
        child<QPushButton>(&dialog, "btnAdd")->click();
        unavailable("新增");
        // Reopened so the manual save below can reach the database.
        if (databaseGone)
            con().open();
        // The code typed by hand is what is stored.
        dialog.codeEdit()->setText(QStringLiteral("H1"));
        child<QLineEdit>(&dialog, "edtName")->setText(QStringLiteral("牛奶"));
        // The class is typed directly in the box's "<id>)name" form, skipping the class dialog.
        child<QLineEdit>(&dialog, "cbbCls")->setText(QStringLiteral("%1)食品").arg(m_food));
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(stored(QStringLiteral("H1"), "SPNAME"), QStringLiteral("牛奶"));
    }

    void editAndRefreshStock()
    {
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        // Price and upper limit are set with raw SQL to check how the edit dialog formats stored
        // numbers.
        con().exec(QStringLiteral("UPDATE ZLSPINFO SET SPINPRICE=3.5, SPHI=10 WHERE SPCODE='S1'"));
        // A stock row and a stock-in bill line both carry the old name, so the save below can be
        // checked for which of them it updates.
        con().exec(QStringLiteral(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('总仓', 'S1', '牛奶', 2)"));
        con().exec(
            QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME) VALUES ('RK.1', 'S1', '牛奶')"));
        auto list = openList();
        list->grid()->table()->selectRow(0);
        TestDialog dialog(*m_session, m_messenger, list.get());
        // In edit mode the code and the automatic-code tick are locked and the code-change button
        // is shown.
        dialog.prepareEditRecord(QStringLiteral("S1"));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改记录"));
        QVERIFY(!dialog.codeEdit()->isEnabled());
        QVERIFY(!child<QCheckBox>(&dialog, "btnAutoCode")->isEnabled());
        QVERIFY(child<QPushButton>(&dialog, "btnEditCode")->isVisible());
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("S1"));
        QCOMPARE(child<QLineEdit>(&dialog, "cbbCls")->text(), QStringLiteral("%1)食品").arg(m_food));
        // Stored numbers are shown to two places: 3.5 as "3.50", 10 as "10.00".
        QCOMPARE(child<QLineEdit>(&dialog, "edtInPrice")->text(), QStringLiteral("3.50"));
        QCOMPARE(child<QLineEdit>(&dialog, "edtHi")->text(), QStringLiteral("10.00"));
        QCOMPARE(child<QComboBox>(&dialog, "cbbState")->currentText(), QStringLiteral("启用"));

        child<QLineEdit>(&dialog, "edtName")->setText(QStringLiteral("酸奶"));
        child<QPushButton>(&dialog, "btnSave")->click();
        // Saving an edit shows a different text and closes the dialog, unlike the add path, which
        // stays open.
        QCOMPARE(messages(), QStringList({"information:保存成功，即将关闭该窗口。"}));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(stored(QStringLiteral("S1"), "SPNAME"), QStringLiteral("酸奶"));
        // The quick code is rebuilt from the new name: 酸奶 gives SN.
        QCOMPARE(stored(QStringLiteral("S1"), "IMCODE"), QStringLiteral("SN"));
        // The stock row takes the new name while the bill line keeps the old one.
        QCOMPARE(con().queryOne("SELECT SPNAME FROM STOCKINFO")->text(QStringLiteral("SPNAME")).trimmed(),
                 QStringLiteral("酸奶"));
        QCOMPARE(con().queryOne("SELECT SPNAME FROM BUSBILL_2")->text(QStringLiteral("SPNAME")).trimmed(),
                 QStringLiteral("牛奶"));
        const int col = list->grid()->model()->columnOfField(QStringLiteral("SPNAME"));
        // The list's grid row changes too, without a reload.
        QCOMPARE(list->grid()->model()->index(0, col).data().toString(), QStringLiteral("酸奶"));
    }

    void renameCode_data()
    {
        // answer feeds the input box raised by btnEditCode; an empty optional cancels it.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("shown"); // after the input box
        QTest::addColumn<QString>("lineCode");  // SPCODE of the bill line and stock row afterwards
        // Cancel and a blank answer both end silently with nothing renamed.
        QTest::newRow("cancel") << std::optional<QString>() << QStringList() << "S1";
        QTest::newRow("blank") << std::optional<QString>("  ") << QStringList() << "S1";
        // A code already in use is refused with a warning and nothing changes.
        QTest::newRow("taken") << std::optional<QString>("S2")
                               << QStringList({QStringLiteral("warning:") +
                                               QStringLiteral("系统已存在该编码，请输入另一个。")})
                               << "S1";
        // A successful rename moves S1's lines in all three bill tables and its stock row to C1.
        QTest::newRow("renamed") << std::optional<QString>("C1")
                                 << QStringList({QStringLiteral("information:") +
                                                 QStringLiteral(
                                                     "编码修改成功，刷新商品资料窗口将会看到已修改的编码。")})
                                 << "C1";
    }
    void renameCode()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, shown);
        QFETCH(QString, lineCode);
        addProduct(QStringLiteral("S1"), QStringLiteral("牛奶"), m_food);
        addProduct(QStringLiteral("S2"), QStringLiteral("面包"), m_food);
        // One stock row and one line in each bill table for S1, so the loop below can check every
        // place the code is used.
        con().exec(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('总仓', 'S1', 2)"));
        for (const char* t : {"BUSBILL_2", "DBBILL_2", "PDBILL_2"})
            con().exec(QStringLiteral("INSERT INTO %1 (BILLCODE, SPCODE) VALUES ('B.1', 'S1')")
                           .arg(QString::fromLatin1(t)));
        TestDialog dialog(*m_session, m_messenger);
        dialog.prepareEditRecord(QStringLiteral("S1"));
        dialog.show();
        // The answer is queued before the click because the input box reads it while the click is
        // handled.
        m_messenger.inputs.enqueue(answer);
        child<QPushButton>(&dialog, "btnEditCode")->click();
        // The messenger also records the input box itself as the first entry; it is checked and
        // removed so only the follow-up messages are compared.
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("编码修改"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("请输入一个新的编码"));
        m_messenger.shown.removeFirst();
        QCOMPARE(messages(), shown);
        for (const char* t : {"BUSBILL_2", "DBBILL_2", "PDBILL_2", "STOCKINFO"})
            QCOMPARE(con()
                         .queryOne(QStringLiteral("SELECT SPCODE FROM %1").arg(QString::fromLatin1(t)))
                         ->text(QStringLiteral("SPCODE"))
                         .trimmed(),
                     lineCode);
        const bool renamed = lineCode == QLatin1String("C1");
        QCOMPARE(storedCodes(), renamed ? QStringList({"C1", "S2"}) : QStringList({"S1", "S2"}));
        // The dialog closes only after a successful rename; otherwise it stays open.
        QCOMPARE(dialog.isVisible(), !renamed);
        // The code box ends up showing the new code, or the old one when nothing was renamed.
        QCOMPARE(dialog.codeEdit()->text(), lineCode);
    }

    // A database that went away (a LAN server restarted) shows an error on paging and refreshing; the
    // page shown stays, and paging works again once the connection is back.
    void lostConnectionKeepsThePage()
    {
        // Three products at two per page give a second page holding only L3.
        for (int i = 1; i <= 3; ++i)
            addProduct(QStringLiteral("L%1").arg(i), QStringLiteral("商品%1").arg(i), m_food);
        m_session->settings().iPageSize = 2;
        auto list = openList();
        QCOMPARE(shownCodes(*list), QStringList({"L1", "L2"}));
        // Closing the connection under the open page produces the failure the page must survive.
        con().close();
        qvtest::resetMessenger(m_messenger);
        tool(list.get(), "btnNextPage")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        // The message is shown in the failure text so an unexpected message is visible in the test
        // log.
        QVERIFY2(m_messenger.last().startsWith(QStringLiteral("读取数据失败：")),
                 qPrintable(m_messenger.last()));
        QCOMPARE(shownCodes(*list), QStringList({"L1", "L2"}));
        // The page label still reads page 1, so the failed paging did not move the page counter.
        QCOMPARE(list->findChild<QLabel*>("lbPage")->text(), QStringLiteral("第1页"));
        m_messenger.clear();
        // A refresh while disconnected also reports an error and keeps the rows shown.
        tool(list.get(), "btnRefresh")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        QCOMPARE(shownCodes(*list), QStringList({"L1", "L2"}));
        con().open();
        // With the connection back, the same button reaches page two, showing that no state from
        // the failures was left behind.
        tool(list.get(), "btnNextPage")->click();
        QCOMPARE(shownCodes(*list), QStringList({"L3"}));
        QCOMPARE(list->findChild<QLabel*>("lbPage")->text(), QStringLiteral("第2页"));
    }
};

// QTEST_MAIN builds the QApplication the widgets need; the moc include supplies the Q_OBJECT code
// for TstProductList, which is defined in this .cpp.
QTEST_MAIN(TstProductList)
#include "tst_productlist.moc"

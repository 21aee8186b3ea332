/*
 * Runs a QtTest suite against the partner list page, the partner edit dialog and the partner
 * picker dialog, all on a live session database. initTestCase builds a four-node partner class
 * tree once. init empties the partner and bill tables and resets page size, the auto-code setting,
 * the GridDB directory and the scripted messenger before every test and data row. Each test seeds
 * rows through PartnerStore or SQL, opens a window, and queues the messenger's answers before the
 * click that asks a question. It then compares grid codes, stored codes and the recorded messages.
 */
#include "ModalDriver.h"
#include "ScriptedMessenger.h"
#include "TestSupport.h"
#include "UiFixture.h"

#include "core/ImCode.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/PartnerStore.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/PartnerDialog.h"
#include "ui/basedata/PartnerListPage.h"
#include "ui/basedata/PartnerPickerDialog.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using qvtest::child;
using qvtest::findNode;
using qvtest::saveShot;

// Lets QTest::addColumn and QFETCH carry std::optional<QString>, which renameCode_data needs: an
// empty optional stands for cancelling the input box, unlike an entered blank string.
Q_DECLARE_METATYPE(std::optional<QString>)

using qv::PartnerDialog;
using qv::PartnerListPage;
using qv::PartnerPickerDialog;
using Tree = qv::ClassTreeService::Tree;

// Private inheritance from SessionFixture supplies con(), m_session, m_messenger, m_home,
// openSession and actAs, as the calls below use them; a fresh instance is not made per test, so
// these fields persist across all slots.
class TstPartnerList : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

private:
    // The class ids are set once in initTestCase and kept for the whole run, since init never
    // clears ZLCUSTOMCLASS; until then they are zero.
    qint64 m_top = 0;   // 客户
    qint64 m_mid = 0;   // 客户 > 华东
    qint64 m_leaf = 0;  // 客户 > 华东 > 上海
    qint64 m_other = 0; // 供应商

    // Builds the "id)name" text that the dialogs' class box holds, e.g. id 12 with 客户 gives
    // "12)客户"; editThroughList expects this exact form back from an opened record.
    QString classRef(qint64 id, const QString& name) { return QStringLiteral("%1)%2").arg(id).arg(name); }

    // Writes straight through PartnerStore as admin, bypassing any dialog checks, so tests can
    // seed rows the UI would refuse or that sit in any class; contact stays a null QString unless
    // given.
    void addPartner(const QString& code, const QString& name, qint64 classId, bool inUse = true,
                    const QString& contact = QString())
    {
        qv::Partner p;
        p.code = code;
        p.name = name;
        p.classId = classId;
        p.inUse = inUse;
        p.contact = contact;
        qv::PartnerStore(con()).add(p, QStringLiteral("admin"));
    }

    // One partner per class, with codes ascending in the same order as the class setup, so the
    // default code ordering gives K00001..K00004. The leaf partner carries an apostrophe for the
    // quote searches. Only K00004 is not in use, and it is the one the picker must hide.
    void addSample()
    {
        addPartner(QStringLiteral("K00001"), QStringLiteral("华新公司"), m_top, true, QStringLiteral("王五"));
        addPartner(QStringLiteral("K00002"), QStringLiteral("东方贸易"), m_mid);
        addPartner(QStringLiteral("K00003"), QStringLiteral("O'Brien Ltd"), m_leaf);
        addPartner(QStringLiteral("K00004"), QStringLiteral("停业商行"), m_other, false);
    }

    // The unique_ptr owns the page, so each test's list is destroyed when the test returns and
    // never leaks into the next row.
    std::unique_ptr<PartnerListPage> openList()
    {
        return qvtest::showList<PartnerListPage>(*m_session, m_messenger);
    }

    // Reads by field name rather than column index, so the checks hold even if the visible column
    // order changes.
    static QString cell(PartnerListPage& list, int row, const char* field)
    {
        return qvtest::cellText(list.grid(), row, field);
    }
    // Reads the CUSCODE of every model row in display order; this is the usual way the tests see
    // what a grid currently shows.
    static QStringList codes(const qv::GridModel* model)
    {
        return qvtest::fieldTexts(model->rows(), QStringLiteral("CUSCODE"));
    }
    // Reads the codes from the table itself, sorted, so a test can tell what reached the database
    // apart from what the grid shows.
    QStringList storedCodes()
    {
        return qvtest::storedTexts(con(), QStringLiteral("SELECT CUSCODE FROM ZLCUSTOM ORDER BY CUSCODE"),
                                   QStringLiteral("CUSCODE"));
    }

    // A dialog ready for a new partner with every required box filled.
    void fillNew(PartnerDialog& dialog, const QString& code, const QString& name)
    {
        // Writes through the codeEdit accessor rather than by object name, matching how validation
        // and the auto-code test read the same box back.
        dialog.codeEdit()->setText(code);
        child<QLineEdit>(&dialog, "edtName")->setText(name);
        child<QLineEdit>(&dialog, "edtClass")->setText(classRef(m_top, QStringLiteral("客户")));
    }

private Q_SLOTS:
    // Runs once before all tests; the class tree and admin rights it sets up are shared by every
    // later test.
    void initTestCase()
    {
        // Without this, closing the first dialog or page could end the application while later
        // tests still need it.
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        actAs(QStringLiteral("admin"));
        m_session->rights.load(con(), QStringLiteral("admin"));
        // Emptying the class table first leaves the tree with only the four nodes below, so
        // findNode by caption hits exactly one item.
        con().exec(QStringLiteral("DELETE FROM ZLCUSTOMCLASS"));
        qv::ClassTreeService classes(con());
        // Parent 0 makes 客户 and 供应商 top-level classes; 华东 and 上海 nest under 客户, giving the
        // three-level chain that treeFilter walks.
        m_top = classes.addClass(Tree::Partner, 0, QStringLiteral("客户"));
        m_mid = classes.addClass(Tree::Partner, m_top, QStringLiteral("华东"));
        m_leaf = classes.addClass(Tree::Partner, m_mid, QStringLiteral("上海"));
        m_other = classes.addClass(Tree::Partner, 0, QStringLiteral("供应商"));
    }

    // Runs before every test and every data row, so each starts with no partners, no bills and
    // default settings.
    void init()
    {
        // BUSBILL is cleared too, because remove and renameCode insert bills that would otherwise
        // block deletes or renames in later rows.
        for (const char* table : {"ZLCUSTOM", "BUSBILL"})
            con().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        // A page size of 50 keeps all four sample partners on one page; pickerPaging lowers it for
        // itself only.
        m_session->settings().iPageSize = 50;
        // Auto codes start off, so dialogs open with an empty, editable code box unless a test
        // turns the setting on.
        m_session->settings().autoCusCode = 0;
        // Removes anything a grid wrote under GridDB in an earlier test so it cannot carry over
        // into this one.
        QDir(m_home->file(QStringLiteral("GridDB"))).removeRecursively();
        qvtest::resetMessenger(m_messenger);
    }

    // Checks captions, object names and visibility of the page's toolbar, actions, tree and grid,
    // then the default contents, the grey not-in-use row and the search field list.
    void windowAndMenus()
    {
        addSample();
        auto list = openList();
        QCOMPARE(list->windowTitle(), QStringLiteral("往来单位资料管理"));
        QCOMPARE(list->moduleMenuName(), QStringLiteral("mmCustom"));
        // The button keeps the object name btnPrint while its caption reads as an import button;
        // the test looks it up by that name.
        QToolButton* import = list->button(QStringLiteral("btnPrint"));
        QCOMPARE(import->text(), QStringLiteral("导入"));
        QVERIFY(import->isVisible());
        QVERIFY(import->isEnabled());
        QVERIFY(list->button(QStringLiteral("btnClass"))->isVisible());
        QCOMPARE(child<QAction>(list.get(), "N9")->text(), QStringLiteral("生成拼音简码"));
        QCOMPARE(list->classTree()->toolTip(), QStringLiteral("右键可进行类别的操作：新增、修改等"));
        QCOMPARE(list->classTree()->refreshAction()->text(), QStringLiteral("刷新类别"));
        QCOMPARE(list->classTree()->refreshAction()->objectName(), QStringLiteral("N16"));

        const QStringList captions{"编码",     "名称",     "联系地址", "联系电话",     "电子邮箱",
                                   "公司网址", "传真号码", "备注说明", "开户行名称",   "开户账号",
                                   "税号",     "状态",     "录入时间", "最后修改时间", "操作员",
                                   "联系人",   "拼音简码"};
        // Seventeen grid columns are expected, compared caption by caption in order.
        QCOMPARE(list->grid()->model()->columnCount(), captions.size());
        for (int c = 0; c < captions.size(); ++c)
            QCOMPARE(list->grid()->model()->headerData(c, Qt::Horizontal).toString(), captions.at(c));

        // The root is selected: every partner, ordered by code; the one not in use in grey.
        QCOMPARE(codes(list->grid()->model()), (QStringList{"K00001", "K00002", "K00003", "K00004"}));
        // The column is found by field name, so the colour check targets the name cell whatever
        // its position.
        const int name = list->grid()->model()->columnOfField(QStringLiteral("CUSNAME"));
        // Row 3 is K00004, the only sample partner not in use, so only it must be drawn in grey
        // (128,128,128); row 0 is checked as not grey.
        QCOMPARE(list->grid()->model()->index(3, name).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(128, 128, 128));
        QVERIFY(list->grid()->model()->index(0, name).data(Qt::ForegroundRole).value<QColor>() !=
                QColor(128, 128, 128));
        QCOMPARE(cell(*list, 3, "CUSSTATE"), QStringLiteral("停用"));

        // Search fields in order; IMCode keeps its fixed caption.
        list->fieldBox()->showPopup();
        list->fieldBox()->hidePopup();
        QStringList names, shown;
        // Collects both the column names and the shown captions of the search fields, in field-box
        // order, so both orders are compared.
        for (const auto& f : list->searchFields()) {
            names << f.column;
            shown << f.caption;
        }
        // The column names are compared exactly as the page returns them, including their mixed
        // case.
        QCOMPARE(names,
                 (QStringList{"CusCode", "CusName", "CusMan", "CusAddr", "CusPhone", "CusEmail", "CusUrl",
                              "CusFax", "CusBank", "CusAccNo", "CusTaxNo", "IMCode", "CUSNOTE"}));
        QCOMPARE(shown, (QStringList{"编码", "名称", "联系人", "联系地址", "联系电话", "电子邮箱", "网址",
                                     "传真", "开户行", "帐号", "税号", "拼音简码", "备注说明"}));
        saveShot(list.get(), QStringLiteral("partnerlist"));
    }

    // Choosing a class shows the partners of it and of every class below it.
    void treeFilter_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("root") << QStringLiteral("所有类别")
                              << QStringList{"K00001", "K00002", "K00003", "K00004"};
        QTest::newRow("three levels") << QStringLiteral("客户") << QStringList{"K00001", "K00002", "K00003"};
        QTest::newRow("two levels") << QStringLiteral("华东") << QStringList{"K00002", "K00003"};
        QTest::newRow("leaf") << QStringLiteral("上海") << QStringList{"K00003"};
        QTest::newRow("other") << QStringLiteral("供应商") << QStringList{"K00004"};
    }
    // Selects 上海 first, so the root and wider rows must widen the filter again rather than rely on
    // the list's opening state.
    void treeFilter()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, shown);
        addSample();
        auto list = openList();
        list->classTree()->setCurrentItem(findNode(list->classTree(), QStringLiteral("上海")));
        QTreeWidgetItem* item = findNode(list->classTree(), node);
        QVERIFY(item);
        list->classTree()->setCurrentItem(item);
        QCOMPARE(codes(list->grid()->model()), shown);
        // Filtering by class must show no message of any kind.
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // A class made elsewhere while the list is open (the partner form's class picker, another counter)
    // appears with "刷新".
    void refreshShowsClassesMadeMeanwhile()
    {
        addSample();
        auto list = openList();
        const qint64 made =
            qv::ClassTreeService(con()).addClass(Tree::Partner, m_other, QStringLiteral("本地供应商"));
        QVERIFY(!findNode(list->classTree(), QStringLiteral("本地供应商")));
        list->button(QStringLiteral("btnRefresh"))->click();
        QVERIFY(findNode(list->classTree(), QStringLiteral("本地供应商")));
        QCOMPARE(codes(list->grid()->model()), (QStringList{"K00001", "K00002", "K00003", "K00004"}));
        // Deleting the class matters because init never clears classes, and later tests expect
        // only the four original nodes.
        qv::ClassTreeService(con()).deleteClass(Tree::Partner, made);
    }

    // Each search starts with 上海 selected, yet "contains 公司" returns K00001 from 客户, so the key
    // search is not limited to the chosen class. A key of two spaces counts as blank and shows all
    // four partners. Exact mode with K0000 matches nothing, because no code equals it.
    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a single quote")
            << QStringLiteral("CusName") << QStringLiteral("'") << false << QStringList{"K00003"};
        QTest::newRow("quote in a word")
            << QStringLiteral("CusName") << QStringLiteral("O'B") << false << QStringList{"K00003"};
        QTest::newRow("contains") << QStringLiteral("CusName") << QStringLiteral("公司") << false
                                  << QStringList{"K00001"};
        QTest::newRow("exact misses a part")
            << QStringLiteral("CusCode") << QStringLiteral("K0000") << true << QStringList{};
        QTest::newRow("exact") << QStringLiteral("CusCode") << QStringLiteral("K00002") << true
                               << QStringList{"K00002"};
        QTest::newRow("contact") << QStringLiteral("CusMan") << QStringLiteral("王") << false
                                 << QStringList{"K00001"};
        QTest::newRow("blank key shows all") << QStringLiteral("CusName") << QStringLiteral("  ") << false
                                             << QStringList{"K00001", "K00002", "K00003", "K00004"};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QStringList, shown);
        addSample();
        auto list = openList();
        list->classTree()->setCurrentItem(findNode(list->classTree(), QStringLiteral("上海")));
        // chooseField returns false for an unknown field name; checking it makes a bad data row
        // fail here rather than at the comparison.
        QVERIFY(list->chooseField(field));
        list->keyEdit()->setText(key);
        list->exactBox()->setChecked(exact);
        // The search runs only on the button click; setting the key and the exact box alone is not
        // relied on.
        child<QPushButton>(list.get(), "btnSearch")->click();
        QCOMPARE(codes(list->grid()->model()), shown);
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // Each row expects exactly one message. A non-empty focus means a warning whose box should
    // hold focus afterwards; an empty focus means the stop question. State 1 is the combo's second
    // entry, the one that asks before saving.
    void validation_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withClass");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank code") << QStringLiteral(" ") << QStringLiteral("甲") << true << 0
                                    << QStringLiteral("编码不能为空。") << QStringLiteral("edtCode");
        // Name and class are both blank here, yet the name message must come, so the name is
        // checked before the class.
        QTest::newRow("blank name before class")
            << QStringLiteral("K9") << QStringLiteral("  ") << false << 0 << QStringLiteral("名称不能为空。")
            << QStringLiteral("edtName");
        QTest::newRow("blank class") << QStringLiteral("K9") << QStringLiteral("甲") << false << 0
                                     << QStringLiteral("所属分类不能为空。") << QStringLiteral("edtClass");
        // The code has spaces around K00001 and still clashes, so the code is trimmed before the
        // uniqueness check.
        QTest::newRow("code taken") << QStringLiteral(" K00001 ") << QStringLiteral("甲") << true << 0
                                    << QStringLiteral("系统已存在相同的编码，请重新录入。")
                                    << QStringLiteral("edtCode");
        QTest::newRow("stop refused")
            << QStringLiteral("K9") << QStringLiteral("甲") << true << 1
            << QStringLiteral("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？") << QString();
    }
    // K00001 is stored first so the "code taken" row has something to clash with.
    void validation()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, withClass);
        QFETCH(int, state);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        addPartner(QStringLiteral("K00001"), QStringLiteral("华新公司"), m_top);
        PartnerDialog dialog(*m_session, m_messenger);
        dialog.prepareAddRecord();
        // The dialog is shown, activated and waited for, because QApplication::focusWidget only
        // reports focus inside the active window.
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.codeEdit()->setText(code);
        child<QLineEdit>(&dialog, "edtName")->setText(name);
        if (withClass)
            child<QLineEdit>(&dialog, "edtClass")->setText(classRef(m_top, QStringLiteral("客户")));
        child<QComboBox>(&dialog, "cbbState")->setCurrentIndex(state);
        // The queued false answers the stop question with no; rows that never ask leave it unused,
        // and init clears the queue.
        m_messenger.answers.enqueue(false);
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.last(), message);
        if (!focus.isEmpty()) {
            QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
            QCOMPARE(m_messenger.shown.last().title, QStringLiteral("系统警告"));
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        } else {
            QCOMPARE(m_messenger.lastKind(), QStringLiteral("question"));
        }
        // After any refusal only the seeded partner remains stored, the typed code is left
        // untouched and the dialog stays open.
        QCOMPARE(storedCodes(), QStringList{QStringLiteral("K00001")});
        QCOMPARE(dialog.codeEdit()->text(), code); // the input stays as typed
        QVERIFY(dialog.isVisible());
    }

    // With automatic codes the dialog proposes "K…" codes, saves and is ready for the next partner.
    void saveAndContinueWithAutoCodes()
    {
        addPartner(QStringLiteral("K00007"), QStringLiteral("旧单位"), m_top);
        m_session->settings().autoCusCode = 1;
        auto list = openList();
        // The list page is the dialog's parent, which is why the new row appears in its grid
        // without a refresh.
        PartnerDialog dialog(*m_session, m_messenger, list.get());
        dialog.prepareAddRecord();
        dialog.show();
        auto* autoCode = child<QCheckBox>(&dialog, "btnAutoCode");
        QVERIFY(autoCode->isChecked());
        QVERIFY(!dialog.codeEdit()->isEnabled());
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("K00008"));
        QVERIFY(!child<QPushButton>(&dialog, "btnEditCode")->isVisible());
        QCOMPARE(child<QComboBox>(&dialog, "cbbState")->currentText(), QStringLiteral("启用"));

        child<QLineEdit>(&dialog, "edtName")->setText(QStringLiteral(" 华夏商贸 "));
        // The quick-code box follows the name as typed, spaces included. What gets stored is the
        // quick code of the trimmed name.
        QCOMPARE(child<QLineEdit>(&dialog, "edtIMCode")->text(), qv::imCode(QStringLiteral(" 华夏商贸 ")));
        child<QLineEdit>(&dialog, "edtPhone")->setText(QStringLiteral(" 010-1 "));
        child<QLineEdit>(&dialog, "edtClass")->setText(classRef(m_mid, QStringLiteral("华东")));
        saveShot(&dialog, QStringLiteral("partner-dialog"));
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，可继续录入下笔记录。"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("K00009")); // the next code at once
        QVERIFY(child<QLineEdit>(&dialog, "edtName")->text().isEmpty());

        const auto stored = qv::PartnerStore(con()).find(QStringLiteral("K00008"));
        QVERIFY(stored);
        QCOMPARE(stored->name, QStringLiteral("华夏商贸"));
        QCOMPARE(stored->phone, QStringLiteral("010-1"));
        QCOMPARE(stored->classId, std::optional<qint64>(m_mid));
        QCOMPARE(stored->imCode, qv::imCode(QStringLiteral("华夏商贸")));
        QCOMPARE(stored->operMan, QStringLiteral("admin"));
        QVERIFY(stored->inUse);
        // A new partner gets YSMONEY and YFMONEY as zero rather than NULL; each is checked both
        // for not being NULL and for its value.
        const auto money =
            con().queryOne(QStringLiteral("SELECT YSMONEY, YFMONEY FROM ZLCUSTOM WHERE CUSCODE=?"),
                           {QStringLiteral("K00008")});
        QVERIFY(!money->isNull(QStringLiteral("YSMONEY")));
        QVERIFY(money->decimal(QStringLiteral("YSMONEY")).isZero());
        QVERIFY(!money->isNull(QStringLiteral("YFMONEY")));
        QVERIFY(money->decimal(QStringLiteral("YFMONEY")).isZero());
        // Shown in the list without a refresh.
        QCOMPARE(codes(list->grid()->model()), (QStringList{"K00007", "K00008"}));

        // Unticking stores the choice and frees the code box.
        autoCode->click();
        QVERIFY(dialog.codeEdit()->isEnabled());
        QVERIFY(dialog.codeEdit()->text().isEmpty());
        QCOMPARE(m_session->settings().autoCusCode, 0);
        QCOMPARE(qv::Settings::load(m_home->path()).autoCusCode, 0);
        autoCode->click();
        QCOMPARE(dialog.codeEdit()->text(), QStringLiteral("K00009"));
        QCOMPARE(qv::Settings::load(m_home->path()).autoCusCode, 1);
    }

    // With auto codes off, the code typed as " A-01 " is stored trimmed as A-01. State index 1
    // triggers the stop question, and answering yes stores the partner as not in use.
    void manualCodeWhenAutoCodesOff()
    {
        PartnerDialog dialog(*m_session, m_messenger);
        dialog.prepareAddRecord();
        dialog.show();
        QVERIFY(!child<QCheckBox>(&dialog, "btnAutoCode")->isChecked());
        QVERIFY(dialog.codeEdit()->isEnabled());
        QVERIFY(dialog.codeEdit()->text().isEmpty());
        fillNew(dialog, QStringLiteral(" A-01 "), QStringLiteral("手工单位"));
        child<QComboBox>(&dialog, "cbbState")->setCurrentIndex(1);
        m_messenger.answers.enqueue(true); // stop it: yes
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，可继续录入下笔记录。"));
        const auto stored = qv::PartnerStore(con()).find(QStringLiteral("A-01"));
        QVERIFY(stored);
        QVERIFY(!stored->inUse);
    }

    // Row 1 is K00002 because the list orders by code. Its fax is written with spaces through SQL
    // to show the dialog trims it on load, so " 8899 " opens as 8899.
    void editThroughList()
    {
        addSample();
        con().exec(QStringLiteral("UPDATE ZLCUSTOM SET CUSFAX='  8899 ' WHERE CUSCODE='K00002'"));
        auto list = openList();
        list->grid()->table()->selectRow(1);
        QString title, phoneLabel, code, fax, klass, state;
        bool codeEnabled = true, renameShown = false, autoEnabled = true;
        // The callback receives the modal edit dialog as a QDialog, copies what it shows into
        // locals and saves. The values are checked after the click returns, since the dialog
        // closes after an edit is saved.
        qvtest::ModalDriver driver([&](QDialog* d) {
            title = d->windowTitle();
            phoneLabel = child<QLabel>(d, "lbPhone")->text();
            code = child<QLineEdit>(d, "edtCode")->text();
            codeEnabled = child<QLineEdit>(d, "edtCode")->isEnabled();
            renameShown = child<QPushButton>(d, "btnEditCode")->isVisible();
            autoEnabled = child<QCheckBox>(d, "btnAutoCode")->isEnabled();
            fax = child<QLineEdit>(d, "edtFax")->text();
            klass = child<QLineEdit>(d, "edtClass")->text();
            state = child<QComboBox>(d, "cbbState")->currentText();
            child<QLineEdit>(d, "edtAddr")->setText(QStringLiteral(" 南京路1号 "));
            child<QLineEdit>(d, "edtName")->setText(QStringLiteral("东方贸易二厂"));
            child<QPushButton>(d, "btnSave")->click();
        });
        list->button(QStringLiteral("btnMod"))->click();
        QVERIFY(driver.acted());
        QCOMPARE(title, QStringLiteral("修改记录"));
        QCOMPARE(phoneLabel, QStringLiteral("联系电话")); // the list's caption
        QCOMPARE(code, QStringLiteral("K00002"));
        // When editing, the code box is disabled and the auto-code box too; a code can only change
        // through btnEditCode, which is visible.
        QVERIFY(!codeEnabled);
        QVERIFY(renameShown);
        QVERIFY(!autoEnabled);
        QCOMPARE(fax, QStringLiteral("8899"));
        QCOMPARE(klass, classRef(m_mid, QStringLiteral("华东")));
        QCOMPARE(state, QStringLiteral("启用"));
        QCOMPARE(m_messenger.last(), QStringLiteral("保存成功，即将关闭该窗口。"));
        // Row 1 is updated in place with the trimmed address and a recomputed quick code, and the
        // row count stays 4, so the edit did not add a row.
        QCOMPARE(cell(*list, 1, "CUSADDR"), QStringLiteral("南京路1号"));
        QCOMPARE(cell(*list, 1, "IMCODE"), qv::imCode(QStringLiteral("东方贸易二厂")));
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(qv::PartnerStore(con()).find(QStringLiteral("K00002"))->addr, QStringLiteral("南京路1号"));
    }

    // Changing or deleting with no rows gives a warning, with a different text for each button.
    void editOrDeleteEmptyList_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("change") << QStringLiteral("btnMod") << QStringLiteral("当前没有往来单位资料记录。");
        QTest::newRow("delete") << QStringLiteral("btnDel") << QStringLiteral("当前没有记录。");
    }
    void editOrDeleteEmptyList()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        auto list = openList();
        list->button(button)->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), message);
        // A single message proves no edit dialog or delete question followed the warning.
        QCOMPARE(m_messenger.shown.size(), 1);
    }

    // A partner named on a bill is refused outright, and the queued answer goes unused. Otherwise
    // the delete question decides. On yes, K00002 is removed from both the table and the grid,
    // leaving K00001, K00003 and K00004.
    void remove_data()
    {
        QTest::addColumn<bool>("onBill");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("named on a bill")
            << true << true << QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。")
            << QStringList{"K00001", "K00002", "K00003", "K00004"};
        QTest::newRow("answered no") << false << false << QStringLiteral("是否真的要删除当前选中的信息。")
                                     << QStringList{"K00001", "K00002", "K00003", "K00004"};
        QTest::newRow("answered yes") << false << true << QStringLiteral("是否真的要删除当前选中的信息。")
                                      << QStringList{"K00001", "K00003", "K00004"};
    }
    void remove()
    {
        QFETCH(bool, onBill);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        addSample();
        if (onBill)
            con().exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, CUSCODE) VALUES ('CK.1', 'K00002')"));
        auto list = openList();
        list->grid()->table()->selectRow(1);
        m_messenger.answers.enqueue(answer);
        list->button(QStringLiteral("btnDel"))->click();
        QCOMPARE(m_messenger.last(), message);
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(storedCodes(), left);
        QCOMPARE(codes(list->grid()->model()), left);
    }

    // An empty optional is a cancelled input box; cancel and a blank entry both end silently with
    // nothing changed. A taken code gets a second message. A new code renames the partner and the
    // bill's CUSCODE.
    void renameCode_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("billCode");
        QTest::newRow("cancel") << std::optional<QString>() << QString() << QStringLiteral("K00002");
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << QString()
                               << QStringLiteral("K00002");
        QTest::newRow("taken") << std::optional<QString>(QStringLiteral("K00001"))
                               << QStringLiteral("系统已存在该编码，请输入另一个。")
                               << QStringLiteral("K00002");
        QTest::newRow("renamed") << std::optional<QString>(QStringLiteral("KX-2"))
                                 << QStringLiteral("编码修改成功，刷新往来单位资料窗口将会看到已修改的编码。")
                                 << QStringLiteral("KX-2");
    }
    // The bill's CUSNAME differs from the partner's name, so the test shows a rename changes only
    // the code on bills and leaves their names alone.
    void renameCode()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, message);
        QFETCH(QString, billCode);
        addSample();
        con().exec(
            QStringLiteral("INSERT INTO BUSBILL (BILLCODE, CUSCODE, CUSNAME) VALUES ('CK.1', 'K00002', "
                           "'旧名称')"));
        PartnerDialog dialog(*m_session, m_messenger);
        dialog.prepareEditRecord(QStringLiteral("K00002"));
        dialog.show();
        // The answer is queued before the click because the click opens the input box and reads
        // from this queue at once.
        m_messenger.inputs.enqueue(answer);
        child<QPushButton>(&dialog, "btnEditCode")->click();
        QCOMPARE(m_messenger.shown.first().kind, QStringLiteral("input"));
        QCOMPARE(m_messenger.shown.first().title, QStringLiteral("编码修改"));
        QCOMPARE(m_messenger.shown.first().message, QStringLiteral("请输入一个新的编码"));
        // One message means only the input box was shown; a refusal or a success adds a second.
        QCOMPARE(m_messenger.shown.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QCOMPARE(m_messenger.last(), message);
        const auto bill = con().queryOne(QStringLiteral("SELECT CUSCODE, CUSNAME FROM BUSBILL"));
        QCOMPARE(bill->text(QStringLiteral("CUSCODE")).trimmed(), billCode);
        QCOMPARE(bill->text(QStringLiteral("CUSNAME")).trimmed(), QStringLiteral("旧名称"));
        const bool renamed = billCode != QStringLiteral("K00002");
        QCOMPARE(storedCodes().contains(QStringLiteral("KX-2")), renamed);
        QCOMPARE(storedCodes().contains(QStringLiteral("K00002")), !renamed);
        // After a successful rename the dialog closes and its code box holds the new code;
        // otherwise it stays open on K00002.
        QCOMPARE(dialog.isVisible(), !renamed);
        QCOMPARE(dialog.codeEdit()->text(), renamed ? QStringLiteral("KX-2") : QStringLiteral("K00002"));
    }

    // Every quick code is set to OLD, then N9 runs with row 2 selected. K00001 in row 0 is then
    // regenerated, so the action covers every partner, not just the selected one.
    void quickCodes()
    {
        addSample();
        con().exec(QStringLiteral("UPDATE ZLCUSTOM SET IMCODE='OLD'"));
        auto list = openList();
        list->grid()->table()->selectRow(2);
        child<QAction>(list.get(), "N9")->trigger();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("生成拼音简码成功。刷新后可看到效果"));
        const auto r = con().queryOne(QStringLiteral("SELECT IMCODE FROM ZLCUSTOM WHERE CUSCODE='K00001'"));
        QCOMPARE(r->text(QStringLiteral("IMCODE")).trimmed(), qv::imCode(QStringLiteral("华新公司")));
        // Not reopened: the new codes show after a refresh; the cursor is back on the first row.
        QCOMPARE(cell(*list, 0, "IMCODE"), QStringLiteral("OLD"));
        QCOMPARE(list->grid()->table()->currentIndex().row(), 0);

        // With the table emptied and the page refreshed, the same action warns instead of running;
        // the messenger is cleared so last() reads only this warning.
        con().exec(QStringLiteral("DELETE FROM ZLCUSTOM"));
        list->RefreshRecord();
        m_messenger.clear();
        child<QAction>(list.get(), "N9")->trigger();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有往来单位记录。"));
    }

    // The picker offers partners in use only; the key search keeps case.
    void pickerSearch_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("node"); // chosen before the search; empty: root
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no key") << QString() << QString() << QStringList{"K00001", "K00002", "K00003"};
        QTest::newRow("class") << QString() << QStringLiteral("华东") << QStringList{"K00002", "K00003"};
        QTest::newRow("lower-case quick code") << QStringLiteral("hx") << QString() << QStringList{};
        QTest::newRow("upper-case quick code") << QStringLiteral("HX") << QString() << QStringList{"K00001"};
        QTest::newRow("key ignores the class")
            << QStringLiteral("HX") << QStringLiteral("上海") << QStringList{"K00001"};
        QTest::newRow("contact") << QStringLiteral("王五") << QString() << QStringList{"K00001"};
        QTest::newRow("quote") << QStringLiteral("'") << QString() << QStringList{"K00003"};
        QTest::newRow("not in use") << QStringLiteral("停业") << QString() << QStringList{};
    }
    // The window must be active for the focus change to remove the hint before the key is typed.
    // The search itself runs on Return in the search box.
    void pickerSearch()
    {
        QFETCH(QString, key);
        QFETCH(QString, node);
        QFETCH(QStringList, shown);
        addSample();
        PartnerPickerDialog picker(*m_session, m_messenger);
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("往来单位选择"));
        if (!node.isEmpty())
            picker.classTree()->setCurrentItem(findNode(picker.classTree(), node));
        if (!key.isEmpty()) {
            picker.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&picker));
            picker.searchEdit()->setFocus();
            QVERIFY(!picker.isHintShown());
            QVERIFY(picker.searchEdit()->text().isEmpty());
            picker.searchEdit()->setText(key);
            QTest::keyClick(picker.searchEdit(), Qt::Key_Return);
        }
        QCOMPARE(codes(picker.grid()->model()), shown);
        // The count label must agree with the grid, e.g. three rows give 当前3条.
        QCOMPARE(child<QLabel>(&picker, "lbCount")->text(), QStringLiteral("当前%1条").arg(shown.size()));
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // The hint shows in grey whenever the box is empty and the grid holds focus. Focusing the box
    // clears it and turns the text black. Down arrow brings the hint back even over typed text,
    // and moves focus to the grid.
    void pickerHint()
    {
        PartnerPickerDialog picker(*m_session, m_messenger);
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QLineEdit* edit = picker.searchEdit();
        picker.grid()->table()->setFocus();
        QCOMPARE(edit->text(), PartnerPickerDialog::kHint);
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::gray));
        edit->setFocus();
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::black));
        // Enter on a blank box searches nothing and shows no message.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(m_messenger.shown.isEmpty());
        picker.grid()->table()->setFocus();
        QCOMPARE(edit->text(), PartnerPickerDialog::kHint);
        // The arrow-down key restores the hint and moves to the grid.
        edit->setFocus();
        edit->setText(QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), PartnerPickerDialog::kHint);
        QCOMPARE(QApplication::focusWidget(), picker.grid()->table());
        saveShot(&picker, QStringLiteral("partner-picker"));
    }

    // With a page size of 2 and three partners in use, page 0 shows K00001 and K00002 and page 1
    // shows K00003. Page 2 is empty, and next stops there. pageIndex counts from 0, while lbPage
    // shows index 1 as 第2页.
    void pickerPaging()
    {
        addSample();
        m_session->settings().iPageSize = 2;
        PartnerPickerDialog picker(*m_session, m_messenger);
        picker.load();
        auto* next = child<QToolButton>(&picker, "btnNextPage");
        auto* previous = child<QToolButton>(&picker, "btnUpPage");
        QCOMPARE(codes(picker.grid()->model()), (QStringList{"K00001", "K00002"}));
        QCOMPARE(child<QLabel>(&picker, "lbTotal")->text(), QStringLiteral("每页2条"));
        next->click();
        QCOMPARE(child<QLabel>(&picker, "lbPage")->text(), QStringLiteral("第2页"));
        QCOMPARE(codes(picker.grid()->model()), QStringList{"K00003"});
        next->click();
        QCOMPARE(picker.pageIndex(), 2);
        QCOMPARE(picker.rowCount(), 0);
        next->click(); // no further than one empty page
        QCOMPARE(picker.pageIndex(), 2);
        previous->click();
        QCOMPARE(codes(picker.grid()->model()), QStringList{"K00003"});
        previous->click();
        // Previous on page 0 keeps pageIndex at 0 and reloads the first page rather than failing.
        previous->click(); // stays on the first page and reloads it
        QCOMPARE(picker.pageIndex(), 0);
        QCOMPARE(codes(picker.grid()->model()), (QStringList{"K00001", "K00002"}));
    }

    // A caller opens the picker modally and takes the chosen partner's texts.
    void pickerChooseIntoCaller()
    {
        addSample();
        con().exec(
            QStringLiteral("UPDATE ZLCUSTOM SET CUSADDR=' 北京路 ', CUSPHONE='123 ' WHERE CUSCODE='K00002'"));
        PartnerPickerDialog picker(*m_session, m_messenger);
        qvtest::ModalDriver driver([](QDialog* d) {
            auto* p = qobject_cast<PartnerPickerDialog*>(d);
            p->grid()->table()->setFocus();
            p->grid()->table()->selectRow(1);
            QTest::keyClick(p->grid()->table(), Qt::Key_Return); // Enter in the grid chooses
        });
        QVERIFY(picker.choose());
        QVERIFY(driver.acted());
        QVERIFY(picker.m_chosen);
        const auto row = picker.chosen();
        QVERIFY(row);
        // What a bill's partner box receives.
        const QString reference = row->text(QStringLiteral("CUSCODE")).trimmed() + QLatin1Char(')') +
                                  row->text(QStringLiteral("CUSNAME")).trimmed();
        QCOMPARE(reference, QStringLiteral("K00002)东方贸易"));
        QCOMPARE(row->text(QStringLiteral("CUSADDR")).trimmed(), QStringLiteral("北京路"));

        // Closing without a choice.
        PartnerPickerDialog again(*m_session, m_messenger);
        // Closing with btnClose makes choose() return false and leaves no chosen row.
        qvtest::ModalDriver closer([](QDialog* d) { child<QToolButton>(d, "btnClose")->click(); });
        QVERIFY(!again.choose());
        QVERIFY(!again.m_chosen);
        QVERIFY(!again.chosen());
    }

    // 新增 in the picker adds one partner and picks it: the dialog closes at the save, without the
    // "continue" message, and the picker returns the new row.
    void pickerAddsAndChooses()
    {
        addSample();
        m_session->settings().autoCusCode = 1;
        PartnerPickerDialog picker(*m_session, m_messenger);
        QString seen;
        qvtest::ModalDriver driver([&](QDialog* d) {
            QTimer::singleShot(0, d, [&, d] {
                // The partner dialog is the modal one by then.
                QTimer::singleShot(100, [&] {
                    auto* e = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    seen = e ? e->objectName() : QString();
                    // The callback gives up unless the active modal widget is the edit dialog, so
                    // the later check on seen reports what was actually open.
                    if (seen != QLatin1String("frmEditCustom"))
                        return;
                    child<QLineEdit>(e, "edtName")->setText(QStringLiteral("新客户"));
                    child<QLineEdit>(e, "edtClass")->setText(classRef(m_top, QStringLiteral("客户")));
                    child<QPushButton>(e, "btnSave")->click();
                });
                child<QToolButton>(d, "btnAddUnit")->click();
            });
        });
        QVERIFY(picker.choose());
        QCOMPARE(seen, QStringLiteral("frmEditCustom"));
        const auto row = picker.chosen();
        QVERIFY(row);
        QCOMPARE(row->text(QStringLiteral("CUSNAME")).trimmed(), QStringLiteral("新客户"));
        // The save-and-continue message must be absent: when the picker adds a partner, the dialog
        // closes at the save instead of staying open for another.
        QVERIFY(!m_messenger.texts("information").contains(QStringLiteral("保存成功，可继续录入下笔记录。")));
        QVERIFY(qv::PartnerStore(con()).find(row->text(QStringLiteral("CUSCODE")).trimmed()));
    }

    // selectClicked is called without running the picker modally; with no partners it warns and
    // leaves m_chosen unset.
    void pickerChooseFromEmptyList()
    {
        PartnerPickerDialog picker(*m_session, m_messenger);
        picker.load();
        picker.selectClicked();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("没有客户信息。"));
        QVERIFY(!picker.m_chosen);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot in order; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPartnerList)
#include "tst_partnerlist.moc"

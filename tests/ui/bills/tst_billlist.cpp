/*
 * Drives the bill list pages for the four bill kinds (stock-in, stock-out, transfer and stock
 * count) and the bill line picker dialog through their widgets, and checks what they show, store
 * and post. The inherited session fixture opens one session for the whole run. init empties the
 * bill and stock tables before each test. store saves bills straight through BillStore, and open
 * builds and shows the page for a kind. Tests then click tool buttons, trigger pop-up actions or
 * pick radio buttons, and read the outcome from the header grid's model, the line grid, the
 * database and the messages recorded by m_messenger. Questions and input prompts take their
 * replies from the messenger's answers and inputs queues, and modal dialogs are handled by a
 * ModalDriver created before the click that opens them.
 */
#include "ModalDriver.h"
#include "ui/printing/TemplateManagerDialog.h"
#include "ScreenShot.h"
#include "SessionFixture.h"

#include "services/bills/BillStore.h"
#include "services/session/Session.h"
#include "services/stock/StockPosting.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"
#include "ui/bills/TransferBillListPage.h"
#include "ui/bills/StockInBillListPage.h"
#include "ui/bills/StockCountBillListPage.h"
#include "ui/bills/StockOutBillListPage.h"
#include "ui/bills/BillLinePickerDialog.h"
#include "ui/bills/UnauditedRowDelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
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

using namespace qv;
using qvtest::saveShot;

// Lets BillKind travel in a QVariant, which QTest::addColumn and QFETCH need for the kind columns
// of the data-driven tests.
Q_DECLARE_METATYPE(qv::BillKind)

namespace {

// Maps each bill kind to its concrete list page, built over the same session and messenger, so one
// test body can run against every kind.
std::unique_ptr<BillListPage> makeList(BillKind kind, Session& s, Messenger& m)
{
    switch (kind) {
    case BillKind::StockIn:
        return std::make_unique<StockInBillListPage>(s, m);
    case BillKind::StockOut:
        return std::make_unique<StockOutBillListPage>(s, m);
    case BillKind::Transfer:
        return std::make_unique<TransferBillListPage>(s, m);
    case BillKind::StockCount:
        return std::make_unique<StockCountBillListPage>(s, m);
    }
    return nullptr;
}

} // namespace

// Test class; it inherits the fixture privately, which gives it con(), m_session, m_messenger and
// m_home. The private helpers seed bills and query the page, and every private slot is run as a
// test by QTest.
class TstBillList : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

    QString store(BillKind kind, const QDate& date = QDate::currentDate(), const QString& cusName = QString(),
                  const QString& billMan = QStringLiteral("张三"), int lines = 1)
    {
        // Builds a bill whose header fills the single warehouse as well as the out and in
        // warehouses, so the same helper serves business, transfer and count kinds. It returns the
        // code that saveNew assigns.
        Bill b;
        b.header.kind = kind;
        b.header.date = date;
        b.header.billMan = billMan;
        b.header.cusName = cusName;
        b.header.warehouse = QStringLiteral("总仓");
        b.header.outWarehouse = QStringLiteral("总仓");
        b.header.inWarehouse = QStringLiteral("分仓");
        // The header totals are fixed at 120 and do not scale with the number of lines.
        b.header.ysMoney = Decimal::fromInt(120);
        b.header.getedMoney = Decimal::fromInt(120);
        // Each line i gets sequence number i and product code SPi, with quantity 10 at price 12
        // for an amount of 120. With lines = 3 the codes are SP1, SP2 and SP3, which the picker
        // tests select by row.
        for (int i = 1; i <= lines; ++i) {
            BillLine l;
            l.sh = i;
            l.spCode = QStringLiteral("SP%1").arg(i);
            l.spName = QStringLiteral("商品%1").arg(i);
            l.qty = Decimal::fromInt(10);
            l.price = Decimal::fromInt(12);
            l.discPrice = Decimal::fromInt(12);
            l.amount = Decimal::fromInt(120);
            b.lines.append(l);
        }
        // The bill is saved as the admin operator and under the bill's own date, so a bill dated
        // 2024-03-03 falls into a March 2024 search.
        return BillStore(con()).saveNew(b, QStringLiteral("admin"), date);
    }

    // Creates, sizes and shows a page for the kind. The caller owns the page through the
    // unique_ptr, and it is destroyed at the end of the test.
    std::unique_ptr<BillListPage> open(BillKind kind)
    {
        auto list = makeList(kind, *m_session, m_messenger);
        list->resize(1200, 700);
        list->show();
        // Runs pending events so the work the page does once it is shown has finished before the
        // test reads the grid or the labels.
        QCoreApplication::processEvents();
        return list;
    }

    static QToolButton* tool(QWidget* form, const char* name)
    {
        return form->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // Reads the text of a named label on the form, for example the page label lbPage or the
    // counter lbCount.
    static QString label(QWidget* form, const char* name)
    {
        return form->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Returns the trimmed BILLCODE of every header row in model order, so comparisons follow the
    // order the page displays, with the later-dated or later-stored bill first in the expectations
    // below.
    static QStringList codes(BillListPage& list)
    {
        QStringList out;
        for (const db::Row& r : list.grid()->model()->rows())
            out << r.text("BILLCODE").trimmed();
        return out;
    }
    // Reads ISSH for one bill straight from the given header table, so audit results are checked
    // against the database and not against the grid.
    bool audited(const QString& table, const QString& code)
    {
        return con()
            .queryOne(QStringLiteral("SELECT ISSH FROM %1 WHERE BILLCODE=?").arg(table), {code})
            ->boolean("ISSH");
    }
    // Selects the header row of a bill (the line grid follows).
    static void select(BillListPage& list, const QString& code)
    {
        // Finds the bill's row through the model order that codes() returns, then selects that row
        // in the view so the page loads that bill's lines.
        const int r = codes(list).indexOf(code);
        QVERIFY2(r >= 0, qPrintable(code));
        list.grid()->table()->selectRow(r);
        QCoreApplication::processEvents();
    }
    // Sets both date pickers and clicks search, so the range is applied the same way a user would
    // apply it.
    void searchRange(BillListPage& list, const QDate& begin, const QDate& end)
    {
        list.findChild<QDateEdit*>("dt1")->setDate(begin);
        list.findChild<QDateEdit*>("dt2")->setDate(end);
        list.findChild<QPushButton*>("btnSearch")->click();
    }

private Q_SLOTS:
    // Runs once before all tests. The session is opened and the admin's rights are loaded before
    // any page is built, because the pages read rights when they are created.
    void initTestCase()
    {
        // Stops the application from quitting when the last shown window or dialog closes between
        // tests.
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        actAs(QStringLiteral("admin"));
        m_session->rights.load(con(), QStringLiteral("admin"));
    }

    // Runs before each test function and each data row. It deletes every bill header, bill line
    // and stock row, so bill counts, paging and stock quantities start from zero.
    void init()
    {
        for (const char* table :
             {"BUSBILL", "BUSBILL_2", "DBBILL", "DBBILL_2", "PDBILL", "PDBILL_2", "STOCKINFO"})
            con().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        // Restores the page size, because paging changes it through the session settings.
        m_session->settings().iPageSize = 50;
        // Removes the GridDB folder under the fixture's home, so no grid state saved by one test
        // is read by the next.
        QDir(m_home->file(QStringLiteral("GridDB"))).removeRecursively();
        // Clears the recorded messages as well as the queued question answers and input texts, so
        // the lastKind and last checks only see messages raised by the current test.
        m_messenger.clear();
        m_messenger.answers.clear();
        m_messenger.inputs.clear();
    }

    // One row per kind: the expected window title, the module menu name, and whether the kind is a
    // business bill with a partner and a settled state.
    void toolbarAndMenus_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("business");
        QTest::newRow("stock-in") << BillKind::StockIn << "入库单据管理"
                                  << "mmCKJH" << true;
        QTest::newRow("stock-out") << BillKind::StockOut << "出库单据管理"
                                   << "mmSXCH" << true;
        QTest::newRow("transfer") << BillKind::Transfer << "仓库调货管理"
                                  << "mmCKDB" << false;
        QTest::newRow("count") << BillKind::StockCount << "仓库盘点管理"
                               << "mmCKPD" << false;
    }
    // Checks the empty page as it opens: the toolbar captions, the pop-up menu, the shortcuts, the
    // search panel defaults, the paging labels and the search field box.
    void toolbarAndMenus()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, module);
        QFETCH(bool, business);
        // Taken before the page opens so the month check below can tell which day the page used if
        // midnight passes meanwhile.
        const QDate openedOn = QDate::currentDate();
        auto list = open(kind);
        QCOMPARE(list->windowTitle(), title);
        QCOMPARE(list->moduleMenuName(), module);
        // The add caption is padded with spaces, so the comparison is exact and includes the
        // padding. Every listed button must exist, be visible and be enabled for admin.
        const QList<std::pair<const char*, QString>> captions = {
            {"btnAdd", "    新建    "}, {"btnMod", "修改"},   {"btnDel", "删除"},   {"btnView", "查看"},
            {"btnRefresh", "刷新"},     {"btnExcel", "导出"}, {"btnPrint", "打印"}, {"btnSh", "审核"},
            {"btnNoSh", "去审"},        {"btnSet", "更多"},   {"btnClose", "退出"}};
        for (const auto& [name, caption] : captions) {
            QToolButton* b = tool(list.get(), name);
            QVERIFY2(b, name);
            QCOMPARE(b->text(), caption);
            QVERIFY2(b->isVisible() && b->isEnabled(), name);
        }
        // btnClass exists on the form but stays hidden on every bill kind.
        QVERIFY(!tool(list.get(), "btnClass")->isVisible());

        // Separators are skipped, so only the entry captions are compared in order.
        QStringList entries;
        for (QAction* a : list->popupMenu()->actions())
            if (!a->isSeparator())
                entries << a->text();
        QStringList expected = {"新增单据",      "修改单据", "删除单据",     "查看单据",     "刷新单据",
                                "导出EXCEL文件", "打印报表", "审核当前单据", "去审当前单据", "关闭当前窗口"};
        // Business kinds get one extra copy entry right after the new entry, which shifts the rest
        // of the list by one.
        if (business)
            expected.insert(1, QStringLiteral("复制新增"));
        QCOMPARE(entries, expected);
        // N10 audits, N11 un-audits and N3 deletes, as the later tests that trigger them show.
        QCOMPARE(list->findChild<QAction*>("N10")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(list->findChild<QAction*>("N11")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(list->findChild<QAction*>("N3")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QCOMPARE(list->findChild<QAction*>("N9")->text(), QStringLiteral("表格列设置"));
        QCOMPARE(list->findChild<QAction*>("mmDefault")->text(), QStringLiteral("恢复默认表格列宽度"));

        // The search panel with the current month (of the day the list opened, should midnight have passed).
        const QDate shownFrom = list->findChild<QDateEdit*>("dt1")->date();
        // If dt1 is still the first of the opening day's month, that day is used. Otherwise the
        // page opened after midnight on a new month and the current date is used. For example, a
        // page opened on 31 March that shows 1 April is checked against April.
        const QDate today =
            shownFrom == QDate(openedOn.year(), openedOn.month(), 1) ? openedOn : QDate::currentDate();
        QCOMPARE(shownFrom, QDate(today.year(), today.month(), 1));
        QCOMPARE(list->findChild<QDateEdit*>("dt2")->date(),
                 QDate(today.year(), today.month(), today.daysInMonth()));
        QCOMPARE(list->searchObj().state, BillState::All);
        QCOMPARE(list->findChild<QCheckBox*>("cbxLike")->text(), QStringLiteral("确精查询"));
        QCOMPARE(list->findChild<QPushButton*>("btnSearch")->text(), QStringLiteral("查询(&S)"));
        QVERIFY(list->findChild<QRadioButton*>("btnAll")->isChecked());
        // The settled and unsettled radio buttons exist only on business kinds, so the pointer
        // checks match the business flag.
        QCOMPARE(list->findChild<QRadioButton*>("btnOvered") != nullptr, business);
        QCOMPARE(list->findChild<QRadioButton*>("btnNoOver") != nullptr, business);
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第1页"));
        QCOMPARE(label(list.get(), "lbTotal"), QStringLiteral("每页50条"));
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前0条"));
        // With no bills stored, the grid shows its empty text, and the page label starts at page 1
        // with 50 rows per page, as set in init.
        QVERIFY(list->grid()->isEmptyTextShown());

        // The field box lists the kind's columns.
        list->FillComboBoxField();
        QStringList fields;
        for (const SearchField& f : list->searchFields())
            fields << f.column;
        // The field list is filled on demand by FillComboBoxField. Transfers list their column
        // INCK first, and all other kinds list CKNAME first.
        QCOMPARE(fields.first(),
                 kind == BillKind::Transfer ? QStringLiteral("INCK") : QStringLiteral("CKNAME"));
        QVERIFY(fields.contains(QStringLiteral("BillCode")));
        // Only business kinds can be searched by CusName, and the combo box holds exactly one
        // entry per search field.
        QCOMPARE(fields.contains(QStringLiteral("CusName")), business);
        QCOMPARE(list->findChild<PopupComboBox*>("cbbField")->count(), fields.size());
        saveShot(list.get(), QStringLiteral("billlist-empty-") + module);
    }

    // yearRange computes the first two items from the begin date (2024-03-15 gives 2023 and 2025).
    // The last three are computed from the fixed today of 2026-01-01, giving 2026, 2025 and 2024.
    void yearShortcuts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<int>("year");
        const QDate b(2024, 3, 15);
        const int now = 2026; // the year of the fixed "today" that yearShortcuts passes
        QTest::newRow("上一年") << "上一年" << b << 2023;
        QTest::newRow("下一年") << "下一年" << b << 2025;
        QTest::newRow("今年") << "今年" << b << now;
        QTest::newRow("去年") << "去年" << b << now - 1;
        QTest::newRow("前年") << "前年" << b << now - 2;
    }
    // Every year item must yield the whole calendar year, from 1 January to 31 December.
    void yearShortcuts()
    {
        QFETCH(QString, item);
        QFETCH(QDate, begin);
        QFETCH(int, year);
        const auto [from, to] = BillListPage::yearRange(item, begin, QDate(2026, 1, 1));
        QCOMPARE(from, QDate(year, 1, 1));
        QCOMPARE(to, QDate(year, 12, 31));
    }

    // monthRange maps a month item and a year to a closed date range. The month rows check month
    // ends of 31, 30, 29 and 28 days, and the last three rows check the whole year and its two
    // halves.
    void monthShortcuts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("1月份") << "1月份" << 2024 << QDate(2024, 1, 1) << QDate(2024, 1, 31);
        // 2024 is a leap year, so February ends on the 29th, while 2023 ends it on the 28th.
        QTest::newRow("leap 2月份") << "2月份" << 2024 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("2月份") << "2月份" << 2023 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("4月份") << "4月份" << 2024 << QDate(2024, 4, 1) << QDate(2024, 4, 30);
        QTest::newRow("12月份") << "12月份" << 2024 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("全年") << "全年" << 2024 << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("上半年") << "上半年" << 2024 << QDate(2024, 1, 1) << QDate(2024, 6, 30);
        QTest::newRow("下半年") << "下半年" << 2024 << QDate(2024, 7, 1) << QDate(2024, 12, 31);
    }
    // Calls the static function directly, without a page, so the date arithmetic is checked on its
    // own.
    void monthShortcuts()
    {
        QFETCH(QString, item);
        QFETCH(int, year);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto [b, e] = BillListPage::monthRange(item, year);
        QCOMPARE(b, from);
        QCOMPARE(e, to);
    }

    // The shortcuts move the pickers and search; "上一年" twice goes back two years.
    void shortcutsSearch()
    {
        // The bills are dated July 2024, March 2024 and May 2022, so each range below matches one
        // known subset.
        const QString july = store(BillKind::StockIn, QDate(2024, 7, 3));
        const QString march = store(BillKind::StockIn, QDate(2024, 3, 3));
        const QString older = store(BillKind::StockIn, QDate(2022, 5, 1));
        auto list = open(BillKind::StockIn);
        searchRange(*list, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(codes(*list), QStringList{march});
        // A month item takes its year from the current range (2024 here), moves both pickers and
        // searches at once, leaving only the July bill.
        list->chooseMonth(QStringLiteral("下半年"));
        QCOMPARE(list->findChild<QDateEdit*>("dt1")->date(), QDate(2024, 7, 1));
        QCOMPARE(list->findChild<QDateEdit*>("dt2")->date(), QDate(2024, 12, 31));
        QCOMPARE(codes(*list), QStringList{july});
        list->chooseMonth(QStringLiteral("全年"));
        // The whole year 2024 holds both 2024 bills, with the later date listed first.
        QCOMPARE(codes(*list), (QStringList{july, march}));
        list->chooseYear(QStringLiteral("上一年"));
        list->chooseYear(QStringLiteral("上一年"));
        // Each year step moves the range by one year: 2024 becomes 2023, then 2022, where only the
        // May 2022 bill lies. searchObj and the pickers agree on the new range.
        QCOMPARE(list->searchObj().beginDate, QDate(2022, 1, 1));
        QCOMPARE(list->findChild<QDateEdit*>("dt2")->date(), QDate(2022, 12, 31));
        QCOMPARE(codes(*list), QStringList{older});
        // Going forward one year to 2023 and then choosing March searches 2023-03-01 to
        // 2023-03-31, where no bill was stored.
        list->chooseYear(QStringLiteral("下一年"));
        list->chooseMonth(QStringLiteral("3月份"));
        QCOMPARE(list->searchObj().beginDate, QDate(2023, 3, 1));
        QVERIFY(codes(*list).isEmpty());
    }

    // Each row sets a search field (or none), a key, the exact checkbox and a state radio button,
    // and gives the bills expected back under their short names.
    void searchPanel_data()
    {
        QTest::addColumn<QString>("field"); // column name, empty for none
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("state");    // radio button
        QTest::addColumn<QString>("expected"); // names of the bills, newest code first
        QTest::newRow("all of march") << ""
                                      << "" << false << "btnAll"
                                      << "b3,b2,b1";
        // The exact search matches only the partner O'Brien itself, and the apostrophe in the key
        // must not break the query.
        QTest::newRow("exact partner with a quote") << "CusName"
                                                    << "O'Brien" << true << "btnAll"
                                                    << "b1";
        // The contains search also matches the partner whose name starts with O'Brien and goes on
        // after it.
        QTest::newRow("partner contains a quote") << "CusName"
                                                  << "O'Brien" << false << "btnAll"
                                                  << "b2,b1";
        QTest::newRow("handler exact") << "BILLMan"
                                       << "李四" << true << "btnAll"
                                       << "b3";
        // Only b2 is marked audited in the body, so the audited button returns b2 and the
        // unaudited button returns b3 and b1.
        QTest::newRow("audited") << ""
                                 << "" << false << "btnShed"
                                 << "b2";
        QTest::newRow("unaudited") << ""
                                   << "" << false << "btnNotSh"
                                   << "b3,b1";
        // The contains search and the unaudited state together: the key O'B matches b1 and b2, and
        // b2 is audited, which leaves b1.
        QTest::newRow("unaudited with a quote") << "CusName"
                                                << "O'B" << false << "btnNotSh"
                                                << "b1";
        // A percent sign in a contains search is matched as a character and not as a wildcard, so
        // no bill is returned.
        QTest::newRow("nothing matches") << "CusName"
                                         << "%" << false << "btnAll"
                                         << "";
    }
    // Stores three March stock-in bills plus two decoys, sets the panel from the data row and
    // searches March 2024. It then checks the rows, the like flag, the counter, the column widths
    // and the line grid.
    void searchPanel()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QString, state);
        QFETCH(QString, expected);
        // Maps short names to stored codes so the data rows can name bills before their codes
        // exist.
        QHash<QString, QString> names;
        names["b1"] = store(BillKind::StockIn, QDate(2024, 3, 2), QStringLiteral("O'Brien"));
        names["b2"] = store(BillKind::StockIn, QDate(2024, 3, 9), QStringLiteral("O'Brien 商行"));
        names["b3"] =
            store(BillKind::StockIn, QDate(2024, 3, 31), QStringLiteral("华东"), QStringLiteral("李四"));
        // Decoys with the same partner: one in April, outside the range, and one stock-out bill,
        // of another kind. Neither may show up in any row's result.
        store(BillKind::StockIn, QDate(2024, 4, 1), QStringLiteral("O'Brien"));
        store(BillKind::StockOut, QDate(2024, 3, 9), QStringLiteral("O'Brien"));
        // b2 is marked audited directly in the table, so the audited and unaudited rows can split
        // the March bills.
        con().exec("UPDATE BUSBILL SET ISSH=TRUE WHERE BILLCODE=?", {names["b2"]});

        auto list = open(BillKind::StockIn);
        // The state button is clicked before the search, so the search is run with that state.
        list->findChild<QRadioButton*>(state)->click();
        if (!field.isEmpty()) {
            list->FillComboBoxField();
            int index = -1;
            for (int i = 0; i < list->searchFields().size(); ++i)
                if (list->searchFields().at(i).column == field)
                    index = i;
            QVERIFY(index >= 0);
            list->findChild<PopupComboBox*>("cbbField")->setCurrentIndex(index);
        }
        list->findChild<QLineEdit*>("edtKey")->setText(key);
        // The checkbox means an exact search, so checking it turns off the page's like search, as
        // the comparison below shows.
        list->findChild<QCheckBox*>("cbxLike")->setChecked(exact);
        searchRange(*list, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QStringList got;
        // names.key falls back to the code itself, so an unexpected bill shows up in the failure
        // message under its real code.
        for (const QString& c : codes(*list))
            got << names.key(c, c);
        QCOMPARE(got.join(','), expected);
        QCOMPARE(list->searchObj().like, !exact);
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前%1条").arg(got.size()));
        QVERIFY(m_messenger.shown.isEmpty());
        // Bill codes and time stamps show whole, whatever the font.
        for (const char* field : {"BILLCODE", "INPUTDATE", "LASTDATE"}) {
            QTableView* table = list->grid()->table();
            const int column = list->grid()->model()->columnOfField(QLatin1String(field));
            QVERIFY(column >= 0);
            // The samples are the widest bill code and time stamp forms the test expects. Each
            // column must be wider than the sample's text width plus 8 pixels in the table's font.
            const QString sample = QLatin1String(field) == QLatin1String("BILLCODE")
                                       ? QStringLiteral("RK.20261213-00001")
                                       : QStringLiteral("2026-12-13 23:59:59");
            QVERIFY2(table->columnWidth(column) > table->fontMetrics().horizontalAdvance(sample) + 8, field);
        }
        if (!got.isEmpty()) {
            // The lines of the first bill show below.
            QCOMPARE(list->linesBillCode(), list->grid()->model()->row(0).text("BILLCODE").trimmed());
            // Each stored bill has one line, so the line grid shows exactly one row for the first
            // header row.
            QCOMPARE(list->detailGrid()->model()->rowCount(), 1);
        }
    }

    // Three stock-out bills of the same day: settled (audited and settled), unsettled (audited
    // only), and unaudited. The settled and unsettled buttons filter on these two flags.
    void settledFilter()
    {
        const QString settled = store(BillKind::StockOut);
        const QString unsettled = store(BillKind::StockOut);
        const QString unaudited = store(BillKind::StockOut);
        // The flags are set in the table directly, so the test does not depend on the audit or
        // settle paths.
        con().exec("UPDATE BUSBILL SET ISSH=TRUE, ISOVER=TRUE WHERE BILLCODE=?", {settled});
        con().exec("UPDATE BUSBILL SET ISSH=TRUE, ISOVER=FALSE WHERE BILLCODE=?", {unsettled});
        auto list = open(BillKind::StockOut);
        // The default search shows all three bills, the last stored first.
        QCOMPARE(codes(*list), (QStringList{unaudited, unsettled, settled}));
        list->findChild<QRadioButton*>("btnOvered")->click();
        // The settled button sets the search state to Comfir and shows only the bill marked
        // ISOVER.
        QCOMPARE(list->searchObj().state, BillState::Comfir);
        QCOMPARE(codes(*list), QStringList{settled});
        list->findChild<QRadioButton*>("btnNoOver")->click();
        QCOMPARE(codes(*list), QStringList{unsettled});
        // A refresh keeps a checked settled filter, now over every state.
        list->RefreshRecord();
        // A refresh resets the state to All, but the unsettled button stays checked and still
        // filters. The unsettled list therefore gains the unaudited bill, which was never settled.
        QCOMPARE(list->searchObj().state, BillState::All);
        QCOMPARE(codes(*list), (QStringList{unaudited, unsettled}));
        list->findChild<QRadioButton*>("btnAll")->click();
        QCOMPARE(codes(*list).size(), 3);
    }

    // One transfer stored today and one in March 2024. A refresh searches the current month
    // without touching the pickers or the radio buttons.
    void refreshShowsTheCurrentMonth()
    {
        const QDate storedOn = QDate::currentDate();
        const QString now = store(BillKind::Transfer, storedOn);
        const QString old = store(BillKind::Transfer, QDate(2024, 3, 3));
        auto list = open(BillKind::Transfer);
        searchRange(*list, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(codes(*list), QStringList{old});
        // The unaudited button is checked before the refresh. The bill stored today is unaudited,
        // so it passes this state either way.
        list->findChild<QRadioButton*>("btnNotSh")->click();
        tool(list.get(), "btnRefresh")->click();
        // The month of the refresh; only when a month ended meanwhile is the bill stored before it not shown.
        const QDate shownFrom = list->searchObj().beginDate;
        // If the refresh range still starts in the month of the store date, the bill stored today
        // must be shown. If a month ended between storing and refreshing, the range is the new
        // month and the list is empty.
        const bool sameMonth = shownFrom == BillSearch::monthOf(storedOn).beginDate;
        QCOMPARE(shownFrom, BillSearch::monthOf(sameMonth ? storedOn : QDate::currentDate()).beginDate);
        QCOMPARE(codes(*list), sameMonth ? QStringList{now} : QStringList{});
        // The pickers keep the old range.
        QCOMPARE(list->findChild<QDateEdit*>("dt1")->date(), QDate(2024, 3, 1));
        QVERIFY(list->findChild<QRadioButton*>("btnNotSh")->isChecked());
    }

    // For each kind, the header table that holds ISSH and the SP1 quantity expected in the main
    // warehouse after one audit of a 10-unit bill: stock-in and count post +10, while stock-out
    // and transfer (whose out warehouse is the main one) post -10.
    void auditFromTheList_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stockAfterAudit");
        QTest::newRow("stock-in") << BillKind::StockIn << "BUSBILL"
                                  << "10.0000";
        QTest::newRow("stock-out") << BillKind::StockOut << "BUSBILL"
                                   << "-10.0000";
        QTest::newRow("transfer") << BillKind::Transfer << "DBBILL"
                                  << "-10.0000";
        QTest::newRow("count") << BillKind::StockCount << "PDBILL"
                               << "10.0000";
    }
    // Steps one bill through the refusals, audit, un-audit and the missing-line case. After each
    // step it checks the message kind and text, the stored ISSH, the stock row and the red marking
    // of the row.
    void auditFromTheList()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, table);
        QFETCH(QString, stockAfterAudit);
        // Reads the SP1 quantity in the main warehouse as text, or a dash when no stock row exists
        // yet.
        auto stock = [this] {
            const auto r = con().queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?",
                                          {QStringLiteral("总仓"), QStringLiteral("SP1")});
            return r ? r->decimal("SPQTY").toString() : QStringLiteral("-");
        };
        auto list = open(kind);
        // No bill.
        tool(list.get(), "btnSh")->click();
        // With no bill listed, both audit and un-audit stop with an information message before
        // touching the database.
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有单据。"));
        tool(list.get(), "btnNoSh")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有单据。"));

        const QString code = store(kind);
        tool(list.get(), "btnRefresh")->click();
        QCOMPARE(codes(*list), QStringList{code});
        QCOMPARE(list->linesBillCode(), code);
        // Kept across the steps below to show that the same model row changes state in place,
        // without the grid being reloaded.
        const QModelIndex first = list->grid()->model()->index(0, 0);
        QVERIFY(UnauditedRowDelegate::isUnaudited(first));
        m_messenger.clear();

        // Un-audit of an unaudited bill.
        tool(list.get(), "btnNoSh")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("单据已经处于去审核状态，不需执行此操作。"));

        // The line grid does not show this bill's lines.
        list->detailGrid()->model()->setRows({});
        // The line grid was emptied above, so the audit refuses with an information message and
        // the bill stays unaudited in the database. The audit acts only when the shown lines
        // belong to the selected bill.
        tool(list.get(), "btnSh")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("请点击需要操作的数据行。"));
        QVERIFY(!audited(table, code));

        // Audit (Ctrl+S acts through the pop-up entry).
        list->loadLines();
        m_messenger.clear();
        // loadLines refills the line grid first. The Ctrl+S action then audits the bill, sets
        // ISSH, and posts the bill's lines into STOCKINFO.
        list->findChild<QAction*>("N10")->trigger();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("审核成功"));
        QVERIFY(audited(table, code));
        QCOMPARE(stock(), stockAfterAudit);
        // The row is updated in place: no longer red, and refused a second time.
        QVERIFY(list->grid()->model()->row(0).boolean("ISSH"));
        QVERIFY(!UnauditedRowDelegate::isUnaudited(first));
        QCOMPARE(list->grid()->model()->row(0).text("SHMAN").trimmed(), QStringLiteral("admin"));
        tool(list.get(), "btnSh")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("单据已经处于审核状态，不需执行此操作。"));

        // Edit and delete of an audited bill are refused.
        tool(list.get(), "btnMod")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
        tool(list.get(), "btnDel")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
        // The refused delete left the header row in place.
        QVERIFY(con().queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE BILLCODE=?").arg(table), {code}));
        saveShot(list.get(), QStringLiteral("billlist-audited-") + BillKindInfo::of(kind).code);

        // Un-audit.
        m_messenger.clear();
        tool(list.get(), "btnNoSh")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("去审核成功"));
        QVERIFY(!audited(table, code));
        // Un-auditing reverses the posting. The stock row remains, with quantity zero, so the
        // result is 0.0000 and not the dash.
        QCOMPARE(stock(), QStringLiteral("0.0000"));
        QVERIFY(UnauditedRowDelegate::isUnaudited(first));

        // Lines removed behind the list's back.
        con().exec(QStringLiteral("DELETE FROM %1 WHERE BILLCODE=?").arg(BillKindInfo::of(kind).lineTable),
                   {code});
        // The lines are gone only from the database, so the audit fails with the no-detail message
        // and the bill stays unaudited.
        tool(list.get(), "btnSh")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("没有单据明细信息，审核失败。"));
        QVERIFY(!audited(table, code));
    }

    // Checks the empty-list refusal, the confirmation question, that a No answer keeps the bill,
    // and that a Yes answer removes the header and all of its lines.
    void deleteBill()
    {
        auto list = open(BillKind::StockCount);
        tool(list.get(), "btnDel")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有记录。"));
        // The bill to delete has two lines, so the line grid count shows it is the selected bill.
        const QString keep = store(BillKind::StockCount);
        const QString gone =
            store(BillKind::StockCount, QDate::currentDate(), QString(), QStringLiteral("张三"), 2);
        list->RefreshRecord();
        select(*list, gone);
        QCOMPARE(list->detailGrid()->model()->rowCount(), 2);
        m_messenger.clear();
        // The queued false answers the confirmation question, so the click asks but deletes
        // nothing and both bills remain.
        m_messenger.answers.enqueue(false);
        tool(list.get(), "btnDel")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("是否真的要删除当前选中的单据？"));
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("question"));
        QCOMPARE(codes(*list).size(), 2);
        // Ctrl+D acts through N3 and takes the next queued answer, true, which removes the bill.
        m_messenger.answers.enqueue(true);
        list->findChild<QAction*>("N3")->trigger();
        QCOMPARE(codes(*list), QStringList{keep});
        // Both the header table and the line table are checked, so no orphan lines can remain.
        QVERIFY(!con().queryOne("SELECT 1 FROM PDBILL WHERE BILLCODE=?", {gone}));
        QVERIFY(!con().queryOne("SELECT 1 FROM PDBILL_2 WHERE BILLCODE=?", {gone}));
        // After the delete, the remaining bill becomes the current one and its lines are loaded,
        // and the counter drops to 1.
        QCOMPARE(list->linesBillCode(), keep);
        QCOMPARE(label(list.get(), "lbCount"), QStringLiteral("当前1条"));
    }

    // Edit, view and delete share one message for an empty list, and print uses its own message.
    void emptyListRefusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit") << "btnMod"
                              << "当前没有记录。";
        QTest::newRow("view") << "btnView"
                              << "当前没有记录。";
        QTest::newRow("delete") << "btnDel"
                                << "当前没有记录。";
        QTest::newRow("print") << "btnPrint"
                               << "没有数据可打印。";
    }
    // Each refusal on an empty stock-in list shows exactly one message: a warning with the system
    // warning title.
    void emptyListRefusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        auto list = open(BillKind::StockIn);
        tool(list.get(), qPrintable(button))->click();
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("系统警告"));
        QCOMPARE(m_messenger.last(), message);
    }

    // A header row without a bill code is refused by edit, copy and view with the kind's message.
    void blankCode_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit") << BillKind::StockIn << "N2"
                              << "请选择一张单据后点修改。";
        QTest::newRow("copy") << BillKind::StockIn << "N13"
                              << "请选择一张单据后再操作。";
        QTest::newRow("view stock-in") << BillKind::StockIn << "N4"
                                       << "请选择一单后点查看。";
        QTest::newRow("view stock-out") << BillKind::StockOut << "N4"
                                        << "请选择一张出库单后点查看。";
        QTest::newRow("view transfer") << BillKind::Transfer << "N4"
                                       << "请选择一张单后点查看。";
        QTest::newRow("view count") << BillKind::StockCount << "N4"
                                    << "请选择一张单后点查看。";
    }
    // Inserts a header row with an empty BILLCODE directly, then triggers one action on it.
    // Exactly one warning with the kind's own message must follow.
    void blankCode()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, action);
        QFETCH(QString, message);
        const BillKindInfo& info = BillKindInfo::of(kind);
        // Business kinds share BUSBILL and are told apart by BILLTYPE, so the row carries the
        // kind's code. The other kinds each have their own header table.
        if (BillKindInfo::isBusiness(kind))
            con().exec("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH) VALUES ('', ?, ?, FALSE)",
                       {QDate::currentDate(), info.code});
        else
            con().exec(QStringLiteral("INSERT INTO %1 (BILLCODE, DDATE, ISSH) VALUES ('', ?, FALSE)")
                           .arg(info.headerTable),
                       {QDate::currentDate()});
        auto list = open(kind);
        // The blank-code row is listed, so the refusal comes from the empty code and not from an
        // empty list.
        QCOMPARE(list->rowCount(), 1);
        list->findChild<QAction*>(action)->trigger();
        QCOMPARE(m_messenger.shown.size(), 1);
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), message);
    }

    // Editing an unaudited bill opens the kind's entry form with that bill.
    void editOpensTheEntryForm()
    {
        // One unaudited transfer is stored, so editing passes every refusal and reaches the entry
        // form.
        const QString code = store(BillKind::Transfer);
        auto list = open(BillKind::Transfer);
        // The driver rejects the first modal dialog shown, so the click returns and the test can
        // go on.
        qvtest::ModalDriver driver([](QDialog* d) { d->reject(); });
        tool(list.get(), "btnMod")->click();
        // acted confirms a dialog was shown, and the timeout check confirms it was shown in time.
        // No message box may appear on the way.
        QVERIFY(driver.acted());
        QVERIFY(!driver.timedOut());
        QVERIFY(m_messenger.shown.isEmpty());
        QCOMPARE(codes(*list), QStringList{code});
        QCOMPARE(list->linesBillCode(), code);
    }

    // Checks the copy refusal on an empty list, that printing opens the template manager with the
    // kind's templates, and that disabled buttons block their pop-up actions.
    void copyAndPrint()
    {
        auto list = open(BillKind::StockOut);
        // The copy action on an empty stock-out list gives the no-record message.
        list->findChild<QAction*>("N13")->trigger();
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有记录。"));
        store(BillKind::StockOut);
        list->RefreshRecord();
        m_messenger.clear();
        {
            // the print template manager opens over the kind's templates and the current bill
            QStringList templates;
            // Collects the template names while the manager is open, then rejects it. The cast
            // leaves the list empty if another dialog appears.
            qvtest::ModalDriver driver([&](QDialog* d) {
                auto* manager = qobject_cast<qv::TemplateManagerDialog*>(d);
                if (manager)
                    for (const auto& e : manager->entries())
                        templates << e.name;
                d->reject();
            });
            tool(list.get(), "btnPrint")->click();
            QVERIFY(driver.acted());
            // seen reports the object name of the dialog the driver handled, so the report dialog
            // is checked by name.
            QCOMPARE(driver.seen(), QStringLiteral("frmBillReport"));
            QCOMPARE(templates, QStringList{QStringLiteral("商品出库单（标准格式）")});
            QVERIFY(m_messenger.shown.isEmpty());
        }
        // A disabled button blocks its pop-up entry: nothing is shown, stored or posted.
        auto state = [&] {
            // One text of the form bills/audited/stock rows, so any stored, audited or posted
            // change shows up in a single comparison.
            return con()
                .queryOne("SELECT COUNT(*) || '/' || SUM(IIF(ISSH, 1, 0)) || '/' || "
                          "(SELECT COUNT(*) FROM STOCKINFO) AS S FROM BUSBILL")
                ->text("S");
        };
        const QString before = state();
        // One unaudited bill and no stock rows: 1/0/0.
        QCOMPARE(before, QStringLiteral("1/0/0"));
        m_messenger.clear();
        // With the add button disabled, the copy action does nothing. With the audit button
        // disabled, Ctrl+S does nothing. Neither shows a message nor changes the state text.
        tool(list.get(), "btnAdd")->setEnabled(false);
        list->findChild<QAction*>("N13")->trigger();
        tool(list.get(), "btnSh")->setEnabled(false);
        list->findChild<QAction*>("N10")->trigger();
        QVERIFY(m_messenger.shown.isEmpty());
        QCOMPARE(state(), before);
    }

    // The operator's rights switch buttons off, and with them their entries and the double click.
    void rightsAndShortcuts()
    {
        // Removes leftovers of the operator E00009 first, because init does not clear
        // ZLUSERMODULE.
        con().exec("DELETE FROM ZLUSERMODULE WHERE USERCODE=?", {QStringLiteral("E00009")});
        // Gives E00009 every module of ZLFUNMODULE with CANPOP set to 1, then turns off the audit
        // and view buttons under the mmSXCH module only.
        con().exec("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
                   "CANPOP) SELECT ?, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE",
                   {QStringLiteral("E00009")});
        con().exec(
            "UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE=? AND MODULEENNAME IN ('btnSh', 'btnView') "
            "AND UPKEY=(SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmSXCH')",
            {QStringLiteral("E00009")});
        // The rights are read when the page is built, so E00009's rights are loaded just for open.
        // Admin's rights are restored right after, and the page keeps the buttons as built.
        m_session->rights.load(con(), QStringLiteral("E00009"));
        auto list = open(BillKind::StockOut);
        m_session->rights.load(con(), QStringLiteral("admin"));
        QVERIFY(!tool(list.get(), "btnSh")->isEnabled());
        QVERIFY(!tool(list.get(), "btnView")->isEnabled());
        QVERIFY(tool(list.get(), "btnNoSh")->isEnabled());
        list->findChild<QAction*>("N10")->trigger();
        list->findChild<QAction*>("N4")->trigger();
        // The blocked audit, the blocked view and the double click all produce no message, because
        // the double click is tied to the view right.
        Q_EMIT list->grid()->table()->doubleClicked(QModelIndex());
        QVERIFY(m_messenger.shown.isEmpty());
        // Un-auditing was left allowed, so Ctrl+O reaches its own empty-list check.
        list->findChild<QAction*>("N11")->trigger();
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有单据。"));

        // With the right, a double click views (here: refused on the empty list).
        auto full = open(BillKind::StockOut);
        m_messenger.clear();
        Q_EMIT full->grid()->table()->doubleClicked(QModelIndex());
        QCOMPARE(m_messenger.last(), QStringLiteral("当前没有记录。"));

        // Each shortcut of the form belongs to one action only.
        QList<QKeySequence> keys;
        // Each shortcut must appear on one action only. The form carries five in all.
        for (QAction* a : full->actions()) {
            if (a->shortcut().isEmpty())
                continue;
            QVERIFY2(!keys.contains(a->shortcut()), qPrintable(a->shortcut().toString()));
            keys << a->shortcut();
        }
        QCOMPARE(keys.size(), 5);
    }

    // Five stock-in bills of the same day, paged two at a time. The newest is prepended, so all
    // holds them in display order.
    void paging()
    {
        QStringList all;
        for (int i = 0; i < 5; ++i)
            all.prepend(store(BillKind::StockIn));
        // The page size is read when the page opens, so it is set before open. lbTotal then shows
        // 2 per page.
        m_session->settings().iPageSize = 2;
        auto list = open(BillKind::StockIn);
        QCOMPARE(label(list.get(), "lbTotal"), QStringLiteral("每页2条"));
        QCOMPARE(codes(*list), all.mid(0, 2));
        auto* next = list->findChild<QToolButton*>("btnNextPage");
        auto* up = list->findChild<QToolButton*>("btnUpPage");
        next->click();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第2页"));
        QCOMPARE(codes(*list), all.mid(2, 2));
        QCOMPARE(list->linesBillCode(), all.at(2));
        // Page 3 holds the fifth bill alone (rows 4 to 5 of five).
        next->click();
        QCOMPARE(codes(*list), all.mid(4, 1));
        next->click(); // a page that shows rows leads on even to an empty page
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第4页"));
        QVERIFY(codes(*list).isEmpty());
        QVERIFY(list->linesBillCode().isEmpty());
        next->click(); // an empty page goes nowhere
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第4页"));
        // Four steps back from page 4 reach page 1 after three, and the fourth keeps page 1, so
        // the page never goes below 1.
        up->click();
        up->click();
        up->click();
        up->click();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第1页"));
        QCOMPARE(codes(*list), all.mid(0, 2));
        next->click();
        // A new search starts at page 1.
        list->findChild<QPushButton*>("btnSearch")->click();
        QCOMPARE(label(list.get(), "lbPage"), QStringLiteral("第1页"));

        // The page-size prompt reads its reply from the inputs queue. A reply of 3 sets the size
        // and reloads the first three bills.
        m_messenger.inputs.enqueue(QStringLiteral("3"));
        list->findChild<QToolButton*>("btnModPage")->click();
        QCOMPARE(m_messenger.shown.last().title, QStringLiteral("修改页记录"));
        QCOMPARE(label(list.get(), "lbTotal"), QStringLiteral("每页3条"));
        QCOMPARE(codes(*list), all.mid(0, 3));
        // 0 is refused with a message, and a text that is not a number raises an error whose
        // message starts with the settings error prefix. Neither changes the size of 3.
        m_messenger.inputs.enqueue(QStringLiteral("0"));
        list->findChild<QToolButton*>("btnModPage")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("请输入一个大于1的整数"));
        m_messenger.inputs.enqueue(QStringLiteral("x"));
        list->findChild<QToolButton*>("btnModPage")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("error"));
        QVERIFY(m_messenger.last().startsWith(QStringLiteral("设置错误：")));
        QCOMPARE(m_session->settings().iPageSize, 3);
    }

    // Checks that the picker refuses to confirm with no bill or no checked line. It also checks
    // that a query lists only stock-out bills in range, audited ones included, and that changing
    // the range requeries.
    void selectBillRefusals()
    {
        BillLinePickerDialog dialog(*m_session, m_messenger, BillKind::StockOut);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("单据选择"));
        // Confirming with nothing loaded warns and leaves flag down.
        dialog.confirm();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("warning"));
        QCOMPARE(m_messenger.last(), QStringLiteral("没有单据信息。"));
        QVERIFY(!dialog.flag());

        // Decoys: a stock-in bill, of another kind, and a stock-out bill from March 2024, outside
        // the default range. The query finds only the audited three-line stock-out bill.
        store(BillKind::StockIn, QDate::currentDate(), QStringLiteral("甲"), QStringLiteral("张三"), 2);
        const QString out =
            store(BillKind::StockOut, QDate::currentDate(), QStringLiteral("乙"), QStringLiteral("张三"), 3);
        con().exec("UPDATE BUSBILL SET ISSH=TRUE WHERE BILLCODE=?", {out}); // audited bills are offered too
        store(BillKind::StockOut, QDate(2024, 3, 3));
        // The line grid shows the three lines of the single bill found.
        dialog.query();
        QCOMPARE(dialog.billGrid()->model()->rowCount(), 1);
        QCOMPARE(dialog.lineGrid()->model()->rowCount(), 3);
        dialog.confirm();
        QCOMPARE(m_messenger.last(), QStringLiteral("请选择商品明细。"));
        QVERIFY(!dialog.flag());
        // Checking all lines and then clearing all leaves none checked, so confirming is refused
        // again.
        dialog.checkAll(true);
        dialog.checkAll(false);
        dialog.confirm();
        QCOMPARE(m_messenger.last(), QStringLiteral("请选择商品明细。"));

        // An earlier range shows the older bill only.
        dialog.beginEdit()->setDate(QDate(2024, 3, 1));
        dialog.endEdit()->setDate(QDate(2024, 3, 31));
        dialog.findChild<QPushButton*>("btnQuery")->click();
        QCOMPARE(dialog.billGrid()->model()->rowCount(), 1);
        QCOMPARE(dialog.lineGrid()->model()->rowCount(), 1);
        // The March range shows only the older bill, whose code begins with its 2024 date.
        QVERIFY(dialog.billGrid()->model()->row(0).text("BILLCODE").startsWith(QStringLiteral("CK.2024")));
    }

    // Picks lines from a three-line stock-out bill inside the modal picker. It checks that the
    // chosen lines come back in row order with all their fields, and that cancelling returns
    // false.
    void selectBillLines()
    {
        const QString out =
            store(BillKind::StockOut, QDate::currentDate(), QStringLiteral("乙"), QStringLiteral("张三"), 3);
        con().exec("UPDATE BUSBILL_2 SET SPNOTE='备注', SPINPRICE=7.5, JK=0.9 WHERE BILLCODE=? AND SH=3",
                   {out});
        // The dialog loads the current bills on construction, so the three lines are already there
        // before choose is called.
        BillLinePickerDialog dialog(*m_session, m_messenger, BillKind::StockOut);
        QCOMPARE(dialog.lineGrid()->model()->rowCount(), 3);
        qvtest::ModalDriver driver([](QDialog* d) {
            auto* self = qobject_cast<BillLinePickerDialog*>(d);
            QVERIFY(self);
            QVERIFY(self->isMaximized());
            saveShot(self, QStringLiteral("selectdbill"));
            GridModel* lines = self->lineGrid()->model();
            // Rows 2 and 0 are checked in that order. The returned lines still follow row order,
            // SP1 then SP3.
            lines->setData(lines->index(2, 0), Qt::Checked, Qt::CheckStateRole);
            lines->setData(lines->index(0, 0), Qt::Checked, Qt::CheckStateRole);
            self->findChild<QPushButton*>("btnOK")->click();
        });
        // choose shows the picker modally and returns true once OK is accepted with lines checked.
        // No message may appear.
        QVERIFY(dialog.choose());
        QVERIFY(driver.acted());
        QVERIFY(m_messenger.shown.isEmpty());
        const QList<BillLine> lines = dialog.selectedLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).spCode, QStringLiteral("SP1"));
        QCOMPARE(lines.at(1).spCode, QStringLiteral("SP3"));
        QCOMPARE(lines.at(1).note, QStringLiteral("备注"));
        QCOMPARE(lines.at(1).costPrice, Decimal::parse(QStringLiteral("7.5")));
        QCOMPARE(lines.at(1).discount, Decimal::parse(QStringLiteral("0.9")));
        // Quantity 10 and amount 120 come from the stored line unchanged.
        QCOMPARE(lines.at(1).qty, Decimal::fromInt(10));
        QCOMPARE(lines.at(1).amount, Decimal::fromInt(120));

        // Cancelling leaves the flag down.
        qvtest::ModalDriver closer([](QDialog* d) { d->reject(); });
        // The second driver rejects the picker, so choose returns false.
        QVERIFY(!dialog.choose());
    }
};

// Creates the application object QTest needs for widgets and runs every private slot of
// TstBillList, each data row in turn.
QTEST_MAIN(TstBillList)
#include "tst_billlist.moc"

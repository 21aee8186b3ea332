/*
 * Tests GridModel formatting, alignment, sorting, row colours, tick column, footer sums and
 * captions. Also tests GridView's empty text, footer alignment and saved column layouts, and
 * PagedQuery paging against a real local account set. Helpers in the anonymous namespace build
 * rows that share one field-name list, plus a six-column product fixture whose indices 0 to 5 the
 * tests rely on. initTestCase runs before any test and opens a Session on a fresh account set. It
 * inserts products P01 to P23 and X01, and the paging tests count on exactly those 24 rows.
 * cleanupTestCase deletes the session afterwards.
 */
#include "TestSupport.h"
#include "core/Decimal.h"
#include "core/Error.h"
#include "data/Transaction.h"
#include "services/layout/FieldCaptions.h"
#include "services/query/PagedQuery.h"
#include "services/session/Session.h"
#include "ui/widgets/GridFooter.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace qv;
using Kind = GridColumn::Kind;

namespace {

// Rows of one select: names and a list of value rows.
db::Rows makeRows(const QStringList& names, const QList<QList<db::Value>>& values)
{
    // Every Row gets the same shared list of names, so all rows of one select look up fields by
    // the same names.
    auto shared = std::make_shared<const QStringList>(names);
    db::Rows rows;
    for (const QList<db::Value>& v : values)
        rows.append(db::Row(shared, v));
    return rows;
}

Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// The caption starts as the field name, and footerSum is off unless asked for.
GridColumn column(const QString& field, Kind kind, bool sum = false)
{
    GridColumn c;
    c.field = field;
    c.caption = field;
    c.kind = kind;
    c.footerSum = sum;
    return c;
}

QStringList columnTexts(const GridModel& m, int col)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, col).data().toString();
    return out;
}

void shot(QWidget& w, const QString& name)
{
    // Screenshots are written only when QV_SHOTS is set; otherwise the function returns without
    // touching the disk.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS"))
        return;
    QDir().mkpath(QStringLiteral("/tmp/qv-shots"));
    w.grab().save(QStringLiteral("/tmp/qv-shots/%1.png").arg(name));
}

// A product list as the base-data forms show it.
QList<GridColumn> productColumns()
{
    // QTY and MONEY are summed in the footer. SPSTATE is a boolean shown as 启用 or 停用. SPNAME gets
    // a width of 160, which the layout tests look for.
    GridColumn code = column("SPCODE", Kind::Text);
    code.caption = "商品编码";
    GridColumn name = column("SPNAME", Kind::Text);
    name.caption = "商品名称";
    name.width = 160;
    GridColumn qty = column("QTY", Kind::Quantity, true);
    qty.caption = "数量";
    GridColumn price = column("PRICE", Kind::Price);
    price.caption = "单价";
    GridColumn money = column("MONEY", Kind::Money, true);
    money.caption = "金额";
    GridColumn state = column("SPSTATE", Kind::Boolean);
    state.caption = "状态";
    state.trueText = "启用";
    state.falseText = "停用";
    return {code, name, qty, price, money, state};
}

db::Rows productRows()
{
    // QTY sums to 3 + 0.1 + 0.2 = 3.3 and MONEY to 37.5 + 0.1 + 0.2 = 37.8. S0002 has SPSTATE
    // false, and the price 1.005 tests rounding.
    return makeRows({"SPCODE", "SPNAME", "QTY", "PRICE", "MONEY", "SPSTATE"},
                    {{"S0001", "螺丝刀", dec("3"), dec("12.5"), dec("37.5"), true},
                     {"S0002", "扳手", dec("0.1"), dec("8"), dec("0.1"), false},
                     {"S0003", "钳子", dec("0.2"), dec("1.005"), dec("0.2"), true}});
}

} // namespace

class TstGridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelTester()
    {
        GridModel model;
        // The tester is attached before any change, so it checks every reset, column insert and
        // removal, and sort that follows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns(productColumns());
        model.setRows(productRows());
        // Turning ticks on adds a leading column, so index(1, 0) is the tick cell. Turning them
        // off again brings the count back to 6.
        model.setCheckable(true);
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        model.sort(3, Qt::DescendingOrder);
        model.sort(2, Qt::AscendingOrder);
        model.setStateField("SPSTATE");
        model.setRows({});
        model.setCheckable(false);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 6);
    }

    void formats_data()
    {
        // Each row gives a kind, the pattern used for all three formats, a value, the expected
        // display text, the expected edit-role value, and whether the cell aligns right.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<db::Value>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QVariant>("exact");
        QTest::addColumn<bool>("right");

        const QVariant none;
        QTest::newRow("quantity 3 places") << int(Kind::Quantity) << "0.000" << db::Value(dec("12.5"))
                                           << "12.500" << QVariant::fromValue(dec("12.5")) << true;
        // Half-up rounding gives 1.005 → 1.01 for display, while the edit role keeps 1.005.
        QTest::newRow("price rounds half up") << int(Kind::Price) << "0.00" << db::Value(dec("1.005"))
                                              << "1.01" << QVariant::fromValue(dec("1.005")) << true;
        QTest::newRow("money grouped") << int(Kind::Money) << "#,##0.00" << db::Value(dec("-1234567.891"))
                                       << "-1,234,567.89" << QVariant::fromValue(dec("-1234567.891")) << true;
        // Scaled{12345, -2} shows as 123.45 and comes back from the edit role as a Decimal.
        QTest::newRow("scaled numeric") << int(Kind::Money) << "0.00" << db::Value(db::Scaled{12345, -2})
                                        << "123.45" << QVariant::fromValue(dec("123.45")) << true;
        // Integers ignore the decimal pattern: 42 shows as "42", not "42.00".
        QTest::newRow("integer") << int(Kind::Integer) << "0.00" << db::Value(qint64(42)) << "42"
                                 << QVariant(qint64(42)) << true;
        QTest::newRow("date") << int(Kind::Date) << "" << db::Value(QDate(2024, 3, 5)) << "2024-03-05"
                              << QVariant(QDate(2024, 3, 5)) << false;
        // The time part is dropped, and the edit role holds a plain QDate.
        QTest::newRow("timestamp as date")
            << int(Kind::Date) << "" << db::Value(QDateTime(QDate(2011, 1, 1), QTime(9, 30))) << "2011-01-01"
            << QVariant(QDate(2011, 1, 1)) << false;
        QTest::newRow("boolean true")
            << int(Kind::Boolean) << "" << db::Value(true) << "启用" << QVariant(true) << false;
        QTest::newRow("boolean false")
            << int(Kind::Boolean) << "" << db::Value(false) << "停用" << QVariant(false) << false;
        QTest::newRow("text") << int(Kind::Text) << "" << db::Value("扳手 A") << "扳手 A"
                              << QVariant("扳手 A") << false;
        // A discount shows as typed, whatever the quantity pattern (which would round 0.9 to "1").
        QTest::newRow("discount") << int(Kind::Ratio) << "0" << db::Value(dec("0.9")) << "0.9"
                                  << QVariant::fromValue(dec("0.9")) << true;
        // With pattern "0", 0.85 would round to "1"; a ratio shows as "0.85" instead.
        QTest::newRow("discount 0.85") << int(Kind::Ratio) << "0" << db::Value(dec("0.85")) << "0.85"
                                       << QVariant::fromValue(dec("0.85")) << true;
        // 1 under "0.00" still shows as "1", not "1.00".
        QTest::newRow("no discount") << int(Kind::Ratio) << "0.00" << db::Value(dec("1")) << "1"
                                     << QVariant::fromValue(dec("1")) << true;
        // A null number shows an empty string and an invalid edit value, but keeps right
        // alignment.
        QTest::newRow("null number") << int(Kind::Money) << "0.00" << db::Value() << "" << none << true;
    }
    void formats()
    {
        QFETCH(int, kind);
        QFETCH(QString, pattern);
        QFETCH(db::Value, value);
        QFETCH(QString, display);
        QFETCH(QVariant, exact);
        QFETCH(bool, right);

        GridColumn c = column("V", Kind(kind));
        c.trueText = "启用";
        c.falseText = "停用";
        GridModel model;
        model.setColumns({c});
        // The same pattern goes in all three slots, so whichever slot the column's kind reads, the
        // row's pattern applies.
        model.setFormats(pattern, pattern, pattern);
        model.setRows(makeRows({"V"}, {{value}}));
        const QModelIndex i = model.index(0, 0);
        QCOMPARE(i.data(Qt::DisplayRole).toString(), display);
        QCOMPARE(i.data(Qt::EditRole), exact);
        const int align = i.data(Qt::TextAlignmentRole).toInt();
        // Exactly one of the right and left flags may be set.
        QCOMPARE(bool(align & Qt::AlignRight), right);
        QCOMPARE(bool(align & Qt::AlignLeft), !right);
    }

    void formatsFollowSettings()
    {
        // The results follow from these patterns: QTY 3 under "0.0" gives "3.0", price 1.005 under
        // "0.000" gives "1.005", and money 37.5 under "#,##0.00" gives "37.50".
        Settings s;
        s.countSet = "0.0";
        s.priceSet = "0.000";
        s.moneySet = "#,##0.00";
        GridModel model;
        model.setColumns(productColumns());
        model.setFormats(s);
        model.setRows(productRows());
        QCOMPARE(model.index(0, 2).data().toString(), "3.0");
        QCOMPARE(model.index(2, 3).data().toString(), "1.005");
        QCOMPARE(model.index(0, 4).data().toString(), "37.50");
        QCOMPARE(model.index(0, 5).data().toString(), "启用");
        QCOMPARE(model.index(1, 5).data().toString(), "停用");
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "商品名称");
    }

    void rowColours()
    {
        GridModel model;
        model.setColumns(productColumns());
        model.setRows(productRows());
        QVERIFY(!model.index(1, 0).data(Qt::ForegroundRole).isValid()); // no state field yet
        // The field is given in lower case and still matches SPSTATE. Only row 1, where SPSTATE is
        // false, is greyed.
        model.setStateField("spstate");
        QCOMPARE(model.index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 128, 128));
        QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model.index(2, 3).data(Qt::ForegroundRole).isValid());
        // Backgrounds alternate by row: white, (246,246,246), white.
        QCOMPARE(model.index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
        QCOMPARE(model.index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(246, 246, 246));
        QCOMPARE(model.index(2, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    }

    void sorting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected"); // the TAG column after the sort

        // values: a=10, b=9, c=100, d=9 (b and d tie), e=null
        QTest::newRow("numbers ascending")
            << int(Kind::Quantity) << int(Qt::AscendingOrder) << QStringList{"e", "b", "d", "a", "c"};
        QTest::newRow("numbers descending")
            << int(Kind::Money) << int(Qt::DescendingOrder) << QStringList{"c", "a", "b", "d", "e"};
        QTest::newRow("integers ascending")
            << int(Kind::Integer) << int(Qt::AscendingOrder) << QStringList{"e", "b", "d", "a", "c"};
        // Text compares as strings, so "10" < "100" < "9"; that gives e, a, c, b, d.
        QTest::newRow("text ascending")
            << int(Kind::Text) << int(Qt::AscendingOrder) << QStringList{"e", "a", "c", "b", "d"};
        QTest::newRow("text descending")
            << int(Kind::Text) << int(Qt::DescendingOrder) << QStringList{"b", "d", "c", "a", "e"};
    }
    void sorting()
    {
        QFETCH(int, kind);
        QFETCH(int, order);
        QFETCH(QStringList, expected);

        const bool number = Kind(kind) != Kind::Text;
        // Numeric kinds get Decimal values and Text gets strings, so the same five rows test both
        // comparisons.
        auto v = [&](const char* t) { return number ? db::Value(dec(t)) : db::Value(t); };
        GridModel model;
        model.setColumns({column("TAG", Kind::Text), column("V", Kind(kind))});
        model.setRows(
            makeRows({"TAG", "V"},
                     {{"a", v("10")}, {"b", v("9")}, {"c", v("100")}, {"d", v("9")}, {"e", db::Value()}}));
        model.sort(1, Qt::SortOrder(order));
        QCOMPARE(columnTexts(model, 0), expected);
    }

    void sortByTitleClick()
    {
        GridView view;
        view.model()->setColumns(productColumns());
        view.model()->setRows(productRows());
        view.resize(700, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView* header = view.table()->horizontalHeader();
        // Clicks 10 pixels into the PRICE section. The first click sorts ascending by price
        // (1.005, 8, 12.5) and the second reverses it.
        const int x = header->sectionViewportPosition(3) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(columnTexts(*view.model(), 0), (QStringList{"S0003", "S0002", "S0001"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(columnTexts(*view.model(), 0), (QStringList{"S0001", "S0002", "S0003"}));
    }

    void footerSums_data()
    {
        // sum is the raw Decimal text, always with four places; text is the footer formatted with
        // the money pattern.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("text");

        // Decimal addition gives exactly 0.3000, with no binary rounding error.
        QTest::newRow("0.1 + 0.2") << "0.00" << QStringList{"0.1", "0.2"} << "0.3000"
                                   << "0.30";
        QTest::newRow("ten times 0.1") << "0.00" << QStringList(10, "0.1") << "1.0000"
                                       << "1.00";
        QTest::newRow("four places kept")
            << "0.0000" << QStringList{"0.0001", "0.0002", "-0.0004"} << "-0.0001"
            << "-0.0001";
        // 999999.995 + 0.005 = 1000000.0000, and grouping turns it into "1,000,000.00".
        QTest::newRow("grouped") << "#,##0.00" << QStringList{"999999.995", "0.005"} << "1000000.0000"
                                 << "1,000,000.00";
        QTest::newRow("nulls count as zero") << "0.00" << QStringList{"", "2.5", ""} << "2.5000"
                                             << "2.50";
        // With no rows the sum is zero rather than absent.
        QTest::newRow("no rows") << "0.00" << QStringList{} << "0.0000"
                                 << "0.00";
    }
    void footerSums()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, values);
        QFETCH(QString, sum);
        QFETCH(QString, text);

        QList<QList<db::Value>> raw;
        for (const QString& v : values)
            raw.append({v.isEmpty() ? db::Value() : db::Value(Decimal::parse(v)), db::Value(1.5)});
        GridModel model;
        model.setColumns({column("AMOUNT", Kind::Money, true), column("OTHER", Kind::Quantity)});
        model.setFormats("0.0", "0.0", pattern);
        model.setRows(makeRows({"AMOUNT", "OTHER"}, raw));
        QVERIFY(model.footerSum(0).has_value());
        QCOMPARE(model.footerSum(0)->toString(), sum);
        QCOMPARE(model.footerText(0), text);
        QVERIFY(!model.footerSum(1).has_value());
        QCOMPARE(model.footerText(1), QString());
    }

    // Current stock shown on the row of each variant of a product counts once per warehouse and product.
    void footerSumOncePerKey()
    {
        GridColumn stock = column("NOWQTY", Kind::Quantity, true);
        // Rows with the same CKNAME and SPCODE count once. (A,P01) gives 7, (B,P01) gives 10 and
        // (A,P02) gives 2.5, so the sum is 19.5; the duplicate 7 is skipped.
        stock.sumOncePer = {"CKNAME", "SPCODE"};
        GridModel model;
        model.setColumns({column("SPCODE", Kind::Text), column("CKNAME", Kind::Text), stock});
        model.setRows(makeRows({"SPCODE", "CKNAME", "NOWQTY"}, {{"P01", "A", dec("7")},
                                                                {"P01", "A", dec("7")},
                                                                {"P01", "B", dec("10")},
                                                                {"P02", "A", dec("2.5")}}));
        QCOMPARE(model.footerSum(2)->toString(), "19.5000");
    }

    void footerSumOverflowShowsNothing()
    {
        // Two raw values near the qint64 maximum overflow when added. The model then reports no
        // sum and an empty footer text instead of a wrapped number.
        const Decimal big = Decimal::fromRaw(std::numeric_limits<qint64>::max() - 5);
        GridModel model;
        model.setColumns({column("AMOUNT", Kind::Money, true)});
        model.setRows(makeRows({"AMOUNT"}, {{big}, {big}}));
        QVERIFY(!model.footerSum(0).has_value());
        QCOMPARE(model.footerText(0), QString());
    }

    void tickSelection()
    {
        GridModel model;
        model.setColumns(productColumns());
        model.setRows(productRows());
        // Tick changes are refused until the model is checkable.
        QVERIFY(!model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole)); // not checkable yet
        model.setCheckable(true);
        // The tick column 选择 is inserted at 0, so every field moves right by one. MONEY is found
        // case-insensitively at 5, and its footer is still 37.80.
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "选择");
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "商品编码");
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable));
        QCOMPARE(model.columnOfField("money"), 5);
        QCOMPARE(model.footerText(5), "37.80");
        QVERIFY(model.checkedRows().isEmpty());

        QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.checkedRows(), (QList<int>{0, 2}));
        QCOMPARE(model.index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // Column 1 is now SPCODE. S0003 moves to row 0 and S0001 to row 2, and both ticks follow,
        // so checkedRows stays {0, 2}.
        model.sort(1, Qt::DescendingOrder); // the ticks go with their rows
        QCOMPARE(columnTexts(model, 1), (QStringList{"S0003", "S0002", "S0001"}));
        QCOMPARE(model.checkedRows(), (QList<int>{0, 2}));
        // Unticks S0003, leaving only S0001 at row 2.
        QVERIFY(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(model.checkedRows(), (QList<int>{2}));
        QCOMPARE(model.row(2).text("SPCODE"), "S0001");

        model.setAllChecked(true);
        QCOMPARE(model.checkedRows(), (QList<int>{0, 1, 2}));
        model.setAllChecked(false);
        QVERIFY(model.checkedRows().isEmpty());
        model.setAllChecked(true);
        model.setRows(productRows()); // a new page starts unticked
        QVERIFY(model.checkedRows().isEmpty());
    }

    void captions()
    {
        FieldCaptions captions;
        // Captions are keyed by table and field. The ZLCUSTOM entry must not apply, because the
        // table given below is zlspinfo. The table name matches regardless of case.
        captions.setEntries({{"ZLSPINFO", "SPNAME", " 品名 ", ""},
                             {"ZLSPINFO", "PRICE", "售价", ""},
                             {"ZLCUSTOM", "SPCODE", "客户编码", ""}});
        GridModel model;
        model.setColumns(productColumns());
        model.applyCaptions(captions, {"zlspinfo", std::nullopt, std::nullopt});
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "商品编码");
        // The stored " 品名 " is trimmed. MONEY has no entry and keeps its fixture caption.
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "品名");
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), "售价");
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), "金额");
    }

    void viewEmptyTextAndFooter()
    {
        GridView view;
        view.model()->setColumns(productColumns());
        view.resize(760, 220);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The placeholder shows when columns are set but there are no rows.
        QVERIFY(view.isEmptyTextShown());
        QCOMPARE(view.findChild<QLabel*>("lblEmpty")->text(), "暂无数据显示");
        shot(view, "grid-empty");

        Settings s;
        s.fontSize = 11;
        view.applySettings(s);
        QCOMPARE(view.table()->font().pointSize(), 11);
        view.model()->setRows(productRows());
        view.model()->setStateField("SPSTATE");
        QVERIFY(!view.isEmptyTextShown());
        // The row height stays at kRowHeight even after the font grows to 11 points.
        QCOMPARE(view.table()->rowHeight(0), GridView::kRowHeight);
        QCOMPARE(view.footer()->cellText(0), "合计");
        // 3 + 0.1 + 0.2 = 3.30. PRICE at column 3 has no sum, so its cell stays empty.
        QCOMPARE(view.footer()->cellText(2), "3.30");
        QCOMPARE(view.footer()->cellText(4), "37.80");
        QCOMPARE(view.footer()->cellText(3), QString());
        view.setColumnVisible(0, false); // the caption moves to the first visible column
        QCOMPARE(view.footer()->cellText(1), "合计");
        view.setColumnVisible(0, true);
        shot(view, "grid-rows");
        view.model()->setRows({});
        QVERIFY(view.isEmptyTextShown());
    }

    void footerFollowsColumns()
    {
        GridView view;
        view.model()->setColumns(productColumns());
        view.model()->setRows(productRows());
        view.resize(300, 200); // narrower than the columns: the grid scrolls sideways
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTableView* table = view.table();
        QHeaderView* header = table->horizontalHeader();
        // Maps the header section's left edge into the view and measures it from the footer's left
        // edge, so it can be compared with the footer cell rectangle.
        const auto underHeader = [&](int column) {
            const QPoint topLeft =
                header->viewport()->mapTo(&view, QPoint(header->sectionViewportPosition(column), 0));
            return std::pair{topLeft.x() - view.footer()->x(), header->sectionSize(column)};
        };
        const auto cell = [&](int column) {
            const QRect r = view.footer()->cellRect(column);
            return std::pair{r.x(), r.width()};
        };
        QCOMPARE(cell(4), underHeader(4));
        // Resizing, moving and scrolling to the far right must each leave footer cells under their
        // header sections.
        header->resizeSection(1, 230);
        header->moveSection(header->visualIndex(4), 0);
        QCOMPARE(cell(4), underHeader(4));
        QCOMPARE(cell(2), underHeader(2));
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        QVERIFY(table->horizontalScrollBar()->value() > 0);
        QCOMPARE(cell(2), underHeader(2));
        QCOMPARE(cell(5), underHeader(5));
    }

    void tickInView()
    {
        GridView view;
        view.model()->setCheckable(true);
        view.model()->setColumns(productColumns());
        view.model()->setRows(productRows());
        view.resize(760, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTableView* table = view.table();
        // The tick column has a fixed width of 40.
        QCOMPARE(table->columnWidth(0), 40);
        // Space toggles the tick on the current row. Rows are ticked in the order 2 then 0, but
        // checkedRows comes back ascending, and the current row ends on 0.
        for (int row : {2, 0}) {
            table->setCurrentIndex(view.model()->index(row, 0));
            QTest::keyClick(table, Qt::Key_Space);
        }
        QCOMPARE(view.model()->checkedRows(), (QList<int>{0, 2}));
        QTest::keyClick(table, Qt::Key_Space); // again: off
        QCOMPARE(view.model()->checkedRows(), (QList<int>{2}));
        // Selection covers whole rows, so the current row gives one selected row.
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1); // whole-row selection
        shot(view, "grid-ticks");
    }

    // The layout text lists field:width:visible in visual order.
    void layoutRoundTrip()
    {
        qvtest::TempHome home;
        const QString form = "frmSpList";
        QString saved;
        {
            GridView view;
            view.model()->setColumns(productColumns());
            view.model()->setRows(productRows());
            QHeaderView* header = view.table()->horizontalHeader();
            // Logical 4 is MONEY. Logical 1 is SPNAME, resized from 160 to 210, and logical 3,
            // PRICE, is hidden.
            header->moveSection(header->visualIndex(4), 0); // MONEY first
            header->resizeSection(1, 210);
            view.setColumnVisible(3, false);
            view.model()->setRows(productRows()); // a new page keeps the layout
            saved = layoutText(view.columnLayout());
            QCOMPARE(saved, "MONEY:100:1,SPCODE:100:1,SPNAME:210:1,QTY:100:1,PRICE:100:0,SPSTATE:100:1");
            view.saveLayout(home.path(), form);
        }
        GridView restored;
        restored.model()->setColumns(productColumns());
        QCOMPARE(layoutText(restored.columnLayout()),
                 "SPCODE:100:1,SPNAME:160:1,QTY:100:1,PRICE:100:1,MONEY:100:1,SPSTATE:100:1");
        restored.restoreLayout(home.path(), form);
        QCOMPARE(layoutText(restored.columnLayout()), saved);
        QVERIFY(restored.table()->isColumnHidden(3));
        QCOMPARE(restored.table()->horizontalHeader()->visualIndex(4), 0);

        // Visible columns go to 120 and the hidden PRICE keeps 100:0.
        restored.resetWidths();
        QCOMPARE(layoutText(restored.columnLayout()),
                 "MONEY:120:1,SPCODE:120:1,SPNAME:120:1,QTY:120:1,PRICE:100:0,SPSTATE:120:1");

        GridView fresh; // without a saved layout every column gets the default width
        fresh.model()->setColumns(productColumns());
        // No layout is stored under frmOther, so even SPNAME's 160 falls back to 100.
        fresh.restoreLayout(home.path(), "frmOther");
        QCOMPARE(layoutText(fresh.columnLayout()),
                 "SPCODE:100:1,SPNAME:100:1,QTY:100:1,PRICE:100:1,MONEY:100:1,SPSTATE:100:1");
    }

    void layoutWithTickColumn()
    {
        qvtest::TempHome home;
        GridView view;
        view.model()->setCheckable(true);
        view.model()->setColumns(productColumns());
        // Listed fields match regardless of case and go first, in the given order. The rest follow
        // in their own order with their own widths. The tick column stays at visual 0 and does not
        // appear in the layout.
        view.applyColumnLayout({{"qty", 90, true}, {"SPCODE", 130, false}});
        QCOMPARE(view.table()->horizontalHeader()->visualIndex(0), 0); // the tick column stays first
        QCOMPARE(layoutText(view.columnLayout()),
                 "QTY:90:1,SPCODE:130:0,SPNAME:160:1,PRICE:100:1,MONEY:100:1,SPSTATE:100:1");
        view.saveLayout(home.path(), "frmTick");
        // Loading the saved layout straight from the store must give the same text as the view.
        const auto loaded = GridLayoutStore::load(home.path(), "frmTick");
        QVERIFY(loaded.has_value());
        QCOMPARE(layoutText(*loaded), layoutText(view.columnLayout()));
    }

    void pagedQuery_data()
    {
        QTest::addColumn<int>("pageSize");
        // Only P01 to P23 match 'P%'. full is true only when a page holds exactly pageSize rows,
        // so 23 rows in pages of 23 still needs an empty page after the full one.
        QTest::addColumn<QList<int>>("counts"); // rows of pages 0, 1, ... up to one empty page
        QTest::newRow("23 in tens") << 10 << QList<int>{10, 10, 3, 0};
        QTest::newRow("23 in one page") << 50 << QList<int>{23, 0};
        QTest::newRow("23 in pages of 23") << 23 << QList<int>{23, 0};
        QTest::newRow("one per page") << 1 << QList<int>(23, 1) + QList<int>{0};
    }
    void pagedQuery()
    {
        QFETCH(int, pageSize);
        QFETCH(QList<int>, counts);

        // Rows were inserted from P23 down, so P01..P23 comes out only if ORDER BY is applied and
        // pages neither overlap nor skip rows.
        PagedQuery query(session->connection(),
                         "SELECT SPCODE FROM ZLSPINFO WHERE SPCODE LIKE ? ORDER BY SPCODE", {"P%"}, pageSize);
        QStringList all;
        for (int page = 0; page < counts.size(); ++page) {
            query.setPageIndex(page);
            const PagedQuery::Page p = query.fetch();
            QCOMPARE(p.rows.size(), counts.at(page));
            QCOMPARE(p.full, counts.at(page) == pageSize);
            for (const db::Row& r : p.rows)
                all << r.text("SPCODE");
        }
        QCOMPARE(all, expectedCodes);
    }

    void pagedQueryRules()
    {
        PagedQuery query(session->connection(), "SELECT SPCODE, SPSTATE FROM ZLSPINFO ORDER BY SPCODE DESC",
                         {}, 10);
        query.setPageIndex(2);
        // 24 rows in pages of 10 leave 4 on page 2.
        QCOMPARE(query.fetch().rows.size(), 4); // 23 products and the odd one out
        query.setSql("SELECT SPCODE FROM ZLSPINFO WHERE SPCODE = ?", {"P07"});
        // Changing the SQL moves back to page 0.
        QCOMPARE(query.pageIndex(), 0);
        const PagedQuery::Page one = query.fetch();
        QCOMPARE(one.rows.size(), 1);
        QCOMPARE(one.rows.first().text("SPCODE"), "P07");
        QVERIFY(!one.full);
        for (int bad : {0, -3}) {
            try {
                query.setPageSize(bad);
                QFAIL("a page size below 1 was accepted");
            } catch (const Error& e) {
                QCOMPARE(e.kind(), Error::Kind::Invalid);
            }
        }
        // A rejected page size leaves the previous size of 10 in place.
        QCOMPARE(query.pageSize(), 10);
        QVERIFY_THROWS_EXCEPTION(Error, query.setPageIndex(-1));
        // A bad column is accepted by setSql and only fails when fetch runs.
        query.setSql("SELECT NOSUCHCOLUMN FROM ZLSPINFO");
        QVERIFY_THROWS_EXCEPTION(Error, query.fetch());
    }

    void pageInGrid()
    {
        PagedQuery query(session->connection(),
                         "SELECT SPCODE, SPINPRICE AS PRICE FROM ZLSPINFO ORDER BY SPCODE", {}, 10);
        query.setPageIndex(2);
        GridView view;
        GridColumn price = column("PRICE", Kind::Price, true);
        view.model()->setColumns({column("SPCODE", Kind::Text), price});
        view.model()->setRows(query.fetch().rows);
        // Page 2 of 10 in SPCODE order holds rows 21 to 24.
        QCOMPARE(columnTexts(*view.model(), 0), (QStringList{"P21", "P22", "P23", "X01"}));
        // prices 0.1 * n for P21..P23, X01 without a price: 2.1 + 2.2 + 2.3
        QCOMPARE(view.model()->footerText(1), "6.60");
        // The edit role keeps the exact Decimal, not the footer-formatted text.
        QCOMPARE(view.model()->index(0, 1).data(Qt::EditRole).value<Decimal>(), dec("2.1"));
    }

    void initTestCase()
    {
        qvtest::createAccountSet(home, "grid");
        session = new Session(home.path());
        session->openLocal("grid");
        QList<db::Params> rows;
        // Inserted in one transaction with a single batch statement.
        for (int i = 23; i >= 1; --i) { // stored out of order: the ORDER BY decides
            const QString code = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
            rows.append({code, Decimal::fromRaw(qint64(i) * 1000)});
        }
        // X01 has a null price and falls outside 'P%'.
        rows.append({"X01", db::Value()});
        session->connection().transact([&](db::Transaction& t) {
            t.execBatch("INSERT INTO ZLSPINFO (SPCODE, SPINPRICE) VALUES (?, ?)", rows);
        });
        // The ascending list the paging test compares against.
        for (int i = 1; i <= 23; ++i)
            expectedCodes << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    // Runs once after the last test.
    void cleanupTestCase() { delete session; }

private:
    static QString layoutText(const QList<ColumnLayout>& layout)
    {
        QStringList items;
        for (const ColumnLayout& c : layout)
            items << QStringLiteral("%1:%2:%3").arg(c.field).arg(c.width).arg(c.visible ? 1 : 0);
        return items.join(QLatin1Char(','));
    }

    // Holds the account set for the whole run. The layout tests use their own local TempHome.
    qvtest::TempHome home;
    Session* session = nullptr;
    QStringList expectedCodes;
};

QTEST_MAIN(TstGridModel)
#include "tst_gridmodel.moc"

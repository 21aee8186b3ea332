// The import of products, partners and employees from a loaded worksheet: the mapping, the step-two checks,
// the row checks with their messages, all or nothing on every failure, and a workbook file end to end.
#include "TestSupport.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "data/Connection.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/ProductStore.h"
#include "services/import/BaseDataImport.h"
#include "services/import/WorkbookReader.h"
#include "services/session/Session.h"

#include <QTest>
#include <xlsxwriter.h>

using namespace qv;
using Kind = SheetCell::Kind;

// Registers ImportKind as a metatype so QTest::addColumn and QFETCH can carry it in the
// data-driven tests below.
Q_DECLARE_METATYPE(qv::ImportKind)

namespace {

// Builds a text cell. productsEveryField expects leading and trailing spaces of such text, as in "
// 00123 ", to be trimmed before storing.
SheetCell T(const QString& s)
{
    return {Kind::Text, s};
}
// Builds a number cell whose text is the number as written. For example, N("6901234567890") is
// expected to be stored with all thirteen digits.
SheetCell N(const QString& s)
{
    return {Kind::Number, s};
}

// Wraps header names and rows into a table shaped like the reader's output. sheetRows gives each
// row its worksheet row number, counting from 2 because row 1 holds the header. The third data row
// is therefore reported as "第 4 行" in the refusal messages.
SheetTable table(const QStringList& columns, const QList<QList<SheetCell>>& rows)
{
    SheetTable t;
    t.sheetName = QStringLiteral("Sheet1");
    t.columns = columns;
    t.rows = rows;
    for (int i = 0; i < rows.size(); ++i)
        t.sheetRows << i + 2;
    return t;
}

} // namespace

// init() gives each test a fresh account set with one class per import kind and one stored product
// P-OLD. Row counts and duplicate checks therefore start from a known state.
class TestBaseDataImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    // The session is opened on the temporary home in init(). con() reaches its connection, so
    // con() may only be used after init() has run.
    std::unique_ptr<Session> session;
    // Holds the id of the class created for each kind in init(); choices() writes it into the
    // class text.
    QHash<ImportKind, qint64> classes;
    db::Connection& con() { return session->connection(); }

    // These import options are shared by every run. priceFormat "0.00" turns an in-price of
    // 1234.565 into 1234.57. A low limit of 1.25 comes back as 1.3, matching the single decimal of
    // countFormat.
    BaseDataImport::Options options()
    {
        BaseDataImport::Options o;
        o.operatorName = QStringLiteral("张三");
        o.priceFormat = QStringLiteral("0.00");
        o.countFormat = QStringLiteral("0.0");
        return o;
    }
    // Returns the smallest choice set that passes the checks: code and name mapped to the "编码" and
    // "名称" headers, the kind's class written as "<id>)类别", and the first state and sex items.
    // Tests clear or change one part to provoke a single refusal.
    ImportChoices choices(ImportKind kind)
    {
        ImportChoices c;
        c.columns = {{"code", "编码"}, {"name", "名称"}};
        c.classText = QStringLiteral("%1)类别").arg(classes.value(kind));
        c.state = BaseDataImport::stateItems(kind).first();
        c.sex = BaseDataImport::sexItems().first();
        return c;
    }
    // Counts the rows of a table, so a test can prove a refused import left the table unchanged.
    int count(const QString& table)
    {
        return int(con().queryOne(QStringLiteral("SELECT COUNT(*) FROM ") + table)->at(0).toInteger());
    }
    // Runs an import that must be refused; returns the refusal.
    ImportRefusal refusalOf(ImportKind kind, const SheetTable& t, const ImportChoices& c)
    {
        try {
            BaseDataImport(con()).run(kind, t, c, options());
        } catch (const ImportRefusal& r) {
            return r;
        }
        // When run returns normally, the result carries the text "(stored)" with an Information
        // box. A message comparison then shows that the rows went in.
        return ImportRefusal(QStringLiteral("(stored)"), ImportRefusal::Box::Information);
    }

private Q_SLOTS:
    // Runs before every test function, so each test starts with a new temporary home and account
    // set. The classes must exist before choices() reads their ids.
    void init()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
        ClassTreeService trees(con());
        classes[ImportKind::Products] = trees.addClass(ClassTreeService::Tree::Product, 0, "家电");
        classes[ImportKind::Partners] = trees.addClass(ClassTreeService::Tree::Partner, 0, "客户");
        classes[ImportKind::Employees] = trees.addClass(ClassTreeService::Tree::Employee, 0, "销售部");
        Product p;
        p.code = QStringLiteral("P-OLD");
        p.name = QStringLiteral("旧商品");
        p.classId = classes[ImportKind::Products];
        // P-OLD is the stored product that the "already stored" row collides with. It is also why
        // the product table holds one row in choiceChecks.
        ProductStore(con()).add(p, QStringLiteral("李四"), {});
    }

    // Maps all twelve product fields. The first row exercises trimming, number text, rounding and
    // the IMCODE taken from the name. The second row leaves every optional field empty.
    void productsEveryField()
    {
        const SheetTable t = table({"编码", "名称", "品牌", "颜色", "规格", "条码", "单位", "进价", "售价", "备注", "下限", "上限"},
                                   {{T(" 00123 "), T("电视机"), T("长虹"), T("黑"), T("55寸"), N("6901234567890"), T("台"),
                                     N("1234.565"), T("1999.5"), T("好"), N("1.25"), N("100")},
                                    {N("124"), T("冰箱 "), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}});
        ImportChoices c = choices(ImportKind::Products);
        c.columns = {{"code", "编码"},  {"name", "名称"},   {"brand", "品牌"},    {"color", "颜色"},
                     {"model", "规格"}, {"barcode", "条码"}, {"unit", "单位"},     {"in-price", "进价"},
                     {"out-price", "售价"}, {"note", "备注"}, {"low", "下限"}, {"high", "上限"}};
        // Choosing this state item makes the stored SPSTATE read false, as checked below.
        c.state = QStringLiteral("停用");
        // run returns the number of rows stored, here both data rows.
        QCOMPARE(BaseDataImport(con()).run(ImportKind::Products, t, c, options()), 2);
        // Excludes P-OLD so only the two imported products are read, ordered by code: "00123"
        // sorts before "124".
        const db::Rows rows = con().query(
            "SELECT SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, SPINPRICE, SPOUTPRICE, SPNOTE, "
            "INPUTDATE, LASTDATE, OPERMAN, SPSTATE, SPLOW, SPHI, IMCODE FROM ZLSPINFO WHERE SPCODE <> 'P-OLD' "
            "ORDER BY SPCODE");
        QCOMPARE(rows.size(), 2);
        const db::Row& a = rows[0];
        QCOMPARE(a.text("SPCODE"), "00123");
        QCOMPARE(a.text("SPNAME"), "电视机");
        QCOMPARE(a.text("SPPINPAI"), "长虹");
        QCOMPARE(a.text("SPCOLOR"), "黑");
        QCOMPARE(a.text("SPKG"), "55寸");
        QCOMPARE(a.text("SPSN"), "6901234567890");
        QCOMPARE(a.integer("CLASSID"), classes[ImportKind::Products]);
        QCOMPARE(a.text("SPDW"), "台");
        // The in-price 1234.565 is rounded with priceFormat "0.00" to 1234.57. The sale price
        // 1999.5 was a text cell and is still stored as a number.
        QCOMPARE(a.decimal("SPINPRICE"), Decimal::parse("1234.57"));
        QCOMPARE(a.decimal("SPOUTPRICE"), Decimal::parse("1999.5"));
        QCOMPARE(a.text("SPNOTE"), "好");
        QCOMPARE(a.text("OPERMAN"), "张三");
        // Only the first ten characters of INPUTDATE are compared, so any time part does not
        // matter. LASTDATE must equal INPUTDATE on a newly added record.
        QCOMPARE(a.text("INPUTDATE").left(10), QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(a.text("LASTDATE"), a.text("INPUTDATE"));
        QCOMPARE(a.boolean("SPSTATE"), false);
        // The low limit 1.25 is stored with one decimal as 1.3.
        QCOMPARE(a.decimal("SPLOW"), Decimal::parse("1.3"));
        QCOMPARE(a.decimal("SPHI"), Decimal::parse("100"));
        // The IMCODE column holds imCode of the trimmed name. For "冰箱", row b expects "BX".
        QCOMPARE(a.text("IMCODE"), imCode("电视机"));
        const db::Row& b = rows[1];
        QCOMPARE(b.text("SPCODE"), "124");
        // The trailing space of "冰箱 " is trimmed. Empty cells give an empty brand and a default
        // Decimal for the prices and the high limit.
        QCOMPARE(b.text("SPNAME"), "冰箱");
        QCOMPARE(b.text("SPPINPAI"), "");
        QCOMPARE(b.decimal("SPINPRICE"), Decimal());
        QCOMPARE(b.decimal("SPHI"), Decimal());
        QCOMPARE(b.text("IMCODE"), "BX");
    }

    // Partners take phone and contact besides code and name. Employees take a date column that
    // accepts a date cell, an empty cell or a date text.
    void partnersAndEmployees()
    {
        const SheetTable partners = table({"编码", "名称", "电话", "联系人"}, {{T("C1"), T("华联超市"), N("13800138000"), T("王五")}});
        ImportChoices c = choices(ImportKind::Partners);
        // insert adds these mappings to the code and name mappings from choices().
        c.columns.insert("phone", "电话");
        c.columns.insert("contact", "联系人");
        QCOMPARE(BaseDataImport(con()).run(ImportKind::Partners, partners, c, options()), 1);
        const db::Row p = *con().queryOne("SELECT CUSCODE, CUSNAME, CUSPHONE, CUSMAN, CUSSTATE, YSMONEY, YFMONEY, "
                                          "CLASSID, IMCODE, CUSADDR FROM ZLCUSTOM");
        // The number cell 13800138000 is stored as phone text with every digit kept.
        QCOMPARE(p.text("CUSPHONE"), "13800138000");
        QCOMPARE(p.text("CUSMAN"), "王五");
        // The first state item gives CUSSTATE true. Both money fields start at zero, and the
        // unmapped address is stored empty.
        QCOMPARE(p.boolean("CUSSTATE"), true);
        QCOMPARE(p.decimal("YSMONEY"), Decimal());
        QCOMPARE(p.decimal("YFMONEY"), Decimal());
        QCOMPARE(p.integer("CLASSID"), classes[ImportKind::Partners]);
        // "HLCS" is the IMCODE expected for the name "华联超市".
        QCOMPARE(p.text("IMCODE"), "HLCS");
        QCOMPARE(p.text("CUSADDR"), "");

        const SheetTable employees = table({"编码", "名称", "入职"}, {{T("E1"), T("赵六"), {Kind::Date, "2023-07-01"}},
                                                                    {T("E2"), T("钱七"), {}},
                                                                    {T("E3"), T("孙八"), T("2020/1/2")}});
        ImportChoices e = choices(ImportKind::Employees);
        e.columns.insert("date", "入职");
        // Taken before the import so E2's empty date can be checked to fall on this day or later,
        // even if the run crosses midnight.
        const QDate since = QDate::currentDate();
        QCOMPARE(BaseDataImport(con()).run(ImportKind::Employees, employees, e, options()), 3);
        const db::Rows rows = con().query("SELECT EMPCODE, EMPSEX, EMPINDATE, EMPSTATE, IMCODE FROM ZLEMPLOYEE ORDER BY EMPCODE");
        QCOMPARE(rows.size(), 3);
        // The first item of sexItems() is expected to be stored as "男姓".
        QCOMPARE(rows[0].text("EMPSEX"), "男姓");
        QCOMPARE(rows[0].date("EMPINDATE"), QDate(2023, 7, 1));
        // An empty date cell stores the day of the import.
        QVERIFY(qvtest::isDaySince(rows[1].date("EMPINDATE"), since));
        // A date text such as "2020/1/2" is parsed into a date.
        QCOMPARE(rows[2].date("EMPINDATE"), QDate(2020, 1, 2));
        QCOMPARE(rows[0].boolean("EMPSTATE"), true);
        QCOMPARE(rows[0].text("IMCODE"), "ZL");
    }

    // Each row names the choices to clear, separated by spaces, and the single refusal expected.
    // Where two are cleared, the field shows which check comes first. For products, class comes
    // before state; for partners, state before class. For employees the order is name, then sex,
    // state and class.
    void choiceChecks_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("product code") << ImportKind::Products << "code" << "请选择商品编码对应的EXCEL列。" << "code";
        QTest::newRow("product name") << ImportKind::Products << "name" << "请选择商品名称对应的EXCEL列。" << "name";
        QTest::newRow("product class and state") << ImportKind::Products << "class state"
                                                 << "请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。" << "class";
        QTest::newRow("product state") << ImportKind::Products << "state" << "请选择商品的使用状态。" << "state";
        QTest::newRow("partner code") << ImportKind::Partners << "code name" << "请选择编码对应的EXCEL列。" << "code";
        QTest::newRow("partner state before class") << ImportKind::Partners << "class state" << "请选择使用状态。" << "state";
        QTest::newRow("partner class") << ImportKind::Partners << "class"
                                       << "请选择本次导入的分类，如没有分类，请新建好对应的分类再导。" << "class";
        QTest::newRow("employee name") << ImportKind::Employees << "name sex" << "请选择姓名对应的EXCEL列。" << "name";
        QTest::newRow("employee sex") << ImportKind::Employees << "sex state" << "请选择性别。" << "sex";
        QTest::newRow("employee state") << ImportKind::Employees << "state class" << "请选择职员的在职状态。" << "state";
        QTest::newRow("employee class") << ImportKind::Employees << "class"
                                        << "请选择本次导入的分类，如没有选择，请新建好对应的分类再导。" << "class";
    }
    // Clears the listed choices and runs the import. It expects a Warning refusal that names the
    // field to focus, with nothing stored.
    void choiceChecks()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, cleared);
        QFETCH(QString, message);
        QFETCH(QString, field);
        ImportChoices c = choices(kind);
        // "class" becomes blank text, and "state" and "sex" become empty. Any other key maps its
        // field to a blank header, which must count as no column chosen.
        for (const QString& key : cleared.split(' ')) {
            if (key == "class")
                c.classText = "  ";
            else if (key == "state")
                c.state.clear();
            else if (key == "sex")
                c.sex.clear();
            else
                c.columns[key] = " ";
        }
        const ImportRefusal r = refusalOf(kind, table({"编码", "名称"}, {{T("X1"), T("甲")}}), c);
        QCOMPARE(r.message(), message);
        QCOMPARE(r.box(), ImportRefusal::Box::Warning);
        QCOMPARE(r.fieldKey(), field);
        // Only the products table holds a row before the run (P-OLD), so its count stays 1 and the
        // other tables stay at 0.
        QCOMPARE(count(BaseDataImport::tableName(kind)), kind == ImportKind::Products ? 1 : 0);
    }

    // Every failure stores nothing: the good rows before the bad one are not kept either.
    void allOrNothing_data()
    {
        // The box is carried as an int and compared through int(r.box()).
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("message");
        // duplicateMessage gives the leading text of a duplicate-code refusal for the kind. Each
        // row appends the position detail.
        const QString dupProducts = BaseDataImport::duplicateMessage(ImportKind::Products);
        // A code of three spaces in sheet row 4 counts as empty. With autoCode off, it is refused
        // with an Information box naming the row and the mapped header.
        QTest::newRow("empty code") << ImportKind::Products << "code" << int(ImportRefusal::Box::Information)
                                    << "表格中检测到编码列有空值，不能导入。请打开EXCEL文件检查对应编码的列是否有空值，或转换为文本类型后再尝试导入。"
                                       "\n位置：表格第 4 行“编码”列。";
        QTest::newRow("blank name") << ImportKind::Products << "name" << int(ImportRefusal::Box::Warning)
                                    << "EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。\n位置：表格第 4 行“名称”列。";
        QTest::newRow("partner blank name") << ImportKind::Partners << "name" << int(ImportRefusal::Box::Warning)
                                            << "EXCEL文件中的名称列为空，不能导入。请填好EXCEL的名称列。\n位置：表格第 4 行“名称”列。";
        QTest::newRow("employee blank name") << ImportKind::Employees << "name" << int(ImportRefusal::Box::Warning)
                                             << "EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。\n位置：表格第 4 行“名称”列。";
        // A character the database cannot keep, here an emoji in the name, is refused with an
        // Error box naming the row and column.
        QTest::newRow("character not kept") << ImportKind::Products << "emoji" << int(ImportRefusal::Box::Error)
                                            << "导入资料失败：第 4 行“名称”列的文字含有数据库不能保存的字符（如表情符号），请删去后再试。";
        // The "价格" column is mapped to in-price for products and to date for employees. The same
        // "十元" text therefore fails as a number in one case and as a date in the other.
        QTest::newRow("price no number") << ImportKind::Products << "price" << int(ImportRefusal::Box::Error)
                                         << "导入资料失败：第 4 行“价格”列的值“十元”不是数值，不能存入“预设入库价”。";
        QTest::newRow("code too long") << ImportKind::Products << "long" << int(ImportRefusal::Box::Error)
                                       << "导入资料失败：第 4 行“编码”列的内容超过 1000 个字符，不能存入“商品编码”。";
        // A sex that is not one of sexItems() is refused with a Warning box whose message gives no
        // row position.
        QTest::newRow("sex not an item") << ImportKind::Employees << "sex" << int(ImportRefusal::Box::Warning)
                                                     << "性别只能是“男姓”或“女姓”。";
        QTest::newRow("date no date") << ImportKind::Employees << "date" << int(ImportRefusal::Box::Error)
                                      << "导入资料失败：第 4 行“价格”列的值“十元”不是日期，不能存入“入职日期”。";
        // "A1" in row 2 and " A1" in row 4 count as the same code once trimmed.
        QTest::newRow("repeated in file") << ImportKind::Products << "repeat" << int(ImportRefusal::Box::Error)
                                          << dupProducts + "“A1”在表格第 2 行和第 4 行重复出现。";
        QTest::newRow("partner repeated in file")
            << ImportKind::Partners << "repeat" << int(ImportRefusal::Box::Error)
            << BaseDataImport::duplicateMessage(ImportKind::Partners) + "“A1”在表格第 2 行和第 4 行重复出现。";
        // The last row uses the code P-OLD, which init() already stored.
        QTest::newRow("already stored") << ImportKind::Products << "stored" << int(ImportRefusal::Box::Error)
                                        << dupProducts + "表格第 4 行的编码“P-OLD”在软件中已存在。";
        // Maps brand to "品牌", a header that the test table lacks.
        QTest::newRow("missing column") << ImportKind::Products << "column" << int(ImportRefusal::Box::Error)
                                        << "导入资料失败：表格中没有“品牌”列。";
        // Class id 999 is not among the classes of the fresh account set.
        QTest::newRow("missing class") << ImportKind::Products << "class" << int(ImportRefusal::Box::Warning)
                                       << "所选分类已不存在，请重新选择分类。";
        // With no data rows at all, the partner import is refused with an Information box.
        QTest::newRow("header only") << ImportKind::Partners << "none" << int(ImportRefusal::Box::Information)
                                     << "EXCEL表格中没有数据行，没有导入任何记录。";
    }
    // Builds three good rows A1 to A3 and puts the named fault into the last row, sheet row 4.
    // Rows 2 and 3 would be stored if a failure kept earlier rows.
    void allOrNothing()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, bad);
        QFETCH(int, box);
        QFETCH(QString, message);
        QList<QList<SheetCell>> rows{{T("A1"), T("甲"), N("1")}, {T("A2"), T("乙"), N("2")}, {T("A3"), T("丙"), N("3")}};
        // Employees map the third column to date, so every row needs a valid date there:
        // 2024-01-01, 2024-01-02 and 2024-01-03.
        if (kind == ImportKind::Employees)
            for (int i = 0; i < rows.size(); ++i)
                rows[i][2] = {Kind::Date, QStringLiteral("2024-01-0%1").arg(i + 1)};
        QList<SheetCell>& last = rows[2];
        if (bad == "code")
            last[0] = {Kind::Text, "   "};
        else if (bad == "name")
            last[1] = {};
        else if (bad == "price" || bad == "date")
            last[2] = T("十元");
        else if (bad == "long")
            last[0] = T(QString(1001, 'x'));
        else if (bad == "repeat")
            last[0] = T(" A1");
        else if (bad == "stored")
            last[0] = T("P-OLD");
        else if (bad == "emoji")
            last[1] = T(QStringLiteral("苹果\U0001F600"));
        else if (bad == "none")
            rows.clear();
        ImportChoices c = choices(kind);
        if (kind == ImportKind::Products)
            c.columns.insert("in-price", "价格");
        if (kind == ImportKind::Employees)
            c.columns.insert("date", "价格");
        if (bad == "sex")
            c.sex = QStringLiteral("男性别");
        if (bad == "column")
            c.columns.insert("brand", "品牌");
        if (bad == "class")
            c.classText = QStringLiteral("999)没有");
        const QString tableName = BaseDataImport::tableName(kind);
        const int before = count(tableName);
        const ImportRefusal r = refusalOf(kind, table({"编码", "名称", "价格"}, rows), c);
        QCOMPARE(r.message(), message);
        QCOMPARE(int(r.box()), box);
        // The count after the refusal equals the count before, so neither of the two good rows was
        // kept.
        QCOMPARE(count(tableName), before);
    }

    // The usual header names of each field find their columns; a column serves one field.
    void matchColumns_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected"); // "key=column", sorted
        // "库存" matches no field and stays unmapped. "货号", "品名", "条形码", "采购价" and "零售价" are other
        // names for code, name, barcode, in-price and out-price.
        QTest::newRow("products")
            << ImportKind::Products
            << QStringList{"货号", "品名", "条形码", "单位", "型号", "采购价", "零售价", "备注", "库存"}
            << QStringList{"barcode=条形码", "code=货号", "in-price=采购价", "model=型号", "name=品名", "note=备注",
                           "out-price=零售价", "unit=单位"};
        // Both plain and captioned headers are present here. "商品编码" wins code and "商品名称" wins
        // name, although the plain "编码" and "名称" come first in column order.
        QTest::newRow("captions before names")
            << ImportKind::Products << QStringList{"编码", "商品名称", "名称", "商品编码", "规格", "进价", "售价"}
            << QStringList{"code=商品编码", "in-price=进价", "model=规格", "name=商品名称", "out-price=售价"};
        QTest::newRow("partners") << ImportKind::Partners
                                  << QStringList{"客户编码", "客户名称", "地址", "电话", "联系人", "账号", "开户银行"}
                                  << QStringList{"account=账号", "address=地址", "bank=开户银行", "code=客户编码",
                                                 "contact=联系人", "name=客户名称", "phone=电话"};
        // The empty header is never matched to a field.
        QTest::newRow("employees") << ImportKind::Employees << QStringList{"编号", "姓名", "手机", "入职日期", ""}
                                   << QStringList{"code=编号", "date=入职日期", "name=姓名", "phone=手机"};
    }
    void matchColumns()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        // The map runs from field key to header. It is flattened into sorted "key=column" strings
        // because QHash iteration order is not fixed.
        const QHash<QString, QString> m = BaseDataImport::matchColumns(kind, columns);
        QStringList got;
        for (auto it = m.begin(); it != m.end(); ++it)
            got << it.key() + u'=' + it.value();
        got.sort();
        QCOMPARE(got, expected);
    }

    // Empty codes are refused unless the automatic codes are asked for; then they follow the stored ones.
    void automaticCodes()
    {
        // Rows 1 and 3 have no code: one is an empty cell, the other a text of one space. Row 2
        // carries "S00007".
        const SheetTable t = table({"编码", "名称"}, {{{}, T("甲")}, {T("S00007"), T("乙")}, {T(" "), T("丙")}});
        ImportChoices c = choices(ImportKind::Products);
        // With autoCode off, the missing code is refused with an Information box.
        QCOMPARE(int(refusalOf(ImportKind::Products, t, c).box()), int(ImportRefusal::Box::Information));
        c.autoCode = true;
        // With autoCode on, the two missing codes continue after S00007 in sheet order. "甲" gets
        // S00008 and "丙" gets S00009, and all three rows are stored.
        QCOMPARE(BaseDataImport(con()).run(ImportKind::Products, t, c, options()), 3);
        const db::Rows rows = con().query("SELECT SPCODE, SPNAME FROM ZLSPINFO WHERE SPCODE STARTING WITH 'S' ORDER BY SPCODE");
        QStringList got;
        for (const db::Row& r : rows)
            got << r.text("SPCODE") + u'=' + r.text("SPNAME");
        QCOMPARE(got, (QStringList{"S00007=乙", "S00008=甲", "S00009=丙"}));
    }

    // The date of joining from a date, a date text or a date serial without a date format.
    void employeeDates()
    {
        // A number cell holding a day serial, a date cell and a date text are all read as dates.
        // The loop below expects 2024-03-01, 2024-03-02 and 2024-03-03 in code order.
        const SheetTable t = table({"编码", "名称", "日期"}, {{T("E1"), T("甲"), N("45352")},
                                                                {T("E2"), T("乙"), {Kind::Date, "2024-03-02"}},
                                                                {T("E3"), T("丙"), T("2024/3/3")}});
        ImportChoices c = choices(ImportKind::Employees);
        c.columns.insert("date", "日期");
        QCOMPARE(BaseDataImport(con()).run(ImportKind::Employees, t, c, options()), 3);
        const db::Rows rows = con().query("SELECT EMPINDATE FROM ZLEMPLOYEE ORDER BY EMPCODE");
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rows[i].date("EMPINDATE"), QDate(2024, 3, 1 + i));
    }

    // A workbook saved by a spreadsheet program with formulas: each row stores the formula's saved result.
    void formulaWorkbook_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "formula.xls";
        QTest::newRow("xlsx") << "formula.xlsx";
    }
    void formulaWorkbook()
    {
        QFETCH(QString, file);
        // The fixture is found through QV_TEST_SOURCE_DIR, and read(0) reads the workbook's first
        // sheet.
        const SheetTable t = WorkbookReader::open(qEnvironmentVariable("QV_TEST_SOURCE_DIR") +
                                                  "/services/import/fixtures/" + file)->read(0);
        ImportChoices c = choices(ImportKind::Products);
        // Only four columns are mapped. The third fixture row's sale price is a formula result of
        // "#DIV/0!", so the whole import is refused.
        c.columns = {{"code", "编码"}, {"name", "名称"}, {"in-price", "进价"}, {"out-price", "售价"}};
        // F3's sale price is a formula whose result is an error.
        QCOMPARE(refusalOf(ImportKind::Products, t, c).message(),
                 "导入资料失败：第 4 行“售价”列的值“#DIV/0!”不是数值，不能存入“预设出库价”。");
        // Dropping the last row removes F3, so the remaining two rows can be stored.
        SheetTable two = t;
        two.rows.removeLast();
        QCOMPARE(BaseDataImport(con()).run(ImportKind::Products, two, c, options()), 2);
        const db::Rows rows = con().query("SELECT SPCODE, SPNAME, SPINPRICE, SPOUTPRICE FROM ZLSPINFO "
                                          "WHERE SPCODE STARTING WITH 'F' ORDER BY SPCODE");
        QCOMPARE(rows.size(), 2);
        // F1 stores its saved formula result 4. F2's saved result 265.21206 is stored as 265.21
        // through priceFormat "0.00".
        QCOMPARE(rows[0].decimal("SPOUTPRICE"), Decimal::parse("4"));
        QCOMPARE(rows[1].text("SPNAME"), "香蕉");
        QCOMPARE(rows[1].decimal("SPOUTPRICE"), Decimal::parse("265.21"));
    }

    // A workbook file made by a spreadsheet writer, read and imported: codes kept as numbers stay whole.
    void workbookEndToEnd()
    {
        const QString path = home->file("products.xlsx");
        // libxlsxwriter writes a real .xlsx file into the temporary home: one header row and fifty
        // data rows.
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
        const char* header[] = {"商品编码", "商品名称", "商品条码", "预设入库价"};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(ws, 0, c, header[c], nullptr);
        for (int r = 1; r <= 50; ++r) {
            // Codes 1001 to 1050 and thirteen-digit barcodes are written as numbers. Prices are r
            // * 0.1, so row 37 holds a double near 3.7.
            worksheet_write_number(ws, r, 0, 1000 + r, nullptr);
            worksheet_write_string(ws, r, 1, QStringLiteral("商品%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_number(ws, r, 2, 6901234567000.0 + r, nullptr);
            worksheet_write_number(ws, r, 3, r * 0.1, nullptr);
        }
        // workbook_close writes the file to disk, and it must succeed before the reader opens it.
        QCOMPARE_EQ(workbook_close(wb), LXW_NO_ERROR);
        // An empty sheet name reads the first sheet.
        const SheetTable t = WorkbookReader::open(path)->read(QString());
        ImportChoices c = choices(ImportKind::Products);
        c.columns = {{"code", "商品编码"}, {"name", "商品名称"}, {"barcode", "商品条码"}, {"in-price", "预设入库价"}};
        QCOMPARE(BaseDataImport(con()).run(ImportKind::Products, t, c, options()), 50);
        // Row 37 must come back with code "1037", barcode "6901234567037" and price 3.7. Numeric
        // codes and barcodes are stored as whole digits.
        const db::Row r = *con().queryOne("SELECT SPSN, SPINPRICE, SPNAME FROM ZLSPINFO WHERE SPCODE = '1037'");
        QCOMPARE(r.text("SPSN"), "6901234567037");
        QCOMPARE(r.decimal("SPINPRICE"), Decimal::parse("3.7"));
        QCOMPARE(r.text("SPNAME"), "商品37");
    }
};

QTEST_GUILESS_MAIN(TestBaseDataImport)
#include "tst_basedataimport.moc"

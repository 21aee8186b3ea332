/*
 * Drives each of the four bill kinds through its entry form and through an in-process `qvkc bill
 * add` run, then compares what lands in the database. Scripted subclasses replace the form's
 * pickers and drop-downs with a list of what they would have opened, so a test can type into boxes
 * and grid cells directly and then check that saving opened nothing. inputOf builds one Input per
 * kind. fillHeader and fillLines type that input into the form, while jsonOf writes the same
 * values to the file qvkc reads. initTestCase sets up one account set with warehouses, two
 * products and audited stock that every row shares, and sameRefusals also calls BillEditor
 * directly to check the error's message and field.
 */
#include "QvkcRunner.h"
#include "SessionFixture.h"

#include "core/Error.h"
#include "data/Connection.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillEditor.h"
#include "services/bills/BillJson.h"
#include "services/bills/BillProductLookup.h"
#include "services/bills/BillStore.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "services/stock/StockPosting.h"
#include "ui/bills/BillLineGrid.h"
#include "ui/bills/StockCountBillDialog.h"
#include "ui/bills/StockInBillDialog.h"
#include "ui/bills/StockOutBillDialog.h"
#include "ui/bills/TransferBillDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryFile>
#include <QTest>
#include <memory>

// A bill reaches the database through two doors: the entry form and `qvkc bill add`. The same input
// gives the same stored rows, and both doors refuse the same bills with the same words.

using namespace qv;

namespace {

// The pickers and drop-downs a form would open are recorded instead of shown.
template <class Form> class Scripted : public Form
{
public:
    // Passes the session and messenger straight to the wrapped form; the test keeps the object so
    // it can read `opened` after saving.
    Scripted(Session& s, Messenger& m) : Form(s, m) {}
    // Names of what the form tried to open, in call order: "employee", "partner" or a combo box's
    // objectName. The tests expect it empty after a good save and joined with commas after a
    // refusal.
    QStringList opened;

protected:
    void chooseEmployee() override { opened << QStringLiteral("employee"); }
    // Records the box's objectName, such as cbbStock or cbbInStock, which is what the refusal rows
    // list as what the form opens.
    void dropDown(QComboBox* box) override { opened << box->objectName(); }
    // Returns no rows, so a picker call adds nothing; products reach the grid only through
    // FillSpToGrid in fillLines.
    db::Rows runProductPicker(const QString&, const QString&, const db::Rows&) override { return {}; }
};

// Adds the partner chooser for the two kinds that carry a partner, which StockIn and StockOut
// below use.
template <class Form> class ScriptedPriced : public Scripted<Form>
{
public:
    using Scripted<Form>::Scripted;

protected:
    // Reached through `this->` because opened lives in a dependent base class, which unqualified
    // lookup inside a template does not search.
    void choosePartner() override { this->opened << QStringLiteral("partner"); }
};

using StockIn = ScriptedPriced<StockInBillDialog>;
using StockOut = ScriptedPriced<StockOutBillDialog>;
using Transfer = Scripted<TransferBillDialog>;
using StockCount = Scripted<StockCountBillDialog>;

// One line as both doors receive it: the product and the cells typed (grid column → text); the same
// cells go into the JSON file under their names.
struct Line
{
    // Product code; fillLines turns it into the barcode it looks up, so "P1" becomes "690001".
    QString code;
    // Grid column and the text typed there, in typing order; sameRefusals edits the first pair to
    // change the quantity.
    QList<QPair<int, QString>> cells;
    // The same line as it is written into the JSON file's "lines" array.
    QJsonObject json;
};

// One bill's worth of input, fed unchanged to both doors so that their stored rows can be
// compared.
struct Input
{
    QJsonObject header; // the JSON header; the form gets the same values in its boxes
    QList<Line> lines;
};

const QString kCode = QStringLiteral("code");

// Builds a complete, valid input for a kind, with both products on every bill. The refusal rows
// start from this input and break one value.
Input inputOf(BillKind kind)
{
    Input in;
    // Column 8 takes the quantity, 9 the price and 10 the discount, mirrored in the JSON under
    // qty, price and discount.
    auto priced = [](const char* code, const char* qty, const char* price, const char* disc) {
        return Line{QString::fromLatin1(code),
                    {{8, qty}, {9, price}, {10, disc}},
                    QJsonObject{{"code", code}, {"qty", qty}, {"price", price}, {"discount", disc}}};
    };
    switch (kind) {
    case BillKind::StockIn:
        in.header =
            QJsonObject{{"handler", "张三"},       {"partner_code", "C01"}, {"partner_name", "甲供应商"},
                        {"warehouse", "总仓"},     {"type", "采购入库"},    {"settlement", "现金"},
                        {"discount_money", "0.5"}, {"paid", "10"},          {"note", "门到门"}};
        // 3 x 9.99 at 0.85; P2 has the purchase price 0.0003, so its cost amount is the tie 0.00045
        in.lines = {priced("P1", "3", "9.99", "0.85"), priced("P2", "1.5", "2", "1")};
        break;
    case BillKind::StockOut:
        in.header = QJsonObject{{"handler", "李四"},   {"partner_code", "K07"}, {"partner_name", "乙客户"},
                                {"warehouse", "总仓"}, {"type", "销售出库"},    {"paid", "20.125"}};
        in.lines = {priced("P1", "2", "12.345", "0.9"), priced("P2", "0.5", "7.777", "0.95")};
        break;
    // Transfers carry only a quantity and a price, typed into columns 8 and 9; their lines are
    // picked from the issuing warehouse.
    case BillKind::Transfer:
        in.header = QJsonObject{{"handler", "王五"}, {"out_warehouse", "总仓"}, {"in_warehouse", "分仓"}};
        in.lines = {Line{"P1",
                         {{8, "1.5"}, {9, "3.333"}},
                         QJsonObject{{"code", "P1"}, {"qty", "1.5"}, {"price", "3.333"}}},
                    Line{"P2",
                         {{8, "4"}, {9, "0.0049"}},
                         QJsonObject{{"code", "P2"}, {"qty", "4"}, {"price", "0.0049"}}}};
        break;
    // A count line has a single typed value, the counted quantity in column 9; P2 is counted as
    // zero.
    case BillKind::StockCount:
        in.header = QJsonObject{{"handler", "王五"}, {"warehouse", "总仓"}};
        in.lines = {Line{"P1", {{9, "7.25"}}, QJsonObject{{"code", "P1"}, {"counted", "7.25"}}},
                    Line{"P2", {{9, "0"}}, QJsonObject{{"code", "P2"}, {"counted", "0"}}}};
        break;
    }
    return in;
}

// Finds a named child control of the form. A missing name stops the whole run with qFatal instead
// of letting a null pointer be used, so renaming a control on a form shows up here at once.
template <class T = QLineEdit> T* child(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

} // namespace

// Registers BillKind with Qt's metatype system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(qv::BillKind)

class TstBillDoors : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

    // Puts the header of `in` into the form's boxes.
    void fillHeader(QWidget* form, BillKind kind, const QJsonObject& h)
    {
        // Absent keys read as empty text, so each box is set even when the header leaves the key
        // out, clearing whatever an earlier fill put there.
        auto text = [&](const char* key) { return h.value(QLatin1String(key)).toString(); };
        child(form, "edtEmp")->setText(text("handler"));
        child(form, "edtNote")->setText(text("note"));
        // A transfer has issuing and receiving warehouses and no single warehouse, partner or
        // money boxes, so it stops here.
        if (kind == BillKind::Transfer) {
            child<QComboBox>(form, "cbbOutStock")->setEditText(text("out_warehouse"));
            child<QComboBox>(form, "cbbInStock")->setEditText(text("in_warehouse"));
            return;
        }
        child<QComboBox>(form, "cbbStock")->setEditText(text("warehouse"));
        // Only business kinds carry the partner, type and money boxes; a count stops after its
        // warehouse.
        if (!BillKindInfo::isBusiness(kind))
            return;
        // Partner code and name are joined with ')' into one box text, so "C01" gives "C01)"
        // followed by the name. When both are empty the box is left empty, which is how the
        // no-partner row clears it.
        const QString partner = text("partner_code").isEmpty() && text("partner_name").isEmpty()
                                    ? QString()
                                    : text("partner_code") + ')' + text("partner_name");
        child(form, "edtCustom")->setText(partner);
        child(form, "edtShType")->setText(text("type"));
        child(form, "edtMoneyType")->setText(text("settlement"));
        child(form, "edtYhMoney")->setText(text("discount_money"));
        child(form, "edtGetedMoney")->setText(text("paid"));
    }

    // Picks each product into the next grid row (as the picker would hand it over) and types its cells.
    void fillLines(BillEntryDialog& form, const QString& warehouse, const QList<Line>& lines)
    {
        // Row r of the grid takes lines[r], so grid rows follow the order of lines.
        for (int r = 0; r < lines.size(); ++r) {
            // Looks up by barcode in the given warehouse; for "P2" the code's tail "2" gives
            // "690002", the SPSN stored in initTestCase.
            const db::Rows found =
                BillProductLookup(con()).byBarcode(warehouse, "69000" + lines[r].code.mid(1));
            // Exactly one product must match, or the row fails here.
            QCOMPARE(found.size(), 1);
            // FillSpToGrid writes into the current cell's row, so the cursor is placed on row r
            // first.
            form.grid()->setCurrentCell(r, 1);
            form.FillSpToGrid(found);
            // Cells are typed only after the product is in the row they belong to.
            for (const auto& [column, text] : lines[r].cells)
                form.setCellText(r, column, text);
        }
    }

    // Opens a scripted form ready for a new bill, shows it and lets pending events run before the
    // test types into it.
    template <class F> std::unique_ptr<F> openForm()
    {
        auto form = std::make_unique<F>(*m_session, m_messenger);
        form->prepareAdd();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    // Returns the form as its BillEntryDialog base and writes into *opened a pointer to the form's
    // record of opened pickers. That pointer lives inside the form, so it is valid only while the
    // returned form is alive; a kind outside the four cases yields a null form.
    std::unique_ptr<BillEntryDialog> formOf(BillKind kind, QStringList** opened)
    {
        switch (kind) {
        case BillKind::StockIn: {
            auto f = openForm<StockIn>();
            *opened = &f->opened;
            return f;
        }
        case BillKind::StockOut: {
            auto f = openForm<StockOut>();
            *opened = &f->opened;
            return f;
        }
        case BillKind::Transfer: {
            auto f = openForm<Transfer>();
            *opened = &f->opened;
            return f;
        }
        case BillKind::StockCount: {
            auto f = openForm<StockCount>();
            *opened = &f->opened;
            return f;
        }
        }
        return {};
    }

    // Lines are looked up in the issuing warehouse for a transfer and in the single warehouse for
    // every other kind.
    static QString lineWarehouse(BillKind kind, const QJsonObject& h)
    {
        return h.value(kind == BillKind::Transfer ? "out_warehouse" : "warehouse").toString();
    }

    // Writes the JSON to a temporary file and runs `bill add` in process against the same program
    // folder, account set and operator as the session; the outcome holds the exit status and the
    // text of both streams.
    qvtest::QvkcOutcome qvkcAdd(BillKind kind, const QJsonObject& json)
    {
        // The XXXXXX is replaced by a unique suffix, and the file is removed when it goes out of
        // scope, after qvkc has read it.
        QTemporaryFile file(QDir::tempPath() + "/qv-doors-XXXXXX.json");
        if (!file.open())
            qFatal("no temporary file");
        file.write(QJsonDocument(json).toJson());
        // Closed so the written bytes are flushed before qvkc opens the file by name.
        file.close();
        return qvtest::runQvkcInProcess({"--home", m_home->path(), "bill", "add", BillKindInfo::of(kind).code,
                                         file.fileName(), "--accountset", "set", "--operator", "admin"});
    }

    // Header keys plus a "lines" array holding each line's JSON; an empty list of lines gives an
    // empty array.
    static QJsonObject jsonOf(const Input& in)
    {
        QJsonObject o = in.header;
        QJsonArray lines;
        for (const Line& l : in.lines)
            lines.append(l.json);
        o.insert("lines", lines);
        return o;
    }

    // Every stored column of a header and its lines but the code and the two time stamps, as text.
    QStringList stored(BillKind kind, const QString& code)
    {
        const BillKindInfo& info = BillKindInfo::of(kind);
        QStringList out;
        // Appends each column as NAME=text under a prefix; SQL NULL is written as NULL so it stays
        // distinct from an empty string.
        auto put = [&](const QString& prefix, const db::Row& row) {
            for (int i = 0; i < row.size(); ++i) {
                const QString name = row.names().at(i);
                // The bill code and the time stamps always differ between two bills, so comparing
                // them would fail even when everything else matches.
                if (name == "BILLCODE" || name == "INPUTDATE" || name == "LASTDATE")
                    continue;
                out << prefix + name + '=' +
                           (row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toText());
            }
        };
        const auto head = con().queryOne("SELECT * FROM " + info.headerTable + " WHERE BILLCODE=?", {code});
        // A missing bill yields a one-entry list naming the code, so the comparison fails with
        // that text rather than with two empty lists.
        if (!head)
            return {"no bill " + code};
        put(QString(), *head);
        for (const db::Row& r :
             con().query("SELECT * FROM " + info.lineTable + " WHERE BILLCODE=? ORDER BY SH", {code}))
            put(QStringLiteral("line %1 ").arg(r.integer("SH")), r);
        return out;
    }

    // Counts the header rows of a kind; the refusal tests compare this count before and after a
    // save to show nothing was stored. COUNT(*) always yields one row, so the result is
    // dereferenced directly.
    int billCount(BillKind kind)
    {
        return int(
            con().queryOne("SELECT COUNT(*) AS N FROM " + BillKindInfo::of(kind).headerTable)->integer("N"));
    }

    // Stock of `qty` of product `code` at `cost` in a warehouse, through an audited stock-in.
    void receive(const QString& warehouse, const QString& code, const char* qty, const char* cost)
    {
        // Builds the bill in code rather than through a form, so the stock exists before either
        // tested door runs.
        Bill b;
        b.header.kind = BillKind::StockIn;
        b.header.warehouse = warehouse;
        b.header.billMan = QStringLiteral("张三");
        BillLine l;
        l.sh = 1;
        l.spCode = code;
        l.qty = Decimal::parse(QString::fromLatin1(qty));
        // Price, discounted price and cost price all take the given cost, so the line carries no
        // discount.
        l.price = l.discPrice = l.costPrice = Decimal::parse(QString::fromLatin1(cost));
        // The amount is qty times price, with Decimal rounding any excess places half to even.
        l.amount = l.qty.mul(l.price, Decimal::Rounding::HalfEven);
        b.lines << l;
        // Saved as admin and then audited; the QVERIFY fails the row if the audit reports an
        // error.
        const QString billCode = BillStore(con()).saveNew(b, QStringLiteral("admin"));
        QVERIFY(StockPosting(con()).audit(BillKind::StockIn, billCode, QStringLiteral("admin")).ok());
    }

private Q_SLOTS:
    // One account set for every row: no row audits or stores what another row reads.
    void initTestCase()
    {
        // Every row shares this one session on account set "set", which qvkcAdd also passes to
        // qvkc.
        openSession(QStringLiteral("set"));
        actAs(QStringLiteral("admin"));
        m_messenger.clear();
        WarehouseStore warehouses(con());
        // Three warehouses; 旧仓 is saved as not in use, which the stopped-warehouse refusal rows
        // rely on.
        for (const char* name : {"总仓", "分仓", "旧仓"}) {
            Warehouse w;
            w.name = QString::fromUtf8(name);
            w.keeper = QStringLiteral("李四");
            w.inUse = w.name != QStringLiteral("旧仓");
            warehouses.add(w, QStringLiteral("admin"));
        }
        // Per product, the first value goes to SPINPRICE and the second to SPOUTPRICE: P1 gets
        // 9.99 and 12, and P2 gets 0.0003 and 8.
        const QList<QPair<const char*, const char*>> products{{"9.99", "12"}, {"0.0003", "8"}};
        // Product i gets the code Pi, the barcode 69000i in SPSN (the one fillLines looks up) and
        // an active state.
        for (int i = 1; i <= products.size(); ++i)
            con().exec(
                QStringLiteral(
                    "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                    "SPINPRICE, SPOUTPRICE, SPNOTE, SPSTATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, TRUE)"),
                {QStringLiteral("P%1").arg(i), QStringLiteral("商品%1").arg(i),
                 QStringLiteral("规格%1").arg(i), QStringLiteral("个"), QStringLiteral("69000%1").arg(i),
                 QStringLiteral("品牌"), QStringLiteral("红"),
                 Decimal::parse(QString::fromLatin1(products[i - 1].first)),
                 Decimal::parse(QString::fromLatin1(products[i - 1].second)),
                 QStringLiteral("备注%1").arg(i)});
        // stock at costs with more places than any price pattern shows
        receive(QStringLiteral("总仓"), "P1", "10", "3.3333");
        // Afterwards P1 holds 12.5 in 总仓 at two costs and P2 holds 9; each quantity the tested
        // bills take out of 总仓 stays below these.
        receive(QStringLiteral("总仓"), "P1", "2.5", "4.1");
        receive(QStringLiteral("总仓"), "P2", "9", "0.0007");
    }
    // Each row starts with no recorded messages, so m_messenger.last() and shown refer to that row
    // alone.
    void init() { m_messenger.clear(); }
    void cleanupTestCase() { closeSession(); }

    // The same input through the form and through qvkc stores the same header and lines, under the
    // default FloatSet patterns and two others.
    void sameInputSameRows_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QString>("priceSet");
        QTest::addColumn<QString>("countSet");
        QTest::addColumn<QString>("moneySet");
        // Each set lists the PriceSet, CountSet and MoneySet patterns in that order; the set with
        // an empty price pattern is the one named for all places.
        const QList<QPair<const char*, QStringList>> sets{
            {"default", {"0.00", "0.", "0.00"}},
            {"three and one places", {"0.000", "0.00", "#,##0.0"}},
            {"all places and whole money", {"", "0.0000", "0"}}};
        // Three sets times four kinds give twelve rows, each named by the kind's code and the
        // set's name.
        for (const auto& [name, patterns] : sets)
            for (BillKind kind :
                 {BillKind::StockIn, BillKind::StockOut, BillKind::Transfer, BillKind::StockCount})
                QTest::addRow("%s, %s", qPrintable(BillKindInfo::of(kind).code), name)
                    << kind << patterns[0] << patterns[1] << patterns[2];
    }
    void sameInputSameRows()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, priceSet);
        QFETCH(QString, countSet);
        QFETCH(QString, moneySet);
        // the program folder's settings, which qvkc reads, and the form's session alike
        const QList<QPair<QString, QString>> floatSet{
            {"PriceSet", priceSet}, {"CountSet", countSet}, {"MoneySet", moneySet}};
        for (const auto& [key, value] : floatSet)
            Settings::writeValue(m_home->path(), "FloatSet", key, value);
        // Also set in place on the session the forms use, so both doors round with the same
        // patterns.
        Settings& s = m_session->settings();
        s.priceSet = priceSet;
        s.countSet = countSet;
        s.moneySet = moneySet;
        // Reads the file back to check that the write reached the folder qvkc will load.
        QCOMPARE(Settings::load(m_home->path()).priceSet, priceSet);

        const Input in = inputOf(kind);
        QStringList* opened = nullptr;
        // The form is filled and saved before qvkc runs, so each door stores its own new bill.
        auto form = formOf(kind, &opened);
        fillHeader(form.get(), kind, in.header);
        fillLines(*form, lineWarehouse(kind, in.header), in.lines);
        // A successful save puts the new code in edtCode; an empty box means the form refused, and
        // the last message shown is printed.
        form->saveClicked();
        const QString formCode = child(form.get(), "edtCode")->text();
        QVERIFY2(!formCode.isEmpty(), qPrintable(m_messenger.last()));
        // Saving must not have opened any picker or drop-down.
        QCOMPARE(*opened, QStringList());

        const qvtest::QvkcOutcome o = qvkcAdd(kind, jsonOf(in));
        QVERIFY2(o.status == 0, qPrintable(o.err));
        // qvkc prints the new bill code on its output stream.
        const QString kcCode = o.out.trimmed();
        // Two separate bills were stored, so the comparison below is between different rows.
        QVERIFY(kcCode != formCode);

        const QStringList fromForm = stored(kind, formCode);
        // Requiring more than twenty entries keeps two short or error lists from matching each
        // other.
        QVERIFY(fromForm.size() > 20);
        // Same columns, same values and same line order, apart from the skipped code and time
        // stamps.
        QCOMPARE(stored(kind, kcCode), fromForm);
        if (kind == BillKind::StockIn && moneySet == "0.00")
            // 3 x (9.99 x 0.85 = 8.4915 → 8.49) = 25.47; the cost amount 1.5 x 0.0003 = 0.00045 is half to
            // even
            QVERIFY2(fromForm.contains("line 1 SPMONEY=25.4700") &&
                         fromForm.contains("line 2 SPINMONEY=0.0004"),
                     qPrintable(fromForm.join('\n')));
    }

    // Every refusal of the entry forms, through the form and through qvkc: the same words, nothing
    // stored, and the field named in the error is the one the form moves to.
    void sameRefusals_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QString>("key");   // the JSON key changed (and the form's box that holds it)
        QTest::addColumn<QString>("value"); // its new value
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");  // in qv::Error::field()
        QTest::addColumn<QString>("opened"); // what the form opens
        QTest::addColumn<QStringList>("formShows"); // empty: the message as a warning, alone
        const BillKind in = BillKind::StockIn, out = BillKind::StockOut, tr = BillKind::Transfer,
                       pd = BillKind::StockCount;
        // A blank handler sends the form to the employee chooser, and the error's field is the
        // JSON key itself.
        QTest::newRow("no handler") << in << "handler"
                                    << ""
                                    << "请选择经手人。"
                                    << "handler"
                                    << "employee" << QStringList();
        QTest::newRow("no handler on a count") << pd << "handler"
                                               << ""
                                               << "请选择经手人。"
                                               << "handler"
                                               << "employee" << QStringList();
        // The partner key blanks both partner_code and partner_name in sameRefusals.
        QTest::newRow("no partner") << out << "partner"
                                    << ""
                                    << "请选择对方单位。"
                                    << "partner"
                                    << "partner" << QStringList();
        QTest::newRow("no warehouse") << in << "warehouse"
                                      << ""
                                      << "请选择仓库"
                                      << "warehouse"
                                      << "cbbStock" << QStringList();
        // An empty opened value means the form opens nothing for this refusal.
        QTest::newRow("no stock-in type") << in << "type"
                                          << ""
                                          << "请选择入库类型"
                                          << "type"
                                          << "" << QStringList();
        QTest::newRow("no stock-out type") << out << "type"
                                           << ""
                                           << "请选择出库类型"
                                           << "type"
                                           << "" << QStringList();
        QTest::newRow("no receiving warehouse") << tr << "in_warehouse"
                                                << ""
                                                << "请选择调入仓库"
                                                << "in_warehouse"
                                                << "cbbInStock" << QStringList();
        QTest::newRow("no issuing warehouse") << tr << "out_warehouse"
                                              << ""
                                              << "请选择调出仓库"
                                              << "out_warehouse"
                                              << "cbbOutStock" << QStringList();
        // Setting the receiving warehouse to 总仓, the issuing one, reports the issuing field and
        // moves to its box.
        QTest::newRow("one warehouse both ways") << tr << "in_warehouse"
                                                 << "总仓"
                                                 << "调出与调入仓库不能相同"
                                                 << "out_warehouse"
                                                 << "cbbOutStock" << QStringList();
        // Lines were picked from 总仓 before the warehouse changed, so only the unknown warehouse is
        // refused.
        QTest::newRow("warehouse that does not exist") << out << "warehouse"
                                                       << "西仓"
                                                       << "仓库【西仓】不存在，请重新选择。"
                                                       << "warehouse"
                                                       << "cbbStock" << QStringList();
        QTest::newRow("stopped warehouse") << pd << "warehouse"
                                           << "旧仓"
                                           << "仓库【旧仓】已停用，请重新选择。"
                                           << "warehouse"
                                           << "cbbStock" << QStringList();
        QTest::newRow("transfer into a stopped warehouse") << tr << "in_warehouse"
                                                           << "旧仓"
                                                           << "仓库【旧仓】已停用，请重新选择。"
                                                           << "in_warehouse"
                                                           << "cbbInStock" << QStringList();
        // Clearing all lines leaves an empty grid and an empty JSON array.
        QTest::newRow("no lines") << in << "lines"
                                  << ""
                                  << "表格中的商品资料填写不完整。如：数量、单价等商品信息"
                                  << "lines"
                                  << "" << QStringList();
        // The bad quantity goes into the first line's quantity cell and its JSON. The error names
        // no field, the form opens nothing, and it shows a warning followed by a save-failed
        // error.
        QTest::newRow("unreadable quantity")
            << in << "qty" << "1..2" << "'1..2' 不是有效的数字。" << "" << ""
            << QStringList{"warning:提示：'1..2' 不是有效的数字。", "error:保存失败"};
        QTest::newRow("no counted lines") << pd << "lines"
                                          << ""
                                          << "表格中的商品资料填写不完整。如：本次盘点数量等商品信息"
                                          << "lines"
                                          << "" << QStringList();
    }
    void sameRefusals()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(QString, opened);
        QFETCH(QStringList, formShows);
        // Starts from the valid input and changes only the value named by key.
        Input input = inputOf(kind);
        if (key == "lines") {
            input.lines.clear();
        } else if (key == "qty") {
            // The first cell of the first line is its quantity column, so the grid and the JSON
            // get the same bad text.
            input.lines[0].cells[0].second = value;
            input.lines[0].json.insert("qty", value);
        }
        else if (key == "partner") {
            // Partner is one box on the form but two keys in the JSON, so both are blanked.
            input.header.insert("partner_code", value);
            input.header.insert("partner_name", value);
        } else if (key != "qty") {
            input.header.insert(key, value);
        }

        // the form: lines are picked while the header is complete, then the header box is changed
        const int before = billCount(kind);
        QStringList* openedBy = nullptr;
        auto form = formOf(kind, &openedBy);
        fillHeader(form.get(), kind, inputOf(kind).header);
        // Lines use the valid header's warehouse, so products can still be found when the tested
        // warehouse is unknown or stopped.
        fillLines(*form, lineWarehouse(kind, inputOf(kind).header), input.lines);
        fillHeader(form.get(), kind, input.header);
        // Messages raised while filling are dropped, so only those from the save are compared.
        m_messenger.clear();
        form->saveClicked();
        QStringList shown;
        // Each message is written as kind:text to match the entries in formShows.
        for (const auto& m : m_messenger.shown)
            shown << m.kind + ':' + m.message;
        // An empty formShows stands for a single warning carrying the expected message.
        QCOMPARE(shown, formShows.isEmpty() ? QStringList{"warning:" + message} : formShows);
        QCOMPARE(openedBy->join(','), opened);
        QCOMPARE(billCount(kind), before);

        // qvkc: the same words on its error stream, nothing stored
        const qvtest::QvkcOutcome o = qvkcAdd(kind, jsonOf(input));
        // A refusal exits with a nonzero status; if it did not, the output stream is printed.
        QVERIFY2(o.status > 0, qPrintable(o.out));
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QCOMPARE(billCount(kind), before);

        // the refusal names its field for the window to move to
        try {
            // Parses the same JSON and saves it directly; a throw from either step lands in the
            // catch.
            BillEditor(con(), "admin").save(BillJson::fromJson(kind, jsonOf(input), con()));
            // Reached only when nothing was thrown, that is, when the bill was accepted.
            QFAIL("saved");
        } catch (const Error& e) {
            QCOMPARE(e.message(), message);
            // field() names the input for the window to move to; the unreadable-quantity row
            // expects it to be empty.
            QCOMPARE(e.field(), field);
        }
    }
};

// Runs every slot and data row of the test class under an application object, which the widgets
// need.
QTEST_MAIN(TstBillDoors)
#include "tst_billdoors.moc"

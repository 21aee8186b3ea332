/*
 * Fills an empty account set with the report tests' data through the same stores and services the
 * program uses, then changes stored rows by SQL where the wanted state cannot be entered normally.
 * A local Builder keeps the products and partners it saved, so each bill copies their fields onto
 * its header and lines. The Builder also counts the bills it enters; that count picks each
 * business bill's settlement type, its default settled amount and its entry minute. Bills are
 * saved, stamped, patched and then audited one at a time.
 */
#include "ReportFixture.h"

#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/EmployeeStore.h"
#include "services/basedata/PartnerStore.h"
#include "services/basedata/ProductStore.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillStore.h"
#include "services/stock/StockPosting.h"

namespace qvtest {

namespace {

using namespace qv;

// The operator recorded by every store call and audit.
const QString kOperator = QStringLiteral("admin");

// Decimal from ASCII text, so amounts in the specs stay exact, e.g. "1.0001" or "3.9999".
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Price and amount are stored as written, not worked out from the quantity: CK-F's 3 at 2.5 with
// rate 0.8 is written as 6.
struct LineSpec
{
    const char* code;
    const char* qty;
    const char* price; // stock-in/out and transfer: price; stock count: book quantity
    const char* amount; // stock-in/out and transfer: amount; stock count: counted quantity
    const char* color = nullptr; // another colour than the product's
    const char* rate = nullptr;  // stock-in/out: discount rate; the price after it is price × rate
    bool noCost = false;         // stock-out: the line carries no cost (as lines from before costs were kept)
};

// settled: a value is stored as given, "-" ends up NULL, and nullptr falls back to the
// every-third-bill rule in bill().
struct BillSpec
{
    const char* name;
    BillKind kind;
    QDate date;
    const char* warehouse; // the sending warehouse of a transfer
    const char* inWarehouse;
    const char* partner; // code
    const char* handler;
    bool audited;
    QList<LineSpec> lines;
    const char* discount = nullptr;    // the bill's discount (YHMONEY); the amount due is the rest
    const char* settled = nullptr;     // GETEDMONEY; "-": none stored; absent: the alternating rule below
    const char* partnerName = nullptr; // the partner's name as written on this bill, if not its current one
};

// The products and partners it keeps are the values the stores returned, looked up by code when
// bills are built.
class Builder
{
public:
    explicit Builder(db::Connection& con) : m_con(con) {}

    qint64 productClass(qint64 parent, const QString& name)
    {
        return ClassTreeService(m_con).addClass(ClassTreeService::Tree::Product, parent, name);
    }

    void product(const QString& code, const QString& name, qint64 classId, const QString& spec, const QString& unit,
                 const QString& brand, const QString& color, const QString& barcode, const char* inPrice,
                 const char* low, const char* high, bool inUse)
    {
        Product p;
        p.code = code;
        p.name = name;
        p.classId = classId;
        p.model = spec;
        p.unit = unit;
        p.brand = brand;
        p.color = color;
        p.barcode = barcode;
        p.inPrice = d(inPrice);
        // The sale price equals the stock-in price; stock-out lines carry their own prices.
        p.outPrice = p.inPrice;
        p.low = d(low);
        p.high = d(high);
        p.inUse = inUse;
        ProductStore::Options options;
        options.priceFormat = QStringLiteral("0.0000");
        m_products.insert(code, ProductStore(m_con).add(p, kOperator, options));
    }

    void partner(const QString& code, const QString& name, qint64 classId, const QString& contact,
                 const QString& phone, const QString& addr)
    {
        Partner p;
        p.code = code;
        p.name = name;
        p.classId = classId;
        p.contact = contact;
        p.phone = phone;
        p.addr = addr;
        m_partners.insert(code, PartnerStore(m_con).add(p, kOperator));
    }

    // Saves the bill with its code taken on its own date and fixed entry times, and audits it when asked.
    QString bill(const BillSpec& spec)
    {
        Bill b;
        BillHeader& h = b.header;
        h.kind = spec.kind;
        h.date = spec.date;
        h.billMan = QString::fromUtf8(spec.handler);
        h.note = QStringLiteral("%1 摘要").arg(QString::fromLatin1(spec.name));
        h.myBillCode = QString::fromLatin1(spec.name);
        if (spec.kind == BillKind::Transfer) {
            h.outWarehouse = QString::fromUtf8(spec.warehouse);
            h.inWarehouse = QString::fromUtf8(spec.inWarehouse);
        } else {
            h.warehouse = QString::fromUtf8(spec.warehouse);
        }
        if (BillKindInfo::isBusiness(spec.kind)) {
            // QHash::operator[] inserts an empty Partner for an unknown code, so a wrong code
            // gives blank partner fields rather than an error.
            const Partner& p = m_partners[QString::fromLatin1(spec.partner)];
            h.cusCode = p.code;
            h.cusName = spec.partnerName ? QString::fromUtf8(spec.partnerName) : p.name;
            h.cusAddr = p.addr;
            h.cusPhone = p.phone;
            h.cusMan = p.contact;
            const bool in = spec.kind == BillKind::StockIn;
            h.shType = in ? QStringLiteral("采购入库") : QStringLiteral("销售出库");
            // Settlement alternates between the bills so that the settlement filter has a choice.
            h.moneyType = m_entered % 2 == 0 ? QStringLiteral("现金") : QStringLiteral("转账");
            h.dBillCode = QStringLiteral("DD-%1").arg(QString::fromLatin1(spec.name));
        }
        // Line numbers run from 1 in list order, and the notes repeat them as 第1行, 第2行 and so on.
        int sh = 1;
        for (const LineSpec& ls : spec.lines) {
            const Product& p = m_products[QString::fromLatin1(ls.code)];
            BillLine l;
            l.sh = sh++;
            l.spCode = p.code;
            l.spName = p.name;
            l.spKg = p.model;
            l.spDw = p.unit;
            l.spSn = p.barcode;
            l.spPinpai = p.brand;
            l.spColor = ls.color ? QString::fromUtf8(ls.color) : p.color;
            l.note = QStringLiteral("第%1行").arg(l.sh);
            l.qty = d(ls.qty);
            // A count line uses the price and amount texts for book and counted quantity, with qty
            // given apart: PD-A has −2, book 24, counted 22.
            if (spec.kind == BillKind::StockCount) {
                l.sysQty = d(ls.price);
                l.countedQty = d(ls.amount);
            } else {
                l.price = d(ls.price);
                if (ls.rate) {
                    l.discount = d(ls.rate);
                    // HalfEven rounding; CK-F's 2.5 × 0.8 gives a discounted price of 2.
                    l.discPrice = l.price.mul(l.discount, Decimal::Rounding::HalfEven);
                } else {
                    l.discPrice = l.price;
                }
                l.amount = d(ls.amount);
                // Cost is the product's stock-in price, e.g. 2.5 for P01, whatever the line's own
                // price.
                if (spec.kind == BillKind::StockOut)
                    l.costPrice = p.inPrice;
                // Only lines other than count lines add to the bill's money; every line adds to
                // its quantity.
                h.billMoney += l.amount;
            }
            h.billQty += l.qty;
            b.lines.append(l);
        }
        if (BillKindInfo::isBusiness(spec.kind)) {
            if (spec.discount)
                h.yhMoney = d(spec.discount);
            // Due is the amount less the discount: CK-E 10 − 1 = 9, CK-F 6 − 0.5 = 5.5.
            h.ysMoney = h.billMoney - h.yhMoney;
            // Otherwise the entry count decides: when m_entered % 3 == 0 the whole due is settled,
            // else it is a default Decimal. RK-A (0) and RK-C (6) settle in full; "-" also takes
            // this path and is cleared after saving.
            if (spec.settled && qstrcmp(spec.settled, "-") != 0)
                h.getedMoney = d(spec.settled);
            else
                h.getedMoney = m_entered % 3 == 0 ? h.ysMoney : Decimal();
        }
        const QString code = BillStore(m_con).saveNew(b, kOperator, spec.date);
        // Entry times are part of what the detail reports show, and the last stock-in price goes by them.
        ++m_entered;
        const QString stamp = spec.date.toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral(" 09:%1:00").arg(m_entered, 2, 10, QLatin1Char('0'));
        // The header table comes from the bill kind, so the stamps reach transfers and counts too.
        m_con.exec(QStringLiteral("UPDATE %1 SET INPUTDATE = ?, LASTDATE = ? WHERE BILLCODE = ?")
                       .arg(BillKindInfo::of(spec.kind).headerTable),
                   {stamp, stamp, code});
        // Clears, after saving, the settled amount computed above, so none is recorded.
        if (spec.settled && qstrcmp(spec.settled, "-") == 0)
            m_con.exec(QStringLiteral("UPDATE BUSBILL SET GETEDMONEY = NULL WHERE BILLCODE = ?"), {code});
        // Clears the cost on every line of the bill with that product code, not only on the
        // flagged line.
        for (const LineSpec& ls : spec.lines)
            if (ls.noCost)
                m_con.exec(QStringLiteral("UPDATE BUSBILL_2 SET SPINPRICE = NULL, SPINMONEY = NULL "
                                          "WHERE BILLCODE = ? AND SPCODE = ?"),
                           {code, QString::fromLatin1(ls.code)});
        // The SQL changes above come before this, so any audit runs on the bill as changed.
        if (spec.audited) {
            const StockPosting::Outcome o = StockPosting(m_con).audit(spec.kind, code, kOperator);
            // A refused audit stops the whole fixture, with the bill's name in front of the
            // posting message.
            if (!o.ok())
                throw Error(QStringLiteral("%1: %2").arg(QString::fromLatin1(spec.name), o.message));
        }
        return code;
    }

private:
    db::Connection& m_con;
    QHash<QString, Product> m_products;
    QHash<QString, Partner> m_partners;
    // Bills saved so far; it drives the settlement type, the default settlement and the entry
    // minute.
    int m_entered = 0;
};

} // namespace

ReportFixture::ReportFixture(qv::db::Connection& con)
{
    // Order matters: classes come before products, and products and partners before the bills that
    // copy them by code.
    Builder b(con);
    ClassTreeService classes(con);
    // Each child reads its parent's id from m_classes after the parent's insert, giving 食品 > 饮料 >
    // 果汁, with 五金 at the top beside 食品.
    m_classes.insert(QStringLiteral("食品"), b.productClass(0, QStringLiteral("食品")));
    m_classes.insert(QStringLiteral("饮料"), b.productClass(m_classes[QStringLiteral("食品")], QStringLiteral("饮料")));
    m_classes.insert(QStringLiteral("果汁"), b.productClass(m_classes[QStringLiteral("饮料")], QStringLiteral("果汁")));
    m_classes.insert(QStringLiteral("五金"), b.productClass(0, QStringLiteral("五金")));

    // The last four arguments are the stock-in price, the lower and upper limit and whether the
    // product is in use; "0" means no limit, and P03 is the one product not in use.
    b.product("P01", "可乐", m_classes["饮料"], "500ml", "瓶", "甲牌", "红", "6901", "2.5", "0", "0", true);
    b.product("P02", "橙汁", m_classes["果汁"], "1L", "盒", "乙牌", "橙", "6902", "3", "5", "20", true);
    b.product("P03", "饼干", m_classes["食品"], "200g", "包", "丙牌", "黄", "6903", "1.5", "10", "0", false);
    b.product("AX1", "螺丝", m_classes["五金"], "M6", "个", "丁牌", "银", "6904", "1.2", "0", "100", true);
    b.product("Z09", "旧货", m_classes["五金"], "", "件", "", "", "", "1", "0", "0", true);

    // Partners and employees get a class in their own tree through the same service.
    const qint64 partnerClass = classes.addClass(ClassTreeService::Tree::Partner, 0, QStringLiteral("客商"));
    b.partner("K001", "华东贸易", partnerClass, "王五", "021-1111", "上海");
    b.partner("K002", "城南超市", partnerClass, "赵六", "021-2222", "南京");
    b.partner("K003", "北方批发", partnerClass, "钱七", "010-3333", "北京");

    const qint64 department = classes.addClass(ClassTreeService::Tree::Employee, 0, QStringLiteral("仓储部"));
    for (const auto& [code, name] : {std::pair{"E01", "张三"}, std::pair{"E02", "李四"}}) {
        Employee e;
        e.code = QString::fromLatin1(code);
        e.name = QString::fromUtf8(name);
        e.sex = QStringLiteral("男性");
        e.classId = department;
        e.inDate = QDate(2024, 3, 1);
        EmployeeStore(con).add(e, kOperator);
    }
    for (const char* name : {"A仓", "B仓"}) {
        Warehouse w;
        w.name = QString::fromUtf8(name);
        w.keeper = QStringLiteral("张三");
        WarehouseStore(con).add(w, kOperator);
    }

    const QDate yearEnd(2025, 12, 31), newYear(2026, 1, 1), monthEnd(2026, 1, 31), february(2026, 2, 1);
    using K = BillKind;
    // Moving a bill shifts the entry count of every later one, and with it their settlement type,
    // default settlement and entry time.
    const QList<BillSpec> bills{
        {"RK-A", K::StockIn, yearEnd, "A仓", nullptr, "K001", "张三", true,
         {{"P01", "10", "2.5", "25"}, {"P02", "27", "3", "81"}, {"P03", "2.5", "1.0001", "2.5003"}}},
        {"RK-B", K::StockIn, newYear, "A仓", nullptr, "K001", "李四", true,
         {{"P01", "5", "2.6", "13"}, {"P01", "2", "2.6", "5.2", "蓝"}, {"Z09", "6", "1", "6"}}},
        {"CK-A", K::StockOut, newYear, "A仓", nullptr, "K002", "李四", true,
         {{"P01", "4", "4", "16"}, {"P02", "3", "5", "15"}}},
        {"DB-B", K::Transfer, QDate(2026, 1, 10), "B仓", "A仓", nullptr, "张三", false, {{"P02", "1", "3", "3"}}},
        {"RK-D", K::StockIn, QDate(2026, 1, 15), "A仓", nullptr, "K001", "张三", false, {{"P01", "100", "2", "200"}}},
        {"CK-C", K::StockOut, QDate(2026, 1, 20), "A仓", nullptr, "K002", "张三", false, {{"P02", "1", "5", "5"}}},
        {"RK-C", K::StockIn, monthEnd, "B仓", nullptr, "K001", "张三", true,
         {{"AX1", "3", "1.3333", "3.9999"}, {"P02", "2", "3", "6"}, {"P01", "5", "2.4", "12"}}},
        {"CK-B", K::StockOut, monthEnd, "A仓", nullptr, "K002", "张三", true,
         {{"P01", "2", "4", "8"}, {"Z09", "1", "2", "2"}, {"AX1", "3", "2", "6"}}},
        {"DB-A", K::Transfer, monthEnd, "A仓", "B仓", nullptr, "张三", true, {{"P01", "5", "2.5", "12.5"}}},
        {"PD-A", K::StockCount, monthEnd, "A仓", nullptr, nullptr, "李四", true, {{"P02", "-2", "24", "22"}}},
        {"RK-E", K::StockIn, february, "A仓", nullptr, "K003", "张三", true, {{"P01", "1", "3", "3"}}},
        {"CK-D", K::StockOut, february, "B仓", nullptr, "K002", "李四", true, {{"P02", "2", "5", "10"}}},
        {"PD-B", K::StockCount, february, "B仓", nullptr, nullptr, "张三", false, {{"AX1", "1", "3", "4"}}},
        // Money: discounts, settled in full, in part, not at all and not recorded, a sale below cost, a line
        // without cost, a partner written under a former name and a bill without handler.
        {"CK-E", K::StockOut, yearEnd, "A仓", nullptr, "K003", "张三", true, {{"P02", "2", "5", "10"}}, "1", "9"},
        {"CK-F", K::StockOut, monthEnd, "B仓", nullptr, "K001", "", true,
         {{"P01", "3", "2.5", "6", nullptr, "0.8"}}, "0.5", "2"},
        {"CK-G", K::StockOut, QDate(2026, 2, 28), "A仓", nullptr, "K002", "李四", true,
         {{"AX1", "1", "2", "2", nullptr, nullptr, true}}, nullptr, "-", "城南百货"},
        {"RK-F", K::StockIn, QDate(2026, 2, 28), "A仓", nullptr, "K003", "李四", true, {{"P02", "4", "3", "12"}}, "2",
         "4"},
        // Beyond the span the other reports read: a second bill of the partner written "城南百货", settled in part,
        // so that the receivables over a range reaching it add up a group with an unrecorded settlement.
        {"CK-H", K::StockOut, QDate(2027, 1, 15), "A仓", nullptr, "K002", "李四", true, {{"Z09", "1", "2", "2"}},
         nullptr, "0.5", "城南百货"},
    };
    // Each name maps to the code that bill() returns from saveNew.
    for (const BillSpec& spec : bills)
        m_bills.insert(QString::fromLatin1(spec.name), b.bill(spec));

    // A product given up long ago: its master data and its stock record went, its bill lines stayed.
    con.exec(QStringLiteral("DELETE FROM ZLSPINFO WHERE SPCODE = ?"), {QStringLiteral("Z09")});
    // Only A仓's record of Z09 is deleted; this runs after all the bills, so they were saved and
    // audited while Z09 still existed.
    con.exec(QStringLiteral("DELETE FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?"),
             {QStringLiteral("A仓"), QStringLiteral("Z09")});
    // A stock record without quantity or cost, as an import leaves it.
    con.exec(QStringLiteral("INSERT INTO STOCKINFO(CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR) "
                            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("B仓"), QStringLiteral("P03"), QStringLiteral("饼干"), QStringLiteral("200g"),
              QStringLiteral("包"), QStringLiteral("6903"), QStringLiteral("丙牌"), QStringLiteral("黄")});
}

} // namespace qvtest

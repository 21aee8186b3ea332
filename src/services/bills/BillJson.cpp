/*
 * Builds a Bill of a given kind from a JSON object, and writes a Bill back out as JSON. fromJson
 * reads the header as trimmed text and fills blank partner details from PartnerStore. It then
 * takes each line's product columns from ProductStore, completes the line through BillLineCalc and
 * adds it to the totals. A stock count's book quantity and a stock-out's cost come from the
 * STOCKINFO table. toJson writes only the fields the bill's kind uses, with every decimal as text.
 */
#include "services/bills/BillJson.h"

#include "core/Error.h"
#include "services/basedata/PartnerStore.h"
#include "services/basedata/ProductStore.h"

#include <QJsonArray>

namespace qv {

namespace {

using R = Decimal::Rounding;

// Gives nullopt when the value is absent, null, blank text, or neither a number nor a string
// (toString gives those empty text). A JSON number converts half to even. Text that does not parse
// throws Invalid and names the text.
std::optional<Decimal> number(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble())
        return Decimal::fromDouble(v.toDouble(), R::HalfEven);
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<Decimal> parsed = Decimal::tryParse(text);
    if (!parsed)
        throw Error(BillLineCalc::kNotANumber.arg(text), Error::Kind::Invalid);
    return parsed;
}

QString text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString().trimmed();
}

QString dec(const Decimal& v)
{
    return v.toString();
}

} // namespace

Bill BillJson::fromJson(BillKind kind, const QJsonObject& json, db::Connection& con,
                        const BillLineCalc::Formats& formats)
{
    Bill bill;
    BillHeader& h = bill.header;
    h.kind = kind;
    const QString date = text(json, "date");
    // A missing or blank date means today; text that is not an ISO date gives an invalid QDate and
    // throws below.
    h.date = date.isEmpty() ? QDate::currentDate() : QDate::fromString(date, Qt::ISODate);
    if (!h.date.isValid())
        throw Error(QStringLiteral("日期非法：%1").arg(date), Error::Kind::Invalid);
    h.billMan = text(json, "handler");
    h.note = text(json, "note");
    h.myBillCode = text(json, "my_code");
    h.warehouse = text(json, "warehouse");
    h.outWarehouse = text(json, "out_warehouse");
    h.inWarehouse = text(json, "in_warehouse");
    h.cusCode = text(json, "partner_code");
    h.cusName = text(json, "partner_name");
    h.cusAddr = text(json, "address");
    h.cusPhone = text(json, "phone");
    h.cusMan = text(json, "contact");
    // A partner named by its code alone brings its name and contact details, as picking it in the entry
    // form does; what the file gives itself stays.
    if (!h.cusCode.isEmpty()) {
        // Each contact field is filled from the partner only when the file left it blank; an
        // unknown partner code keeps the code and leaves the blanks.
        if (const std::optional<Partner> p = PartnerStore(con).find(h.cusCode)) {
            if (h.cusName.isEmpty())
                h.cusName = p->name;
            if (h.cusAddr.isEmpty())
                h.cusAddr = p->addr;
            if (h.cusPhone.isEmpty())
                h.cusPhone = p->phone;
            if (h.cusMan.isEmpty())
                h.cusMan = p->contact;
        }
    }
    h.shType = text(json, "type");
    h.moneyType = text(json, "settlement");
    h.dBillCode = text(json, "order_code");
    h.fpCode = text(json, "invoice_code");
    h.yhMoney = number(json, "discount_money").value_or(Decimal());
    h.getedMoney = number(json, "paid").value_or(Decimal());

    ProductStore products(con);
    // Stock is looked up in the warehouse goods leave: the out warehouse for a transfer, the
    // single warehouse otherwise.
    const QString stockCk = kind == BillKind::Transfer ? h.outWarehouse : h.warehouse;
    // Returns the warehouse's quantity and price for a product; a missing stock row or a null
    // column reads as zero.
    auto stockOf = [&](const QString& code) -> std::pair<Decimal, Decimal> {
        const std::optional<db::Row> r =
            con.queryOne(QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?"),
                         {stockCk, code});
        if (!r)
            return {};
        return {r->isNull(QStringLiteral("SPQTY")) ? Decimal() : r->decimal(QStringLiteral("SPQTY")),
                r->isNull(QStringLiteral("SPPRICE")) ? Decimal() : r->decimal(QStringLiteral("SPPRICE"))};
    };

    int sh = 0;
    for (const QJsonValue& v : json.value(QLatin1String("lines")).toArray()) {
        const QJsonObject o = v.toObject();
        BillLine l;
        // Lines are numbered from 1 in array order, so the error for a line without a code names
        // its position.
        l.sh = ++sh;
        l.spCode = text(o, "code");
        if (l.spCode.isEmpty())
            throw Error(QStringLiteral("第%1行没有商品编码。").arg(sh), Error::Kind::Invalid);
        const std::optional<Product> p = products.find(l.spCode);
        if (!p)
            throw Error(QStringLiteral("%1：%2").arg(ProductStore::kNotFound.chopped(1), l.spCode),
                        Error::Kind::Invalid);
        l.spName = p->name;
        l.spKg = p->model;
        l.spDw = p->unit;
        l.spSn = p->barcode;
        l.spPinpai = p->brand;
        l.spColor = p->color;
        // A "note" key that is present, even with empty text, replaces the product's note; only an
        // absent key inherits it.
        l.note = o.contains(QLatin1String("note")) ? text(o, "note") : p->note;
        if (kind == BillKind::StockCount) {
            // Defaults chain: book comes from warehouse stock, counted from book, and qty is
            // counted − book. For example, book 10 and counted 8 with no qty give -2. Stock-count
            // lines stay out of the header totals.
            l.sysQty = number(o, "book").value_or(stockOf(l.spCode).first);
            l.countedQty = number(o, "counted").value_or(l.sysQty);
            l.qty = number(o, "qty").value_or(l.countedQty - l.sysQty);
        } else {
            // Without a quantity a line counts one unit; without a price a stock-out line takes
            // the product's outPrice, and stock-in and transfer lines its inPrice.
            l.qty = number(o, "qty").value_or(Decimal::fromInt(1));
            const Decimal fallbackPrice = kind == BillKind::StockOut ? p->outPrice : p->inPrice;
            l.price = number(o, "price").value_or(fallbackPrice);
            if (BillKindInfo::isBusiness(kind)) {
                l.discount = number(o, "discount").value_or(Decimal::fromInt(1));
                const std::optional<Decimal> discPrice = number(o, "discount_price");
                const std::optional<Decimal> amount = number(o, "amount");
                l.discPrice = discPrice.value_or(Decimal());
                l.amount = amount.value_or(Decimal());
                // The two flags keep a supplied price after discount or amount; otherwise
                // completeLine works them out from price × discount and quantity × that price.
                BillLineCalc::completeLine(kind, l, formats, discPrice.has_value(), amount.has_value());
                // Cost defaults to the warehouse's stock price for a stock-out and to the
                // product's purchase price for a stock-in.
                l.costPrice = number(o, "cost").value_or(kind == BillKind::StockOut ? stockOf(l.spCode).second
                                                                                    : p->inPrice);
            } else {
                const std::optional<Decimal> amount = number(o, "amount");
                l.amount = amount.value_or(Decimal());
                // Transfers carry no discount, so only the amount can be left to the calculator.
                BillLineCalc::completeLine(kind, l, formats, false, amount.has_value());
            }
            h.billQty += l.qty;
            h.billMoney += l.amount;
        }
        bill.lines.append(l);
    }
    // Amount due is the lines' total less the bill discount; a total of 120 with a discount of 20
    // gives 100.
    h.ysMoney = h.billMoney - h.yhMoney;
    return bill;
}

// fromJson reads the same key names for the fields it accepts; code, kind, audit state, operator,
// due and totals are only written here.
QJsonObject BillJson::toJson(const Bill& bill)
{
    const BillHeader& h = bill.header;
    QJsonObject o{{"code", h.billCode},
                  {"kind", BillKindInfo::of(h.kind).code},
                  {"date", h.date.toString(Qt::ISODate)},
                  {"handler", h.billMan},
                  {"note", h.note},
                  {"my_code", h.myBillCode},
                  {"audited", h.isSh},
                  {"auditor", h.shMan},
                  {"operator", h.operMan}};
    if (h.kind == BillKind::Transfer) {
        o.insert("out_warehouse", h.outWarehouse);
        o.insert("in_warehouse", h.inWarehouse);
    } else {
        o.insert("warehouse", h.warehouse);
    }
    if (BillKindInfo::isBusiness(h.kind)) {
        o.insert("partner_code", h.cusCode);
        o.insert("partner_name", h.cusName);
        o.insert("type", h.shType);
        o.insert("settlement", h.moneyType);
        o.insert("discount_money", dec(h.yhMoney));
        o.insert("due", dec(h.ysMoney));
        o.insert("paid", dec(h.getedMoney));
        o.insert("settled", h.isOver);
    }
    if (h.kind != BillKind::StockCount) {
        o.insert("total_qty", dec(h.billQty));
        o.insert("total_money", dec(h.billMoney));
    }
    QJsonArray lines;
    for (const BillLine& l : bill.lines) {
        // For a stock count, "qty" holds the difference, next to "book" and "counted"; other kinds
        // carry price and amount, and business bills also discount and cost.
        QJsonObject j{
            {"sh", l.sh}, {"code", l.spCode}, {"name", l.spName}, {"qty", dec(l.qty)}, {"note", l.note}};
        if (h.kind == BillKind::StockCount) {
            j.insert("book", dec(l.sysQty));
            j.insert("counted", dec(l.countedQty));
        } else {
            j.insert("price", dec(l.price));
            j.insert("amount", dec(l.amount));
            if (BillKindInfo::isBusiness(h.kind)) {
                j.insert("discount", dec(l.discount));
                j.insert("discount_price", dec(l.discPrice));
                j.insert("cost", dec(l.costPrice));
            }
        }
        lines.append(j);
    }
    o.insert("lines", lines);
    return o;
}

} // namespace qv

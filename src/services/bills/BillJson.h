#pragma once

#include "data/Connection.h"
#include "services/bills/Bill.h"
#include "services/bills/BillLineCalc.h"

#include <QJsonObject>

namespace qv {

// Bills as JSON, for the command line and for tests. Input shape (every field optional unless said):
//   { "date": "2026-12-12", "handler": "张三", "note": "", "my_code": "",
//     "warehouse": "总仓",                         (stock-in, stock-out, stock count)
//     "out_warehouse": "A仓", "in_warehouse": "B仓",  (transfer)
//     "partner_code": "K00001", "partner_name": "", "address": "", "phone": "", "contact": "",
//     "type": "", "settlement": "", "order_code": "", "invoice_code": "",
//     "discount_money": "0", "paid": "0",
//     "lines": [ { "code": "S00001" (required), "qty": "10", "price": "12", "discount": "1",
//                  "discount_price": "", "amount": "", "cost": "", "book": "", "counted": "", "note": "" } ]
//                  }
// Numbers may be JSON numbers or text. Missing product columns are taken from the product; a missing
// price after discount and a missing amount come from the bill line calculator under the given FloatSet
// formats, as the entry grid computes them (an amount given is kept as given); a stock-count line without
// "qty" gets counted − book, and without "book" the warehouse's stock; a stock-in line without "cost" gets
// the product's purchase price, a stock-out line the warehouse's average cost. Totals follow the lines;
// amount due = total − discount. The header and line rules of a save are not checked here: BillEditor::save
// checks them for every door.
class BillJson
{
public:
    // Throws qv::Error (Invalid) for a malformed bill or an unknown product. Without formats the
    // calculator keeps four decimals (FloatSet patterns that show them all).
    static Bill fromJson(BillKind kind, const QJsonObject& json, db::Connection& con,
                         const BillLineCalc::Formats& formats = exactFormats());
    static BillLineCalc::Formats exactFormats() { return {QString(), QString(), QString()}; }
    static QJsonObject toJson(const Bill& bill);
};

} // namespace qv

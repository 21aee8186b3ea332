#pragma once

#include "data/Connection.h"
#include "services/bills/Bill.h"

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
//                  "discount_price": "", "amount": "", "cost": "", "book": "", "counted": "", "note": "" } ] }
// Numbers may be JSON numbers or text. Missing product columns are taken from the product; a missing
// price after discount is price × discount, a missing amount quantity × price after discount (rounded
// half to even at the fourth decimal); a stock-count line without "qty" gets counted − book, and without
// "book" the warehouse's stock; a stock-in line without "cost" gets the product's purchase price, a
// stock-out line the warehouse's average cost. Totals follow the lines; amount due = total − discount.
class BillJson
{
public:
    // Throws qv::Error (Invalid) for a malformed bill or an unknown product.
    static Bill fromJson(BillKind kind, const QJsonObject& json, db::Connection& con);
    static QJsonObject toJson(const Bill& bill);
};

} // namespace qv

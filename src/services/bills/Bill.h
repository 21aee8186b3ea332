#pragma once

#include "core/Decimal.h"
#include "services/bills/BillKind.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qv {

// One line of a bill, in the columns of its kind's line table. Stock-in and stock-out lines use price
// (before discount), discount, discPrice (after discount), amount and costPrice; transfers use price and
// amount; stock counts use sysQty (book), countedQty and qty (the difference counted − book).
struct BillLine
{
    int sh = 0; // line number
    QString spCode;
    QString spName;
    QString spKg;
    QString spDw;
    QString spSn;
    QString spPinpai;
    QString spColor;
    QString note;
    Decimal qty;
    Decimal price;
    Decimal discount = Decimal::fromInt(1);
    Decimal discPrice;
    Decimal amount;
    Decimal costPrice; // SPINPRICE; SPINMONEY = qty × costPrice
    Decimal sysQty;
    Decimal countedQty;
};

// The header of a bill. Partner, types, money and the single warehouse belong to stock-in and stock-out
// bills (a stock count uses `warehouse` too); transfers use outWarehouse and inWarehouse.
struct BillHeader
{
    BillKind kind = BillKind::StockIn;
    QString billCode;
    QString myBillCode;
    QDate date;
    QString billMan;
    QString note;
    QString warehouse;
    QString outWarehouse;
    QString inWarehouse;
    QString cusCode;
    QString cusName;
    QString cusAddr;
    QString cusPhone;
    QString cusMan;
    QString shType;
    QString moneyType;
    QString dBillCode;
    QString fpCode;
    Decimal billMoney;
    Decimal billQty;
    Decimal yhMoney;
    Decimal ysMoney;
    Decimal getedMoney;
    // State, kept by the store and the posting engine.
    bool isSh = false;
    bool isPrint = false;
    bool isOver = false;
    QString shMan;
    QString operMan;
    QString inputDate;
    QString lastDate;
};

struct Bill
{
    BillHeader header;
    QList<BillLine> lines;
};

} // namespace qv

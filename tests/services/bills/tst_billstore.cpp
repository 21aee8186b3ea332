/*
 * Checks that BillStore writes a bill and reads it back with exactly the columns its kind keeps,
 * for each kind of bill. Each test opens a session in init and closes it in cleanup. Each builds
 * its expectation with keptColumns from the bill it saved, then compares header and lines as
 * name=value lists through compareStored. roundTrip also reads the tables with SQL and changes
 * state columns outside the store, so it depends on BillKindInfo naming the header and line
 * tables. The other tests check that an edit leaves other bills alone, and that refused edits and
 * a delete behave as stated.
 */
#include "SessionFixture.h"
#include "core/Error.h"
#include "services/bills/BillStore.h"

#include <QTest>

using namespace qv;

namespace {

// Test shorthand: every caller passes an ASCII decimal literal such as "10.5", so the Latin-1
// conversion keeps the text exactly.
Decimal d(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Every header field by name, so that a comparison names the field that differs.
QStringList fields(const BillHeader& h)
{
    // Decimals are listed by their text form, so a differing value shows readably in the failure
    // output.
    auto dec = [](const Decimal& v) { return v.toString(); };
    return {"billCode=" + h.billCode,
            "myBillCode=" + h.myBillCode,
            "date=" + h.date.toString(Qt::ISODate),
            "billMan=" + h.billMan,
            "note=" + h.note,
            "warehouse=" + h.warehouse,
            "outWarehouse=" + h.outWarehouse,
            "inWarehouse=" + h.inWarehouse,
            "cusCode=" + h.cusCode,
            "cusName=" + h.cusName,
            "cusAddr=" + h.cusAddr,
            "cusPhone=" + h.cusPhone,
            "cusMan=" + h.cusMan,
            "shType=" + h.shType,
            "moneyType=" + h.moneyType,
            "dBillCode=" + h.dBillCode,
            "fpCode=" + h.fpCode,
            "billMoney=" + dec(h.billMoney),
            "billQty=" + dec(h.billQty),
            "yhMoney=" + dec(h.yhMoney),
            "ysMoney=" + dec(h.ysMoney),
            "getedMoney=" + dec(h.getedMoney),
            QStringLiteral("isSh=") + (h.isSh ? "true" : "false"),
            QStringLiteral("isPrint=") + (h.isPrint ? "true" : "false"),
            QStringLiteral("isOver=") + (h.isOver ? "true" : "false"),
            "shMan=" + h.shMan,
            "operMan=" + h.operMan,
            "inputDate=" + h.inputDate,
            "lastDate=" + h.lastDate};
}

// Same name=value form for a line; sh is the line number and is formatted with arg because it is
// an int.
QStringList fields(const BillLine& l)
{
    auto dec = [](const Decimal& v) { return v.toString(); };
    return {QStringLiteral("sh=%1").arg(l.sh),
            "spCode=" + l.spCode,
            "spName=" + l.spName,
            "spKg=" + l.spKg,
            "spDw=" + l.spDw,
            "spSn=" + l.spSn,
            "spPinpai=" + l.spPinpai,
            "spColor=" + l.spColor,
            "note=" + l.note,
            "qty=" + dec(l.qty),
            "price=" + dec(l.price),
            "discount=" + dec(l.discount),
            "discPrice=" + dec(l.discPrice),
            "amount=" + dec(l.amount),
            "costPrice=" + dec(l.costPrice),
            "sysQty=" + dec(l.sysQty),
            "countedQty=" + dec(l.countedQty)};
}

// A header with a different value in every field, `tag` making the values of a second version differ.
// The money fields differ from each other, and so do the two warehouses, so that a swap shows.
BillHeader header(BillKind kind, const QString& tag, const QDate& date)
{
    // billCode stays empty here because saveNew assigns it and the edits set it from the saved
    // code. The money fields are left at their defaults for the caller to fill.
    BillHeader h;
    h.kind = kind;
    // Every text field carries the tag, so after an edit any field still showing the first
    // version's tag points at a column the store did not rewrite.
    h.myBillCode = "自编" + tag;
    h.date = date;
    h.billMan = "经手" + tag;
    h.note = "备注" + tag;
    h.warehouse = "仓" + tag;
    h.outWarehouse = "发出仓" + tag;
    h.inWarehouse = "接收仓" + tag;
    h.cusCode = "K" + tag;
    h.cusName = "单位" + tag;
    h.cusAddr = "地址" + tag;
    h.cusPhone = "电话" + tag;
    h.cusMan = "联系人" + tag;
    h.shType = "送货" + tag;
    h.moneyType = "结算" + tag;
    h.dBillCode = "原单" + tag;
    h.fpCode = "发票" + tag;
    return h;
}

// Text fields all derive from the product code, so lines with different codes differ in every text
// column. Numbers are passed as text to keep them exact. sysQty and countedQty stay default for
// the caller to set.
BillLine line(int sh, const QString& code, const char* qty, const char* price, const char* discount,
              const char* discPrice, const char* amount, const char* costPrice)
{
    BillLine l;
    l.sh = sh;
    l.spCode = code;
    l.spName = "名" + code;
    l.spKg = "规格" + code;
    l.spDw = "单位" + code;
    l.spSn = "条码" + code;
    l.spPinpai = "品牌" + code;
    l.spColor = "颜色" + code;
    l.note = "说明" + code;
    l.qty = d(qty);
    l.price = d(price);
    l.discount = d(discount);
    l.discPrice = d(discPrice);
    l.amount = d(amount);
    l.costPrice = d(costPrice);
    return l;
}

// What a load returns for `saved`: only the columns that the kind's tables keep; the others come back
// empty (and a line's discount as 1).
Bill keptColumns(const Bill& saved)
{
    // The expectation depends only on the bill kind: each branch below copies the columns that
    // kind's tables are expected to store.
    const BillKind kind = saved.header.kind;
    const BillHeader& s = saved.header;
    Bill b;
    BillHeader& h = b.header;
    // Identity and common header fields are kept for every kind. The state fields (isSh, isPrint,
    // isOver, shMan, operMan, inputDate, lastDate) stay default here, and the test fills in the
    // ones the store sets.
    h.kind = kind;
    h.billCode = s.billCode;
    h.myBillCode = s.myBillCode;
    h.date = s.date;
    h.billMan = s.billMan;
    h.note = s.note;
    // A transfer keeps its two warehouses and its totals but not the single warehouse; every other
    // kind keeps only the single warehouse.
    if (kind == BillKind::Transfer) {
        h.outWarehouse = s.outWarehouse;
        h.inWarehouse = s.inWarehouse;
        h.billMoney = s.billMoney;
        h.billQty = s.billQty;
    } else {
        h.warehouse = s.warehouse;
    }
    // Customer, delivery, invoice and money columns are expected back only for kinds that
    // BillKindInfo::isBusiness accepts.
    if (BillKindInfo::isBusiness(kind)) {
        h.cusCode = s.cusCode;
        h.cusName = s.cusName;
        h.cusAddr = s.cusAddr;
        h.cusPhone = s.cusPhone;
        h.cusMan = s.cusMan;
        h.shType = s.shType;
        h.moneyType = s.moneyType;
        h.dBillCode = s.dBillCode;
        h.fpCode = s.fpCode;
        h.billMoney = s.billMoney;
        h.billQty = s.billQty;
        h.yhMoney = s.yhMoney;
        h.ysMoney = s.ysMoney;
        h.getedMoney = s.getedMoney;
    }
    // Lines are copied in their saved order, which is also the order compareStored expects load to
    // return.
    for (const BillLine& l : saved.lines) {
        BillLine k;
        k.sh = l.sh;
        k.spCode = l.spCode;
        k.spName = l.spName;
        k.spKg = l.spKg;
        k.spDw = l.spDw;
        k.spSn = l.spSn;
        k.spPinpai = l.spPinpai;
        k.spColor = l.spColor;
        k.note = l.note;
        k.qty = l.qty;
        // Line columns by kind: business kinds keep all price columns, a transfer keeps price and
        // amount, and any other kind keeps only the system and counted quantities.
        if (BillKindInfo::isBusiness(kind)) {
            k.price = l.price;
            k.discount = l.discount;
            k.discPrice = l.discPrice;
            k.amount = l.amount;
            k.costPrice = l.costPrice;
        } else if (kind == BillKind::Transfer) {
            k.price = l.price;
            k.amount = l.amount;
        } else {
            k.sysQty = l.sysQty;
            k.countedQty = l.countedQty;
        }
        b.lines.append(k);
    }
    return b;
}

} // namespace

// Bill storage read back field by field: a new bill and an edit of it, for every kind of bill.
class TestBillStore : public QObject, public qvtest::SessionFixture
{
    Q_OBJECT

    // The header fields of the stored bill, with the state columns of the row.
    void compareStored(const Bill& got, const Bill& expected)
    {
        QCOMPARE(fields(got.header), fields(expected.header));
        // The line count is compared first. QCOMPARE returns on failure, so the loop below runs
        // only when both lists have the same size and at() stays in range.
        QCOMPARE(got.lines.size(), expected.lines.size());
        for (int i = 0; i < got.lines.size(); ++i)
            QCOMPARE(fields(got.lines.at(i)), fields(expected.lines.at(i)));
    }

private Q_SLOTS:
    // Each test function gets its own session; roundTrip's row counts rely on starting with no
    // bills in the kind's tables.
    void init() { openSession(); }
    void cleanup() { closeSession(); }

    void roundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        // These are the expected codes for the first bill saved on 2024-05-06 in a new session,
        // each with the kind's own prefix.
        QTest::newRow("stock-in") << int(BillKind::StockIn) << "RK.20240506-00001";
        QTest::newRow("stock-out") << int(BillKind::StockOut) << "CK.20240506-00001";
        QTest::newRow("transfer") << int(BillKind::Transfer) << "DB.20240506-00001";
        QTest::newRow("stock count") << int(BillKind::StockCount) << "PD.20240506-00001";
    }

    // Save new → load → edit every field → load. The edit keeps the input time, the printed flag and the
    // auditor's name, and takes the new operator and a new last-change time.
    void roundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        // The kind travels through the data table as an int and is cast back here.
        const BillKind k = BillKind(kind);
        // info supplies the header and line table names and the kind's code for the SQL checks
        // below.
        const BillKindInfo& info = BillKindInfo::of(k);
        BillStore store(con());

        Bill first;
        first.header = header(k, "一", QDate(2024, 5, 6));
        first.header.billMoney = d("123.45");
        first.header.billQty = d("7.5");
        first.header.yhMoney = d("3.21");
        first.header.ysMoney = d("120.24");
        first.header.getedMoney = d("100.01");
        // Amounts follow price × discount × qty, e.g. 10.5 × 0.9 = 9.45 and 2 × 9.45 = 18.9. Cost
        // prices differ from prices, so SPINMONEY shows which column it is computed from.
        first.lines = {line(1, "P1", "2", "10.5", "0.9", "9.45", "18.9", "8.1"),
                       line(2, "P2", "3.25", "4", "1", "4", "13", "3.3"),
                       line(3, "P3", "2.25", "6", "0.8", "4.8", "10.8", "5.5")};
        // Counted quantities are set for every kind. keptColumns keeps them only in its final else
        // branch, for kinds that are neither business nor transfer, so other kinds must come back
        // without them.
        first.lines[0].sysQty = d("11");
        first.lines[0].countedQty = d("13");
        first.lines[1].sysQty = d("9.5");
        first.lines[1].countedQty = d("12.75");
        first.lines[2].sysQty = d("4");
        first.lines[2].countedQty = d("6.25");
        // What the store keeps from the caller's state is nothing: a new bill starts unaudited.
        first.header.isSh = true;
        first.header.isPrint = true;
        first.header.isOver = true;
        first.header.shMan = "冒充";
        first.header.operMan = "冒充";
        first.header.inputDate = "1999-01-01 00:00:00";

        // The operator name is passed with blanks around it and must come back trimmed as operMan;
        // the return value is the assigned bill code.
        QCOMPARE(store.saveNew(first, " 制单甲 ", QDate(2024, 5, 6)), code);
        const std::optional<Bill> loaded = store.load(k, code);
        QVERIFY(loaded);
        Bill expected = keptColumns(first);
        expected.header.billCode = code;
        expected.header.operMan = "制单甲";
        // inputDate comes from the store's clock, so it is taken from the load, and a new bill's
        // lastDate must equal it.
        expected.header.inputDate = loaded->header.inputDate;
        expected.header.lastDate = loaded->header.inputDate;
        compareStored(*loaded, expected);
        QVERIFY2(QDateTime::fromString(loaded->header.inputDate, "yyyy-MM-dd hh:mm:ss").isValid(),
                 qPrintable(loaded->header.inputDate));
        // These checks read the business tables directly, so they run only for business kinds.
        if (BillKindInfo::isBusiness(k)) {
            // SPINMONEY is quantity × cost price, rounded half to even at the fourth decimal.
            QStringList inMoney;
            // Ordered by SH so the list follows line order. Worked values: 2 × 8.1 = 16.2, 3.25 ×
            // 3.3 = 10.725 and 2.25 × 5.5 = 12.375, each shown to four places.
            for (const db::Row& r :
                 con().query("SELECT SPINMONEY FROM BUSBILL_2 WHERE BILLCODE=? ORDER BY SH", {code}))
                inMoney << r.decimal("SPINMONEY").toString();
            QCOMPARE(inMoney, (QStringList{"16.2000", "10.7250", "12.3750"}));
            // Every business kind writes to BUSBILL, so the row's BILLTYPE must carry this kind's
            // code to tell the kinds apart.
            QCOMPARE(
                con().queryOne("SELECT BILLTYPE FROM BUSBILL WHERE BILLCODE=?", {code})->text("BILLTYPE"),
                info.code);
        }

        // Someone printed the bill, and an earlier audit left its auditor's name.
        const QString extra = BillKindInfo::isBusiness(k) ? QStringLiteral(", ISOVER=TRUE") : QString();
        // These values are written with SQL, so the printed flag, auditor and input time come from
        // outside the store. LASTDATE is set to an old value that the edit must replace.
        con().exec(
            QStringLiteral("UPDATE %1 SET ISPRINT=TRUE, SHMAN=?, INPUTDATE=?, LASTDATE=?%2 WHERE BILLCODE=?")
                .arg(info.headerTable, extra),
            {"审核员", "2001-02-03 04:05:06", "2000-01-01 00:00:00", code});

        Bill second;
        second.header = header(k, "二", QDate(2024, 6, 7));
        second.header.billCode = code;
        second.header.billMoney = d("88.8");
        second.header.billQty = d("4");
        second.header.yhMoney = d("0.5");
        second.header.ysMoney = d("88.3");
        second.header.getedMoney = d("20");
        second.lines = {line(1, "P9", "1.5", "20", "0.75", "15", "22.5", "12.3456"),
                        line(2, "P1", "2.5", "8", "1", "8", "20", "7")};
        second.lines[0].sysQty = d("2");
        second.lines[0].countedQty = d("3.5");
        second.lines[1].sysQty = d("8");
        second.lines[1].countedQty = d("5.5");
        // The caller also tries to clear the printed flag and forge the auditor and input time;
        // the expectation below keeps the stored values instead.
        second.header.isPrint = false;
        second.header.shMan = "冒充";
        second.header.inputDate = "1999-01-01 00:00:00";
        store.saveEdit(second, " 制单乙 ");

        const std::optional<Bill> edited = store.load(k, code);
        QVERIFY(edited);
        // The expectation is rebuilt from the second version only, so any column still holding a
        // first-version value fails the comparison.
        expected = keptColumns(second);
        expected.header.operMan = "制单乙";
        expected.header.isPrint = true;
        expected.header.shMan = "审核员";
        expected.header.inputDate = "2001-02-03 04:05:06";
        // lastDate is the edit time from the store's clock, so it is taken from the load. It is
        // then checked to differ from the SQL value and to parse as a timestamp.
        expected.header.lastDate = edited->header.lastDate;
        compareStored(*edited, expected);
        QVERIFY(edited->header.lastDate != QLatin1String("2000-01-01 00:00:00"));
        QVERIFY2(QDateTime::fromString(edited->header.lastDate, "yyyy-MM-dd hh:mm:ss").isValid(),
                 qPrintable(edited->header.lastDate));
        // 1.5 × 12.3456 = 18.5184 and 2.5 × 7 = 17.5000: the edit recomputes SPINMONEY from the
        // new lines.
        if (BillKindInfo::isBusiness(k)) {
            QStringList inMoney;
            for (const db::Row& r :
                 con().query("SELECT SPINMONEY FROM BUSBILL_2 WHERE BILLCODE=? ORDER BY SH", {code}))
                inMoney << r.decimal("SPINMONEY").toString();
            QCOMPARE(inMoney, (QStringList{"18.5184", "17.5000"}));
        }
        // Only the one bill exists, with only its own lines.
        QCOMPARE(con()
                     .queryOne(QStringLiteral("SELECT COUNT(*) FROM %1").arg(info.headerTable))
                     ->at(0)
                     .toInteger(),
                 1);
        // Two line rows means the edit replaced the first version's three lines rather than adding
        // to them.
        QCOMPARE(
            con().queryOne(QStringLiteral("SELECT COUNT(*) FROM %1").arg(info.lineTable))->at(0).toInteger(),
            2);
    }

    // An edit touches only its own bill: another bill of the same kind keeps every field and line.
    void editLeavesOtherBillsAlone()
    {
        BillStore store(con());
        Bill a;
        a.header = header(BillKind::Transfer, "甲", QDate(2024, 5, 6));
        a.lines = {line(1, "P1", "1", "2", "1", "2", "2", "0")};
        // b starts as a copy, so both bills have the same lines, then gets its own header; two
        // saves on the same day must still produce different codes.
        Bill b = a;
        b.header = header(BillKind::Transfer, "乙", QDate(2024, 5, 7));
        const QString codeA = store.saveNew(a, "u", QDate(2024, 5, 6));
        const QString codeB = store.saveNew(b, "u", QDate(2024, 5, 6));
        // B is snapshotted as loaded, so the later comparison covers whatever load returns,
        // including the dates the store set.
        const Bill before = *store.load(BillKind::Transfer, codeB);
        a.header.billCode = codeA;
        a.header.outWarehouse = "别处";
        a.lines[0].qty = d("9");
        // This edits A's warehouse and line quantity; B must be unaffected and A must show the
        // change.
        store.saveEdit(a, "v");
        compareStored(*store.load(BillKind::Transfer, codeB), before);
        QCOMPARE(store.load(BillKind::Transfer, codeA)->header.outWarehouse, QStringLiteral("别处"));
    }

    // Refused edits and deletes change nothing.
    void refusalsChangeNothing()
    {
        BillStore store(con());
        Bill bill;
        bill.header = header(BillKind::StockOut, "一", QDate(2024, 5, 6));
        bill.lines = {line(1, "P1", "1", "2", "1", "2", "2", "1")};
        const QString code = store.saveNew(bill, "u", QDate(2024, 5, 6));
        const Bill before = *store.load(BillKind::StockOut, code);

        // An edit with no lines must be refused with the message checked below, and its changed
        // note must not reach the stored bill.
        Bill empty = before;
        empty.lines.clear();
        empty.header.note = "改过";
        try {
            store.saveEdit(empty, "v");
            QFAIL("an edit without lines was accepted");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("单据明细信息为空，不能保存。"));
        }
        compareStored(*store.load(BillKind::StockOut, code), before);

        // This code was never saved: the edit must throw rather than create a bill under it.
        Bill missing = before;
        missing.header.billCode = "CK.20240506-00009";
        try {
            store.saveEdit(missing, "v");
            QFAIL("an edit of a missing bill was accepted");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("单据不存在，原因：没保存或已被删除。"));
        }
        QVERIFY(!store.load(BillKind::StockOut, "CK.20240506-00009"));
        compareStored(*store.load(BillKind::StockOut, code), before);

        // After remove, neither the header nor any line remains for the code.
        store.remove(BillKind::StockOut, code);
        QVERIFY(!store.load(BillKind::StockOut, code));
        QVERIFY(!store.hasLines(BillKind::StockOut, code));
    }
};

QTEST_GUILESS_MAIN(TestBillStore)
#include "tst_billstore.moc"

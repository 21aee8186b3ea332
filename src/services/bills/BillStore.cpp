/*
 * Writes, rewrites, deletes and loads bills, choosing each kind's header and line tables and
 * column lists. saveNew and saveEdit first pass refuseBroken. A new bill then gets its code and
 * transaction from CodeService, and insertHeader runs before insertLines. saveEdit and remove lock
 * the existing header row through lockAndReadState and refuse audited bills before writing
 * anything, and every write checks that the inserted line count equals the bill's line count. load
 * reads a header and its lines back into a Bill through headerFromRow and lineFromRow.
 */
#include "services/bills/BillStore.h"

#include "services/bills/BillEditor.h"
#include "services/bills/BillLineCalc.h"

#include "core/Error.h"
#include "core/TextUtil.h"
#include "data/Transaction.h"
#include "services/session/CodeService.h"

namespace qv {

namespace {

// Gives each kind's line insert. Its placeholders must match what lineParams binds for the same
// kind: 17 for stock-in and stock-out (the 8 shared columns plus 9), and 13 for the other two
// kinds. An empty statement is returned only when the kind matches no case.
QString lineInsert(BillKind kind)
{
    switch (kind) {
    case BillKind::StockIn:
    case BillKind::StockOut:
        return QStringLiteral(
            "INSERT INTO BUSBILL_2(BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
            "SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPNOTE, SPINPRICE, SPINMONEY, SH)"
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    case BillKind::Transfer:
        return QStringLiteral(
            "INSERT INTO DBBILL_2(BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
            "SPPRICE, SPQTY, SPMONEY, SPNOTE, SH)VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    case BillKind::StockCount:
        return QStringLiteral(
            "INSERT INTO PDBILL_2(BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
            "SPSYSQTY, SPPDQTY, SPQTY, SPNOTE, SH)VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    return {};
}

db::Params lineParams(BillKind kind, const BillLine& l, const QString& code)
{
    // Binds the bill code and the shared product columns first, then appends the kind's own values
    // in the order lineInsert lists them; text is trimmed and numbers are passed as they stand.
    db::Params p{code,
                 l.spCode.trimmed(),
                 l.spName.trimmed(),
                 l.spKg.trimmed(),
                 l.spDw.trimmed(),
                 l.spSn.trimmed(),
                 l.spPinpai.trimmed(),
                 l.spColor.trimmed()};
    switch (kind) {
    case BillKind::StockIn:
    case BillKind::StockOut:
        // SPINMONEY is not taken from the line but computed from qty and costPrice at save time.
        p << l.price << l.qty << l.discount << l.discPrice << l.amount << l.note.trimmed() << l.costPrice
          << BillLineCalc::costAmount(l.qty, l.costPrice) << l.sh;
        break;
    case BillKind::Transfer:
        p << l.price << l.qty << l.amount << l.note.trimmed() << l.sh;
        break;
    case BillKind::StockCount:
        p << l.sysQty << l.countedQty << l.qty << l.note.trimmed() << l.sh;
        break;
    }
    return p;
}

// Locks the header row of a bill for the rest of the transaction and returns whether it is audited;
// nullopt when the bill does not exist.
std::optional<bool> lockAndReadState(db::Transaction& tra, BillKind kind, const QString& code)
{
    const BillKindInfo& info = BillKindInfo::of(kind);
    const std::optional<db::Row> row = tra.queryOne(
        QStringLiteral("SELECT ISSH FROM %1 WHERE BILLCODE=? WITH LOCK").arg(info.headerTable), {code});
    if (!row)
        return std::nullopt;
    // A null ISSH counts as not audited.
    return !row->isNull(QStringLiteral("ISSH")) && row->boolean(QStringLiteral("ISSH"));
}

} // namespace

// Sends all lines in one batch and sums the per-row affected counts, so three lines that each
// insert one row give 3. saveNew and saveEdit compare this total with the line count.
int BillStore::insertLines(db::Transaction& tra, const Bill& bill, const QString& code)
{
    QList<db::Params> rows;
    for (const BillLine& l : bill.lines)
        rows.append(lineParams(bill.header.kind, l, code));
    const QList<qint64> counts = tra.execBatch(lineInsert(bill.header.kind), rows);
    qint64 total = 0;
    for (qint64 n : counts)
        total += n;
    return int(total);
}

namespace {

// The stock-in/stock-out header's own columns in the order both the insert and the update list them:
// MYBILLCODE, DDATE, BILLMAN, BILLNOTE, CKNAME, CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSMAN, SHTYPE,
// MONEYTYPE, DBILLCODE, FPCODE, BILLMONEY, BILLQTY, YHMONEY, YSMONEY, GETEDMONEY.
db::Params businessColumns(const BillHeader& h, const QDate& day)
{
    // The caller passes the day, having already replaced an invalid header date with today.
    return {h.myBillCode.trimmed(),
            day,
            h.billMan.trimmed(),
            h.note.trimmed(),
            h.warehouse.trimmed(),
            h.cusCode.trimmed(),
            h.cusName.trimmed(),
            h.cusAddr.trimmed(),
            h.cusPhone.trimmed(),
            h.cusMan.trimmed(),
            h.shType.trimmed(),
            h.moneyType.trimmed(),
            h.dBillCode.trimmed(),
            h.fpCode.trimmed(),
            h.billMoney,
            h.billQty,
            h.yhMoney,
            h.ysMoney,
            h.getedMoney};
}

} // namespace

void BillStore::insertHeader(db::Transaction& tra, const Bill& bill, const QString& code,
                             const QString& operatorLogin)
{
    const BillHeader& h = bill.header;
    const QString now = TextUtil::nowText();
    // A header without a valid date is stored under today's date.
    const QDate day = h.date.isValid() ? h.date : QDate::currentDate();
    if (BillKindInfo::isBusiness(h.kind)) {
        // There are 24 placeholders: BILLCODE, the 19 business columns, OPERMAN, INPUTDATE,
        // LASTDATE and BILLTYPE. ISSH, ISPRINT and ISOVER start FALSE and SHMAN starts empty.
        // BILLTYPE is set to the kind's code, which is how stock-in and stock-out rows are told
        // apart in the shared BUSBILL table.
        tra.exec(
            QStringLiteral(
                "INSERT INTO BUSBILL(BILLCODE, MYBILLCODE, DDATE, BILLMAN, BILLNOTE, CKNAME, CUSCODE, "
                "CUSNAME, "
                "CUSADDR, CUSPHONE, CUSMAN, SHTYPE, MONEYTYPE, DBILLCODE, FPCODE, BILLMONEY, BILLQTY, "
                "YHMONEY, "
                "YSMONEY, GETEDMONEY, OPERMAN, INPUTDATE, LASTDATE, ISSH, ISPRINT, SHMAN, ISOVER, BILLTYPE)"
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, FALSE, FALSE, "
                "'', "
                "FALSE, ?)"),
            db::Params{code} + businessColumns(h, day) +
                db::Params{operatorLogin.trimmed(), now, now, BillKindInfo::of(h.kind).code});
    } else if (h.kind == BillKind::Transfer) {
        // A transfer stores its source and target warehouses (OUTCK, INCK) instead of CKNAME, and
        // has no partner or payment columns.
        tra.exec(
            QStringLiteral("INSERT INTO DBBILL(BILLCODE, MYBILLCODE, DDATE, BILLMAN, BILLNOTE, OUTCK, INCK, "
                           "BILLMONEY, BILLQTY, OPERMAN, INPUTDATE, LASTDATE, ISSH, ISPRINT, SHMAN)"
                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, FALSE, FALSE, '')"),
            {code, h.myBillCode.trimmed(), day, h.billMan.trimmed(), h.note.trimmed(),
             h.outWarehouse.trimmed(), h.inWarehouse.trimmed(), h.billMoney, h.billQty,
             operatorLogin.trimmed(), now, now});
    } else {
        // Any other kind is written as a stocktaking header, with only the warehouse beyond the
        // shared columns.
        tra.exec(QStringLiteral(
                     "INSERT INTO PDBILL(BILLCODE, MYBILLCODE, DDATE, BILLMAN, BILLNOTE, CKNAME, OPERMAN, "
                     "INPUTDATE, LASTDATE, ISSH, ISPRINT, SHMAN)"
                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, FALSE, FALSE, '')"),
                 {code, h.myBillCode.trimmed(), day, h.billMan.trimmed(), h.note.trimmed(),
                  h.warehouse.trimmed(), operatorLogin.trimmed(), now, now});
    }
}

// Updates by the trimmed header.billCode. INPUTDATE, ISPRINT and SHMAN are left out of every SET,
// and ISSH is reset to FALSE, together with ISOVER for business bills. saveEdit has already locked
// the row and found it unaudited.
void BillStore::updateHeader(db::Transaction& tra, const Bill& bill, const QString& operatorLogin)
{
    const BillHeader& h = bill.header;
    const QString now = TextUtil::nowText();
    const QDate day = h.date.isValid() ? h.date : QDate::currentDate();
    if (BillKindInfo::isBusiness(h.kind)) {
        // There are 22 parameters: the 19 business columns, then OPERMAN, LASTDATE and the code
        // used in WHERE.
        tra.exec(QStringLiteral(
                     "UPDATE BUSBILL SET MYBILLCODE=?, DDATE=?, BILLMAN=?, BILLNOTE=?, CKNAME=?, CUSCODE=?, "
                     "CUSNAME=?, CUSADDR=?, CUSPHONE=?, CUSMAN=?, SHTYPE=?, MONEYTYPE=?, DBILLCODE=?, "
                     "FPCODE=?, BILLMONEY=?, BILLQTY=?, YHMONEY=?, YSMONEY=?, GETEDMONEY=?, OPERMAN=?, "
                     "LASTDATE=?, ISSH=FALSE, ISOVER=FALSE WHERE BILLCODE=?"),
                 businessColumns(h, day) + db::Params{operatorLogin.trimmed(), now, h.billCode.trimmed()});
    } else if (h.kind == BillKind::Transfer) {
        tra.exec(
            QStringLiteral("UPDATE DBBILL SET MYBILLCODE=?, DDATE=?, BILLMAN=?, BILLNOTE=?, OUTCK=?, INCK=?, "
                           "BILLMONEY=?, BILLQTY=?, OPERMAN=?, LASTDATE=?, ISSH=FALSE WHERE BILLCODE=?"),
            {h.myBillCode.trimmed(), day, h.billMan.trimmed(), h.note.trimmed(), h.outWarehouse.trimmed(),
             h.inWarehouse.trimmed(), h.billMoney, h.billQty, operatorLogin.trimmed(), now,
             h.billCode.trimmed()});
    } else {
        tra.exec(QStringLiteral(
                     "UPDATE PDBILL SET MYBILLCODE=?, DDATE=?, BILLMAN=?, BILLNOTE=?, CKNAME=?, OPERMAN=?, "
                     "LASTDATE=?, ISSH=FALSE WHERE BILLCODE=?"),
                 {h.myBillCode.trimmed(), day, h.billMan.trimmed(), h.note.trimmed(), h.warehouse.trimmed(),
                  operatorLogin.trimmed(), now, h.billCode.trimmed()});
    }
}

namespace {

// The rules every stored bill keeps, whoever saves it.
void refuseBroken(const Bill& bill)
{
    // The header check runs before the line check, so a bill that fails both reports the header
    // refusal.
    if (const std::optional<BillEditor::Refusal> refusal = BillEditor::checkStored(bill.header))
        throw BillEditor::error(*refusal);
    if (bill.lines.isEmpty())
        throw Error(BillStore::kNoLines, Error::Kind::Invalid);
}

} // namespace

QString BillStore::saveNew(const Bill& bill, const QString& operatorLogin, const QDate& codeDay)
{
    refuseBroken(bill);
    // CodeService supplies the code for codeDay and the transaction, then calls the lambda with
    // them; the header is inserted before its lines.
    return CodeService::saveWithNewBillCode(
        m_con, bill.header.kind,
        [&](db::Transaction& tra, const QString& code) {
            insertHeader(tra, bill, code, operatorLogin);
            const int written = insertLines(tra, bill, code);
            // If the batch reports a different line count, an Error is thrown out of the callback
            // instead of the save being returned as done.
            if (written != bill.lines.size())
                throw Error(QStringLiteral("单据明细写入的行数（%1）与单据行数（%2）不符。")
                                .arg(written)
                                .arg(bill.lines.size()));
        },
        codeDay);
}

void BillStore::saveEdit(const Bill& bill, const QString& operatorLogin)
{
    refuseBroken(bill);
    const BillKindInfo& info = BillKindInfo::of(bill.header.kind);
    const QString code = bill.header.billCode.trimmed();
    // The lock is taken and the state judged first; the header update, the line delete and the
    // reinsert then follow inside the same transaction.
    m_con.transact([&](db::Transaction& tra) {
        const std::optional<bool> audited = lockAndReadState(tra, bill.header.kind, code);
        if (!audited)
            throw Error(kNotFound, Error::Kind::NotFound);
        if (*audited)
            throw Error(kAuditedNoEdit, Error::Kind::Invalid);
        updateHeader(tra, bill, operatorLogin);
        // Lines are replaced wholesale: every stored line under the code is deleted and the
        // current ones are inserted, so lines removed or reordered in the grid leave nothing
        // behind.
        tra.exec(QStringLiteral("DELETE FROM %1 WHERE BILLCODE=?").arg(info.lineTable), {code});
        const int written = insertLines(tra, bill, code);
        if (written != bill.lines.size())
            throw Error(QStringLiteral("单据明细写入的行数（%1）与单据行数（%2）不符。")
                            .arg(written)
                            .arg(bill.lines.size()));
    });
}

void BillStore::remove(BillKind kind, const QString& billCode)
{
    const BillKindInfo& info = BillKindInfo::of(kind);
    const QString code = billCode.trimmed();
    m_con.transact([&](db::Transaction& tra) {
        const std::optional<bool> audited = lockAndReadState(tra, kind, code);
        if (!audited)
            throw Error(kNotFound, Error::Kind::NotFound);
        if (*audited)
            throw Error(kAuditedNoDelete, Error::Kind::Invalid);
        // Lines are deleted before the header, both under the same trimmed code that was locked
        // and checked.
        tra.exec(QStringLiteral("DELETE FROM %1 WHERE BILLCODE=?").arg(info.lineTable), {code});
        tra.exec(QStringLiteral("DELETE FROM %1 WHERE BILLCODE=?").arg(info.headerTable), {code});
    });
}

bool BillStore::hasLines(BillKind kind, const QString& billCode)
{
    // FIRST 1 stops after one row, because the only question is whether any line exists under the
    // trimmed code.
    return m_con
        .queryOne(QStringLiteral("SELECT FIRST 1 BILLCODE FROM %1 WHERE BILLCODE=?")
                      .arg(BillKindInfo::of(kind).lineTable),
                  {billCode.trimmed()})
        .has_value();
}

// One reader serves all three header tables, so each lambda first checks that the column exists. A
// missing or null text column gives an empty string, a decimal gives Decimal() and a flag gives
// false. For example, a DBBILL row leaves the partner fields empty, and a PDBILL row leaves OUTCK
// and INCK empty.
BillHeader BillStore::headerFromRow(BillKind kind, const db::Row& r)
{
    BillHeader h;
    h.kind = kind;
    auto text = [&](const char* c) {
        const QString name = QString::fromLatin1(c);
        return r.has(name) ? r.text(name).trimmed() : QString();
    };
    auto dec = [&](const char* c) {
        const QString name = QString::fromLatin1(c);
        return r.has(name) && !r.isNull(name) ? r.decimal(name) : Decimal();
    };
    auto flag = [&](const char* c) {
        const QString name = QString::fromLatin1(c);
        return r.has(name) && !r.isNull(name) && r.boolean(name);
    };
    h.billCode = text("BILLCODE");
    h.myBillCode = text("MYBILLCODE");
    // A null or absent DDATE gives an invalid QDate.
    h.date = r.has(QStringLiteral("DDATE")) && !r.isNull(QStringLiteral("DDATE"))
                 ? r.date(QStringLiteral("DDATE"))
                 : QDate();
    h.billMan = text("BILLMAN");
    h.note = text("BILLNOTE");
    h.warehouse = text("CKNAME");
    h.outWarehouse = text("OUTCK");
    h.inWarehouse = text("INCK");
    h.cusCode = text("CUSCODE");
    h.cusName = text("CUSNAME");
    h.cusAddr = text("CUSADDR");
    h.cusPhone = text("CUSPHONE");
    h.cusMan = text("CUSMAN");
    h.shType = text("SHTYPE");
    h.moneyType = text("MONEYTYPE");
    h.dBillCode = text("DBILLCODE");
    h.fpCode = text("FPCODE");
    h.billMoney = dec("BILLMONEY");
    h.billQty = dec("BILLQTY");
    h.yhMoney = dec("YHMONEY");
    h.ysMoney = dec("YSMONEY");
    h.getedMoney = dec("GETEDMONEY");
    h.isSh = flag("ISSH");
    h.isPrint = flag("ISPRINT");
    h.isOver = flag("ISOVER");
    h.shMan = text("SHMAN");
    h.operMan = text("OPERMAN");
    h.inputDate = text("INPUTDATE");
    h.lastDate = text("LASTDATE");
    return h;
}

// Unlike headerFromRow, this reads the shared columns without an existence check, so the row must
// come from a line table; only the kind's own columns are read in the switch. SPINMONEY is not
// read back, and a null SH becomes 0.
BillLine BillStore::lineFromRow(BillKind kind, const db::Row& r)
{
    BillLine l;
    auto text = [&](const char* c) { return r.text(QString::fromLatin1(c)).trimmed(); };
    auto dec = [&](const char* c) {
        const QString name = QString::fromLatin1(c);
        return r.isNull(name) ? Decimal() : r.decimal(name);
    };
    l.sh = r.isNull(QStringLiteral("SH")) ? 0 : int(r.integer(QStringLiteral("SH")));
    l.spCode = text("SPCODE");
    l.spName = text("SPNAME");
    l.spKg = text("SPKG");
    l.spDw = text("SPDW");
    l.spSn = text("SPSN");
    l.spPinpai = text("SPPINPAI");
    l.spColor = text("SPCOLOR");
    l.note = text("SPNOTE");
    l.qty = dec("SPQTY");
    switch (kind) {
    case BillKind::StockIn:
    case BillKind::StockOut:
        l.price = dec("SPPRICE");
        l.discount = dec("JK");
        l.discPrice = dec("JKPRICE");
        l.amount = dec("SPMONEY");
        l.costPrice = dec("SPINPRICE");
        break;
    case BillKind::Transfer:
        l.price = dec("SPPRICE");
        l.amount = dec("SPMONEY");
        break;
    case BillKind::StockCount:
        l.sysQty = dec("SPSYSQTY");
        l.countedQty = dec("SPPDQTY");
        break;
    }
    return l;
}

std::optional<Bill> BillStore::load(BillKind kind, const QString& billCode)
{
    const BillKindInfo& info = BillKindInfo::of(kind);
    const QString code = billCode.trimmed();
    std::optional<Bill> bill;
    // Reads the header and its lines in one transaction. When no header is found the result stays
    // empty; a header without lines gives a Bill with an empty line list.
    m_con.transact(
        [&](db::Transaction& tra) {
            // FIRST 1 takes a single row even if the table holds more than one under that code.
            const std::optional<db::Row> head = tra.queryOne(
                QStringLiteral("SELECT FIRST 1 * FROM %1 WHERE BILLCODE=?").arg(info.headerTable), {code});
            if (!head)
                return;
            Bill b;
            b.header = headerFromRow(kind, *head);
            for (const db::Row& r : tra.query(
                     QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=? ORDER BY SH ASC").arg(info.lineTable),
                     {code}))
                b.lines.append(lineFromRow(kind, r));
            bill = std::move(b);
        },
        true);
    return bill;
}

} // namespace qv

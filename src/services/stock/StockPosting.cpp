#include "services/stock/StockPosting.h"

#include "core/Error.h"
#include "data/Transaction.h"

#include <QHash>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <optional>

namespace qv {

namespace {

using R = Decimal::Rounding;

struct Stop
{
    StockPosting::Outcome outcome;
};

struct Line
{
    QString code, name, kg, dw, sn, pinpai, color;
    Decimal qty, unitCost, amount;
};

struct Snapshot
{
    Decimal qty; // an empty quantity counts as 0
    Decimal price;
    bool qtyNull = false;
    bool priceNull = true;
    bool exists = false;
};

// An update that found the stock row changed by another client since it was read.
struct Moved
{
};

// One stock row to write: an insert of a row the snapshot did not hold, or an update of one it did.
struct StockWrite
{
    QString warehouse;
    QString code;
    bool insert = false;
    db::Params params;
};

struct SideBatches
{
    bool receipt = false;
    QList<StockWrite> writes; // in the order of the bill's lines
};

QString key(const QString& warehouse, const QString& code)
{
    return warehouse + QChar(0x1f) + code;
}

// Reads and locks the stock rows a posting touches, one row after another in one order for every client
// (warehouse, then product code). A row another client holds is waited for; once that client ends, the
// lock is taken on the row's committed values, so a posting never computes from a value that is about to
// change and never meets an update conflict on the rows it holds. Rows that do not exist yet are inserted
// later; two clients inserting the same row meet on its key instead.
void lockAndRead(db::Transaction& tra, QList<std::pair<QString, QString>> rows,
                 QHash<QString, Snapshot>& snapshot)
{
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        const int byWarehouse = QString::compare(a.first, b.first);
        return byWarehouse != 0 ? byWarehouse < 0 : QString::compare(a.second, b.second) < 0;
    });
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    static const QString sql =
        QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=? AND SPCODE=? WITH LOCK");
    for (const auto& [warehouse, code] : rows) {
        const std::optional<db::Row> r = tra.queryOne(sql, {warehouse, code});
        if (!r)
            continue;
        Snapshot s;
        s.exists = true;
        s.qtyNull = r->isNull(QStringLiteral("SPQTY"));
        s.qty = s.qtyNull ? Decimal() : r->decimal(QStringLiteral("SPQTY"));
        s.priceNull = r->isNull(QStringLiteral("SPPRICE"));
        s.price = s.priceNull ? Decimal() : r->decimal(QStringLiteral("SPPRICE"));
        snapshot.insert(key(warehouse, code), s);
    }
}

// Runs the line work of one warehouse side into its batches, moving the running snapshot along.
void planSide(const QList<Line>& lines, const QString& warehouse, int sign, bool receipt, bool auditing,
              QHash<QString, Snapshot>& snapshot, SideBatches& out)
{
    out.receipt = receipt;
    for (const Line& l : lines) {
        Snapshot& s = snapshot[key(warehouse, l.code)];
        const bool existed = s.exists;
        const Decimal dq = sign > 0 ? l.qty : -l.qty;
        Decimal newQty = s.qty + dq;
        Decimal newPrice = s.price;
        if (receipt) {
            const StockPosting::Stock before{s.qty, s.price};
            const StockPosting::Stock after =
                auditing ? StockPosting::receipt(before, l.qty, l.unitCost, l.amount)
                         : StockPosting::reverseReceipt(before, l.qty, l.unitCost, l.amount);
            newQty = after.qty;
            newPrice = after.price;
        }
        if (existed) {
            // Each update names the values it was computed from, so a row that another client changed
            // in between is not overwritten: the update then touches no row and the posting starts again.
            db::Params p{l.name, l.kg, l.dw, l.sn, l.pinpai, l.color, newQty};
            if (receipt)
                p.append(newPrice);
            p << warehouse << l.code << (s.qtyNull ? db::Value() : db::Value(s.qty));
            if (receipt)
                p.append(s.priceNull ? db::Value() : db::Value(s.price));
            out.writes.append({warehouse, l.code, false, p});
        } else {
            db::Params p{warehouse, l.code, l.name, l.kg, l.dw, l.sn, l.pinpai, l.color, newQty};
            if (receipt)
                p.append(newPrice);
            out.writes.append({warehouse, l.code, true, p});
        }
        s.exists = true;
        s.qty = newQty;
        s.qtyNull = false;
        if (receipt) {
            s.price = newPrice;
            s.priceNull = false;
        }
    }
}

// Before the next attempt of a posting that lost a race: a pause of random length that grows with the
// attempts (up to a quarter of a second), so that clients that keep meeting on the same stock rows fall
// out of step instead of colliding again at once.
void pauseBeforeAttempt(int attemptsDone)
{
    const int ceiling = std::min(250, 5 << std::min(attemptsDone, 6));
    QThread::msleep(QRandomGenerator::global()->bounded(ceiling + 1));
}

// The moving average, or the line's unit cost when the average cannot be kept in a stock row. Receipts
// onto negative stock can drive the average far from any price (each cycle of issuing below zero and
// receiving back multiplies it), until it no longer fits the column; the record would then refuse every
// further posting of that product in that warehouse.
template <typename Average> Decimal averageOrLineCost(const Average& average, Decimal unitCost)
{
    try {
        return average();
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::Overflow)
            throw;
        return unitCost;
    }
}

} // namespace

StockPosting::Stock StockPosting::receipt(Stock before, Decimal dq, Decimal unitCost, Decimal amount)
{
    Stock after;
    after.qty = before.qty + dq;
    if (before.qty.isZero())
        after.price = unitCost;
    else if (!after.qty.isZero())
        after.price = averageOrLineCost(
            [&] {
                return Decimal::divideExact(Int128(amount.raw()) * Decimal::One +
                                                Decimal::productRaw8(before.price, before.qty),
                                            after.qty, R::HalfEven);
            },
            unitCost);
    else
        after.price = before.price;
    return after;
}

StockPosting::Stock StockPosting::reverseReceipt(Stock before, Decimal dq, Decimal unitCost, Decimal amount)
{
    Stock after;
    after.qty = before.qty - dq;
    if (before.qty.isZero())
        after.price = unitCost;
    else if (!after.qty.isZero())
        after.price = averageOrLineCost(
            [&] {
                return Decimal::divideExact(Decimal::productRaw8(before.price, before.qty) -
                                                Int128(amount.raw()) * Decimal::One,
                                            after.qty, R::HalfEven);
            },
            unitCost);
    else
        after.price = before.price;
    return after;
}

StockPosting::Outcome StockPosting::audit(BillKind kind, const QString& billCode,
                                          const QString& operatorLogin)
{
    return post(kind, billCode, operatorLogin, true);
}

StockPosting::Outcome StockPosting::unaudit(BillKind kind, const QString& billCode,
                                            const QString& operatorLogin)
{
    return post(kind, billCode, operatorLogin, false);
}

namespace {

// The header columns each kind of bill needs for posting.
QString headerColumns(BillKind kind)
{
    if (kind == BillKind::Transfer)
        return QStringLiteral("ISSH, INCK, OUTCK");
    if (BillKindInfo::isBusiness(kind))
        return QStringLiteral("ISSH, CKNAME, YSMONEY, GETEDMONEY");
    return QStringLiteral("ISSH, CKNAME");
}

// Locks the bill's header row until the end of the transaction, so that a second client posting the
// same bill waits here and then sees that it is already done; refuses a bill already in the wanted state.
db::Row lockHeader(db::Transaction& tra, BillKind kind, const QString& code, bool auditing, int attempt)
{
    const BillKindInfo& info = BillKindInfo::of(kind);
    std::optional<db::Row> head = tra.queryOne(QStringLiteral("SELECT %1 FROM %2 WHERE BILLCODE=? WITH LOCK")
                                                   .arg(headerColumns(kind), info.headerTable),
                                               {code});
    if (!head)
        throw Stop{{StockPosting::Status::NoBill, StockPosting::kNoBill, attempt}};
    const bool isShNull = head->isNull(QStringLiteral("ISSH"));
    const bool isSh = !isShNull && head->boolean(QStringLiteral("ISSH"));
    if (auditing && isSh)
        throw Stop{{StockPosting::Status::AlreadyInState, StockPosting::kAlreadyAudited, attempt}};
    if (!auditing && !isShNull && !isSh)
        throw Stop{{StockPosting::Status::AlreadyInState, StockPosting::kAlreadyUnaudited, attempt}};
    return *head;
}

// The bill's lines in their order; empty numbers count as 0.
QList<Line> readLines(db::Transaction& tra, BillKind kind, const QString& code, bool auditing, int attempt)
{
    const BillKindInfo& info = BillKindInfo::of(kind);
    const QString lineColumns = QStringLiteral("SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY") +
                                (kind == BillKind::StockIn    ? QStringLiteral(", JKPRICE, SPMONEY")
                                 : kind == BillKind::Transfer ? QStringLiteral(", SPPRICE, SPMONEY")
                                                              : QString());
    QList<Line> lines;
    for (const db::Row& r : tra.query(QStringLiteral("SELECT %1 FROM %2 WHERE BILLCODE=? ORDER BY SH ASC")
                                          .arg(lineColumns, info.lineTable),
                                      {code})) {
        auto text = [&](const char* c) { return r.text(QString::fromLatin1(c)).trimmed(); };
        auto dec = [&](const char* c) {
            const QString n = QString::fromLatin1(c);
            return r.isNull(n) ? Decimal() : r.decimal(n);
        };
        Line l{text("SPCODE"),   text("SPNAME"),  text("SPKG"), text("SPDW"), text("SPSN"),
               text("SPPINPAI"), text("SPCOLOR"), dec("SPQTY"), {},           {}};
        if (kind == BillKind::StockIn) {
            l.unitCost = dec("JKPRICE");
            l.amount = dec("SPMONEY");
        } else if (kind == BillKind::Transfer) {
            l.unitCost = dec("SPPRICE");
            l.amount = dec("SPMONEY");
        }
        lines.append(l);
    }
    if (lines.isEmpty())
        throw Stop{{StockPosting::Status::NoLines,
                    auditing ? StockPosting::kNoLinesAudit : StockPosting::kNoLinesUnaudit, attempt}};
    return lines;
}

// Reads the stock rows the bill touches and works out the inserts and updates of each warehouse side.
QList<SideBatches> plan(db::Transaction& tra, BillKind kind, const db::Row& head, const QList<Line>& lines,
                        bool auditing)
{
    QHash<QString, Snapshot> snapshot;
    QList<std::pair<QString, QString>> rows;
    auto touch = [&](const QString& warehouse) {
        for (const Line& l : lines)
            rows.append({warehouse, l.code});
    };
    const int sign = auditing ? 1 : -1;
    QList<SideBatches> sides;
    if (kind == BillKind::Transfer) {
        const QString in = head.text(QStringLiteral("INCK")).trimmed();
        const QString out = head.text(QStringLiteral("OUTCK")).trimmed();
        touch(in);
        touch(out);
        lockAndRead(tra, rows, snapshot);
        sides.resize(2);
        planSide(lines, in, sign, true, auditing, snapshot, sides[0]);
        planSide(lines, out, -sign, false, auditing, snapshot, sides[1]);
    } else {
        const QString ck = head.text(QStringLiteral("CKNAME")).trimmed();
        touch(ck);
        lockAndRead(tra, rows, snapshot);
        sides.resize(1);
        const bool receipt = kind == BillKind::StockIn;
        planSide(lines, ck, kind == BillKind::StockOut ? -sign : sign, receipt, auditing, snapshot, sides[0]);
    }
    return sides;
}

// Writes the planned stock rows in one order for every client: by warehouse, then product code (rows of
// the same product keep the order of the bill's lines). Clients that meet on the same rows then wait for
// each other in turn instead of each holding a row the other one wants, which the server only resolves
// by timing one of them out. An update that finds its row changed throws Moved; an insert that does not
// land stops the posting.
void write(db::Transaction& tra, const QList<SideBatches>& sides, const QString& insertFailed, int attempt)
{
    struct Planned
    {
        const StockWrite* write;
        bool receipt;
    };
    QList<Planned> all;
    for (const SideBatches& side : sides)
        for (const StockWrite& w : side.writes)
            all.append({&w, side.receipt});
    std::stable_sort(all.begin(), all.end(), [](const Planned& a, const Planned& b) {
        const int byWarehouse = QString::compare(a.write->warehouse, b.write->warehouse);
        return byWarehouse != 0 ? byWarehouse < 0 : QString::compare(a.write->code, b.write->code) < 0;
    });
    static const QString insertReceipt = QStringLiteral(
        "INSERT INTO STOCKINFO(CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY, SPPRICE)"
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    static const QString insertIssue = QStringLiteral(
        "INSERT INTO STOCKINFO(CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY)"
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    static const QString updateReceipt = QStringLiteral(
        "UPDATE STOCKINFO SET SPNAME=?, SPKG=?, SPDW=?, SPSN=?, SPPINPAI=?, SPCOLOR=?, SPQTY=?, SPPRICE=? "
        "WHERE CKNAME=? AND SPCODE=? AND SPQTY IS NOT DISTINCT FROM ? AND SPPRICE IS NOT DISTINCT FROM ?");
    static const QString updateIssue = QStringLiteral(
        "UPDATE STOCKINFO SET SPNAME=?, SPKG=?, SPDW=?, SPSN=?, SPPINPAI=?, SPCOLOR=?, SPQTY=? "
        "WHERE CKNAME=? AND SPCODE=? AND SPQTY IS NOT DISTINCT FROM ?");
    for (const Planned& p : all) {
        if (p.write->insert) {
            if (tra.exec(p.receipt ? insertReceipt : insertIssue, p.write->params) != 1)
                throw Stop{{StockPosting::Status::InsertMismatch, insertFailed, attempt}};
        } else if (tra.exec(p.receipt ? updateReceipt : updateIssue, p.write->params) != 1) {
            throw Moved{};
        }
    }
}

// Sets the audit flag and the operator; business bills also get their settled flag.
void markAudited(db::Transaction& tra, BillKind kind, const db::Row& head, const QString& code, bool auditing,
                 const QString& operatorLogin)
{
    if (BillKindInfo::isBusiness(kind)) {
        const bool ysNull = head.isNull(QStringLiteral("YSMONEY"));
        const bool getNull = head.isNull(QStringLiteral("GETEDMONEY"));
        const bool settled = (ysNull && getNull) || (!ysNull && !getNull &&
                                                     head.decimal(QStringLiteral("YSMONEY")) ==
                                                         head.decimal(QStringLiteral("GETEDMONEY")));
        tra.exec(QStringLiteral("UPDATE BUSBILL SET ISSH=?, SHMAN=?, ISOVER=? WHERE BILLCODE=?"),
                 {auditing, operatorLogin.trimmed(), settled, code});
    } else {
        tra.exec(QStringLiteral("UPDATE %1 SET ISSH=?, SHMAN=? WHERE BILLCODE=?")
                     .arg(BillKindInfo::of(kind).headerTable),
                 {auditing, operatorLogin.trimmed(), code});
    }
}

} // namespace

StockPosting::Outcome StockPosting::post(BillKind kind, const QString& billCode, const QString& operatorLogin,
                                         bool auditing)
{
    const QString code = billCode.trimmed();
    const QString insertFailed = auditing ? QStringLiteral("插入审核失败") : QStringLiteral("插入去审核失败");
    const QString updateFailed = auditing ? QStringLiteral("更新审核失败") : QStringLiteral("更新去审核失败");
    const QString failedPrefix =
        auditing ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审核失败。");

    Outcome outcome;
    for (int attempt = 1; attempt <= std::max(1, maxAttempts); ++attempt) {
        outcome.attempts = attempt;
        bool writing = false;
        try {
            m_con.transact([&](db::Transaction& tra) {
                writing = false;
                const db::Row head = lockHeader(tra, kind, code, auditing, attempt);
                const QList<Line> lines = readLines(tra, kind, code, auditing, attempt);
                const QList<SideBatches> sides = plan(tra, kind, head, lines, auditing);
                writing = true;
                write(tra, sides, insertFailed, attempt);
                markAudited(tra, kind, head, code, auditing, operatorLogin);
            });
            outcome.status = Status::Done;
            outcome.message = auditing ? QStringLiteral("审核成功") : QStringLiteral("去审核成功");
            return outcome;
        } catch (const Stop& stop) {
            return stop.outcome;
        } catch (const Moved&) {
            if (attempt < maxAttempts) {
                pauseBeforeAttempt(attempt);
                continue;
            }
            outcome.status = Status::UpdateMismatch;
            outcome.message = updateFailed;
            return outcome;
        } catch (const Error& e) {
            const bool conflict =
                e.kind() == Error::Kind::LockConflict || e.kind() == Error::Kind::UniqueViolation;
            if (conflict && attempt < maxAttempts) {
                // Another client moved the same stock first: read it again and redo the work.
                pauseBeforeAttempt(attempt);
                continue;
            }
            outcome.status = writing ? Status::Failed : Status::PrepareFailed;
            outcome.message = (writing ? failedPrefix : QStringLiteral("处理失败：")) + e.message();
            return outcome;
        }
    }
    return outcome;
}

} // namespace qv

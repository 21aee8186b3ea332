/*
 * Drives random bill lifecycles against an account set and logs every attempt. LoadFixture seeds 8
 * products and 3 warehouses, and randomBill draws its JSON bills from exactly those lists. run
 * chains saveNew, edit, post and remove on each new bill, passing its code along through
 * m_lastCode. Each operation times itself, and its outcome is Ok, Refused or Error. An expected
 * refusal counts as Refused only when BillStore's exact message or StockPosting's AlreadyInState
 * status comes back; if the call instead succeeds, it is logged as Error.
 */
#include "StressClient.h"

#include "core/Error.h"
#include "data/Transaction.h"
#include "services/bills/BillJson.h"
#include "services/bills/BillStore.h"
#include "services/stock/StockPosting.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>

namespace qv::reliability {

namespace {

// The fingerprint is the decimal text of the sum of every parsed line's qty.
QString fingerprintOf(const Bill& bill)
{
    Decimal sum;
    for (const BillLine& l : bill.lines)
        sum += l.qty;
    return sum.toString();
}

} // namespace

QStringList LoadFixture::products()
{
    QStringList out;
    // Codes are zero-padded to width 2: P01 through P08.
    for (int i = 1; i <= 8; ++i)
        out << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

QStringList LoadFixture::warehouses()
{
    return {QStringLiteral("一号仓"), QStringLiteral("二号仓"), QStringLiteral("三号仓")};
}

void LoadFixture::seed(db::Connection& con)
{
    // The seed is one transaction; ++n runs before the addition, so prices go from 11 for P01 to
    // 18 for P08.
    con.transact([](db::Transaction& t) {
        int n = 0;
        for (const QString& code : products())
            t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, CLASSID, SPINPRICE) "
                                  "VALUES (?, ?, TRUE, 1, ?)"),
                   {code, QStringLiteral("商品") + code, Decimal::fromInt(10 + ++n)});
        for (const QString& w : warehouses())
            t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME) VALUES (?)"), {w});
    });
}

StressClient::StressClient(db::Connection& con, OperationLog& log, int clientId, quint32 seed)
    : m_con(con), m_log(log), m_id(clientId), m_random(seed)
{
}

QJsonObject StressClient::randomBill(BillKind kind)
{
    const QStringList products = LoadFixture::products();
    const QStringList warehouses = LoadFixture::warehouses();
    QJsonObject bill;
    const int w = int(m_random.bounded(int(warehouses.size())));
    if (kind == BillKind::Transfer) {
        bill.insert(QStringLiteral("out_warehouse"), warehouses[w]);
        // An offset of 1 or 2 modulo 3 keeps the in-warehouse different from the out-warehouse: w
        // = 2 with offset 2 gives index 1.
        bill.insert(QStringLiteral("in_warehouse"), warehouses[(w + 1 + int(m_random.bounded(2))) % 3]);
    } else {
        bill.insert(QStringLiteral("warehouse"), warehouses[w]);
    }
    bill.insert(QStringLiteral("note"), QStringLiteral("client %1").arg(m_id));
    QJsonArray lines;
    // Each bill has 1 to 4 lines, and the same product may be drawn twice.
    const int count = 1 + int(m_random.bounded(4));
    for (int i = 0; i < count; ++i) {
        QJsonObject line{{QStringLiteral("code"), products[int(m_random.bounded(int(products.size())))]}};
        if (kind == BillKind::StockCount) {
            line.insert(QStringLiteral("book"), int(m_random.bounded(30)));
            line.insert(QStringLiteral("counted"), int(m_random.bounded(30)));
        } else {
            line.insert(QStringLiteral("qty"), 1 + int(m_random.bounded(20)));
            // The price is text "a.b" with a from 1 to 50 and b from 0 to 99, not zero-padded, so
            // b = 5 gives "a.5".
            line.insert(QStringLiteral("price"), QStringLiteral("%1.%2").arg(1 + m_random.bounded(50)).arg(m_random.bounded(100)));
            if (kind == BillKind::StockOut)
                line.insert(QStringLiteral("cost"), 10);
        }
        lines.append(line);
    }
    bill.insert(QStringLiteral("lines"), lines);
    return bill;
}

void StressClient::run(int bills)
{
    for (int i = 0; i < bills; ++i) {
        // Adding the client id staggers the kind sequence, so clients with neighbouring ids start
        // on different kinds.
        const BillKind kind = BillKind((i + m_id) % 4);
        saveNew(kind);
        // saveNew clears m_lastCode on entry, so an empty code means the save failed and the bill
        // is skipped.
        if (m_lastCode.isEmpty())
            continue;
        const QString code = m_lastCode;
        if (chance(30))
            edit(kind, code, false);
        // The operations the program must refuse are tried only on a bill this client saw audited; a
        // failed audit is an error of its own and leaves the bill as it was.
        if (!post(kind, code, true, false))
            continue;
        if (chance(10))
            edit(kind, code, true);
        if (chance(5))
            remove(kind, code, true);
        if (chance(5))
            post(kind, code, true, true);
        // The short-circuit tries an unaudit only when the chance passes, and the follow-ups run
        // only on a successful unaudit.
        if (chance(45) && post(kind, code, false, false)) {
            if (chance(40)) {
                remove(kind, code, false);
            } else {
                if (chance(50))
                    edit(kind, code, false);
                if (chance(60))
                    post(kind, code, true, false);
            }
        }
    }
}

namespace {

struct Timing
{
    QElapsedTimer timer;
    Timing() { timer.start(); }
    void fill(Operation& op) const
    {
        // The duration is whole microseconds from the nanosecond timer started when Timing was
        // constructed; endedMs records the wall clock at the same moment.
        op.micros = timer.nsecsElapsed() / 1000;
        op.endedMs = QDateTime::currentMSecsSinceEpoch();
    }
};

} // namespace

void StressClient::saveNew(BillKind kind)
{
    m_lastCode.clear();
    Operation op;
    op.client = m_id;
    op.op = QStringLiteral("save");
    Timing timing;
    try {
        const Bill bill = BillJson::fromJson(kind, randomBill(kind), m_con);
        // The code, state and fingerprint are set only after saveNew returns, so a failed save
        // logs an Error with an empty code.
        op.code = BillStore(m_con).saveNew(bill, QStringLiteral("admin"));
        op.state = QStringLiteral("unaudited");
        op.fingerprint = fingerprintOf(bill);
        m_lastCode = op.code;
    } catch (const Error& e) {
        op.outcome = Operation::Outcome::Error;
        op.message = e.message();
    }
    timing.fill(op);
    m_log.write(op);
}

void StressClient::edit(BillKind kind, const QString& code, bool expectRefusal)
{
    Operation op;
    op.client = m_id;
    op.op = QStringLiteral("edit");
    op.code = code;
    Timing timing;
    try {
        Bill bill = BillJson::fromJson(kind, randomBill(kind), m_con);
        bill.header.billCode = code;
        BillStore(m_con).saveEdit(bill, QStringLiteral("admin"));
        op.state = QStringLiteral("unaudited");
        op.fingerprint = fingerprintOf(bill);
        // A successful edit that was meant to be refused keeps its state and fingerprint but is
        // logged as Error.
        if (expectRefusal) {
            op.outcome = Operation::Outcome::Error;
            op.message = QStringLiteral("an audited bill was edited");
        }
    } catch (const Error& e) {
        op.message = e.message();
        // A refusal counts only if the message equals kAuditedNoEdit exactly, and any other
        // failure is an Error.
        op.outcome = expectRefusal && e.message() == BillStore::kAuditedNoEdit ? Operation::Outcome::Refused
                                                                                : Operation::Outcome::Error;
    }
    timing.fill(op);
    m_log.write(op);
}

bool StressClient::post(BillKind kind, const QString& code, bool audit, bool expectRefusal)
{
    Operation op;
    op.client = m_id;
    op.op = audit ? QStringLiteral("audit") : QStringLiteral("unaudit");
    op.code = code;
    Timing timing;
    try {
        StockPosting posting(m_con);
        const StockPosting::Outcome o =
            audit ? posting.audit(kind, code, QStringLiteral("admin")) : posting.unaudit(kind, code, QStringLiteral("admin"));
        op.message = o.message;
        if (o.ok()) {
            op.state = audit ? QStringLiteral("audited") : QStringLiteral("unaudited");
            if (expectRefusal) {
                op.outcome = Operation::Outcome::Error;
                op.message = QStringLiteral("a bill in that state was posted again");
            }
        } else {
            // Only AlreadyInState counts as the expected refusal, and a thrown Error is always an
            // Error.
            op.outcome = expectRefusal && o.status == StockPosting::Status::AlreadyInState
                             ? Operation::Outcome::Refused
                             : Operation::Outcome::Error;
        }
    } catch (const Error& e) {
        op.outcome = Operation::Outcome::Error;
        op.message = e.message();
    }
    timing.fill(op);
    m_log.write(op);
    // run relies on this: later steps follow only an Ok audit or unaudit.
    return op.outcome == Operation::Outcome::Ok;
}

void StressClient::remove(BillKind kind, const QString& code, bool expectRefusal)
{
    Operation op;
    op.client = m_id;
    op.op = QStringLiteral("delete");
    op.code = code;
    Timing timing;
    try {
        BillStore(m_con).remove(kind, code);
        op.state = QStringLiteral("deleted");
        if (expectRefusal) {
            op.outcome = Operation::Outcome::Error;
            op.message = QStringLiteral("an audited bill was deleted");
        }
    } catch (const Error& e) {
        op.message = e.message();
        // As in edit, only the exact kAuditedNoDelete message makes a failed delete a Refused
        // outcome.
        op.outcome = expectRefusal && e.message() == BillStore::kAuditedNoDelete ? Operation::Outcome::Refused
                                                                                  : Operation::Outcome::Error;
    }
    timing.fill(op);
    m_log.write(op);
}

} // namespace qv::reliability

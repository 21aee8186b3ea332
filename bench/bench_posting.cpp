// Audit and un-audit of one 200-line stock-in bill on a large embedded account set (by default 1,000,000
// bill lines and 100,000 stock rows), next to the physical floor of the same work: the same stock rows
// read and updated and the header flagged by bare statements through the data layer in one transaction.
//
//   bench_posting [--lines N] [--stock-rows N] [--runs R] [--keep DIR]
//
// The stock after every audit/un-audit pair is checked against the quantities before it, so a fast but
// wrong engine fails (exit code 2). Timings are printed, never judged.

#include "core/Decimal.h"
#include "services/accountsets/AccountSetFactory.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "services/bills/Bill.h"
#include "services/bills/BillStore.h"
#include "services/stock/StockPosting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

using qv::Decimal;
using namespace qv::db;

namespace {

// Stock rows are split evenly over these warehouses, so the default 100,000 stock rows give 20,000
// products.
constexpr int kWarehouses = 5;
// The line count of every filler bill and of the measured bill.
constexpr int kBillLines = 200;

QString productCode(int i)
{
    return QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'));
}
QString warehouse(int i)
{
    return QStringLiteral("仓库%1").arg(i + 1);
}

// Sorts a copy and takes the upper middle for even counts; for example, 4 values give the third
// smallest. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Writes, in one transaction, a stock row for every product in every warehouse, then lines / 200
// audited stock-in bills of 200 lines each. A remainder below 200 lines is dropped, so 1,000,050
// gives 5,000 bills.
void fill(Connection& con, qint64 lines, int stockRows)
{
    // Integer division; for example, 100,003 stock rows give 20,000 products and 100,000 rows.
    const int products = stockRows / kWarehouses;
    QElapsedTimer t;
    t.start();
    Transaction tra(con);
    {
        Statement stock(tra, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPQTY, SPPRICE) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int w = 0; w < kWarehouses; ++w)
            for (int p = 0; p < products; ++p)
                stock.execute({warehouse(w), productCode(p), QStringLiteral("商品%1").arg(p), QStringLiteral("M8"),
                               QStringLiteral("个"), Decimal::fromInt(100 + p % 50),
                               Decimal::fromRaw(10000 + (p % 977) * 37)});
    }
    {
        Statement head(tra, "INSERT INTO BUSBILL (BILLCODE, DDATE, CKNAME, BILLTYPE, ISSH) VALUES (?, ?, ?, 'RK', TRUE)");
        Statement line(tra, "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SH) "
                            "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)");
        const qint64 bills = lines / kBillLines;
        for (qint64 b = 0; b < bills; ++b) {
            // Filler bills are numbered with seven zero-padded digits, and their dates cycle
            // through 700 consecutive days.
            const QString code = QStringLiteral("RK.HIST-%1").arg(b, 7, 10, QLatin1Char('0'));
            head.execute({code, QDate(2024, 1, 1).addDays(b % 700), warehouse(int(b % kWarehouses))});
            for (int i = 0; i < kBillLines; ++i) {
                // Spreads the products across bills and lines; for example, b = 0, i = 1 gives
                // product 131 modulo the product count.
                const int p = int((b * 7919 + i * 131) % products);
                // The quantity runs 1 to 9 by line, with price 3 and amount 3 × quantity, and SH
                // numbers the lines from 1.
                line.execute({code, productCode(p), QStringLiteral("商品%1").arg(p), Decimal::fromInt(1 + i % 9),
                              Decimal::fromInt(3), Decimal::fromInt(3), Decimal::fromInt(3 * (1 + i % 9)), i + 1});
            }
        }
    }
    tra.commit();
    std::printf("filled %lld bill lines and %d stock rows in %.1f s\n", static_cast<long long>(lines),
                kWarehouses * products, t.elapsed() / 1000.0);
}

// The stock of the bill's products in its warehouse, in line order.
QList<Decimal> stockOf(Connection& con, const QStringList& codes)
{
    QList<Decimal> out;
    for (const QString& c : codes)
        out.append(con.queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?", {warehouse(0), c})->decimal("SPQTY"));
    return out;
}

// The same work as an audit with nothing but the statements it needs, issued directly: read the lines
// and their stock rows, write each stock row (the same columns as posting writes), flag the header, commit.
void floorRun(Connection& con, const QString& code, int sign)
{
    Transaction tra(con);
    const Rows lines = tra.query("SELECT SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY, JKPRICE, SPMONEY "
                                 "FROM BUSBILL_2 WHERE BILLCODE=? ORDER BY SH",
                                 {code});
    tra.queryOne("SELECT ISSH, CKNAME, YSMONEY, GETEDMONEY FROM BUSBILL WHERE BILLCODE=?", {code});
    QStringList codes;
    for (const Row& r : lines)
        codes.append(r.text("SPCODE"));
    // Every chunk binds exactly 64 codes, so one statement text serves all chunks. The last chunk
    // is padded with the final code; for example, 200 codes give chunks at 0, 64, 128 and 192, the
    // last holding 8 codes plus 56 repeats. The repeats only re-insert the same hash key.
    QStringList marks(64, QStringLiteral("?"));
    const QString select = QStringLiteral("SELECT SPCODE, SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=? AND SPCODE IN (%1)")
                               .arg(marks.join(','));
    QHash<QString, Decimal> price;
    for (int from = 0; from < codes.size(); from += 64) {
        Params ps{warehouse(0)};
        for (int i = 0; i < 64; ++i)
            ps.append(codes.at(std::min<qsizetype>(from + i, codes.size() - 1)));
        for (const Row& r : tra.query(select, ps))
            price.insert(r.text("SPCODE"), r.decimal("SPPRICE"));
    }
    // The parameters follow the SET columns, then the WHERE keys. Each price is written back
    // unchanged from the stock read above.
    QList<Params> updates;
    for (const Row& r : lines)
        updates.append({r.text("SPNAME"), r.text("SPKG"), r.text("SPDW"), r.text("SPSN"), r.text("SPPINPAI"),
                        r.text("SPCOLOR"), sign > 0 ? r.decimal("SPQTY") : -r.decimal("SPQTY"),
                        price.value(r.text("SPCODE")), warehouse(0), r.text("SPCODE")});
    tra.execBatch("UPDATE STOCKINFO SET SPNAME=?, SPKG=?, SPDW=?, SPSN=?, SPPINPAI=?, SPCOLOR=?, SPQTY=SPQTY+?, "
                  "SPPRICE=? WHERE CKNAME=? AND SPCODE=?",
                  updates);
    tra.exec("UPDATE BUSBILL SET ISSH=?, SHMAN=?, ISOVER=? WHERE BILLCODE=?", {sign > 0, QStringLiteral("bench"), false, code});
    tra.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"lines", "bill lines in the account set", "N", "1000000"});
    parser.addOption({"stock-rows", "stock rows in the account set", "N", "100000"});
    parser.addOption({"runs", "audit/un-audit pairs measured", "R", "15"});
    parser.addOption({"keep", "keep (or reuse) the account set in DIR", "DIR"});
    parser.addOption({"no-sync", "measure with forced writes off"});
    parser.process(app);
    const qint64 lines = parser.value("lines").toLongLong();
    const int stockRows = parser.value("stock-rows").toInt();
    // Text that isn't a number parses as 0, which still gives one run.
    const int runs = std::max(1, parser.value("runs").toInt());

    QTemporaryDir temp;
    // The file name carries both sizes, so --keep reuses a set only when it was filled with the
    // same figures, for example bench-1000000-100000.FDB. Each run of the program saves one more
    // measured bill into a kept set.
    const QString dir = parser.isSet("keep") ? parser.value("keep") : temp.path();
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("bench-%1-%2.FDB").arg(lines).arg(stockRows));
    try {
        ConnectionParams params;
        params.database = file;
        // Filling happens only when the file does not exist yet.
        if (!QFileInfo::exists(file)) {
            qv::AccountSetFactory::create(params);
            ConnectionParams fast = params;
            fast.forcedWrites = 0; // filling only: the measured runs below write synchronously
            Connection filler(fast);
            filler.open();
            fill(filler, lines, stockRows);
        }
        params.forcedWrites = parser.isSet("no-sync") ? 0 : 1;
        Connection con(params);
        con.open();

        // One fresh 200-line stock-in bill of distinct products that all have stock rows.
        qv::Bill bill;
        bill.header.kind = qv::BillKind::StockIn;
        bill.header.warehouse = warehouse(0);
        QStringList codes;
        const int products = stockRows / kWarehouses;
        for (int i = 0; i < kBillLines; ++i) {
            qv::BillLine l;
            l.sh = i + 1;
            // With the default 20,000 products the largest index is 199 × 37 = 7,363, so the 200
            // codes are distinct; with fewer products, indexes wrap and codes can repeat.
            l.spCode = productCode((i * 37) % products);
            l.spName = QStringLiteral("商品");
            l.qty = Decimal::fromInt(1 + i % 7);
            l.price = l.discPrice = Decimal::fromRaw(31234 + i);
            // The price and the discounted price are equal, and the amount is quantity × price
            // rounded half-even.
            l.amount = l.qty.mul(l.discPrice, Decimal::Rounding::HalfEven);
            codes.append(l.spCode);
            bill.lines.append(l);
        }
        // Saved once and unaudited again at the end of each pair, so every run audits the same
        // bill from the same state.
        const QString code = qv::BillStore(con).saveNew(bill, "bench");
        // The reference every pair must return the stock to.
        const QList<Decimal> before = stockOf(con, codes);

        qv::StockPosting posting(con);
        std::vector<double> audit, unaudit, floorAudit, floorUnaudit;
        QElapsedTimer t;
        // Each run times an audit and an un-audit in milliseconds and checks the stock came back,
        // then does the same for the two floor runs.
        for (int r = 0; r < runs; ++r) {
            t.start();
            const auto a = posting.audit(qv::BillKind::StockIn, code, "bench");
            audit.push_back(t.nsecsElapsed() / 1e6);
            t.start();
            const auto u = posting.unaudit(qv::BillKind::StockIn, code, "bench");
            unaudit.push_back(t.nsecsElapsed() / 1e6);
            if (!a.ok() || !u.ok() || stockOf(con, codes) != before) {
                std::fprintf(stderr, "posting went wrong: %s / %s\n", qPrintable(a.message), qPrintable(u.message));
                return 2;
            }
            t.start();
            floorRun(con, code, 1);
            floorAudit.push_back(t.nsecsElapsed() / 1e6);
            t.start();
            floorRun(con, code, -1);
            floorUnaudit.push_back(t.nsecsElapsed() / 1e6);
            if (stockOf(con, codes) != before) {
                std::fprintf(stderr, "floor run changed the stock\n");
                return 2;
            }
        }
        // Each ratio divides the engine's median by the floor's median, so 1.00 means no overhead
        // over the bare statements.
        const double ma = median(audit), mu = median(unaudit), fa = median(floorAudit), fu = median(floorUnaudit);
        std::printf("200-line audit:    median %.2f ms   floor %.2f ms   ratio %.2f\n", ma, fa, ma / fa);
        std::printf("200-line un-audit: median %.2f ms   floor %.2f ms   ratio %.2f\n", mu, fu, mu / fu);
        std::printf("(%d runs, forced writes %s, embedded, %lld lines, %d stock rows)\n", runs,
                    parser.isSet("no-sync") ? "off" : "on",
                    static_cast<long long>(lines), stockRows);
    } catch (const qv::Error& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

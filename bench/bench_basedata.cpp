// The base-data lists on a large account set: 100,000 products and 20,000 stock rows. Each measured
// page is timed through the service that the forms use and as the bare select of the same page, so the
// figures tell the cost of the service layer from that of the engine. A page far down the list shows
// what a deep offset costs; the full read of the table shows what a page does not have to do.
//
//   bench_basedata
//
// Figures are medians of 15 runs. Every page is checked against the rows it must hold (exit code 2 when
// one is wrong). Timings are printed, never judged.

#include "core/Decimal.h"
#include "services/accountsets/AccountSetFactory.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "data/Transaction.h"
#include "services/query/LikePattern.h"
#include "services/basedata/ProductStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using qv::Decimal;
using namespace qv::db;

namespace {

constexpr int kProducts = 100000;
constexpr int kStockRows = 20000;
constexpr int kPageSize = 50;
constexpr int kRuns = 15;
constexpr qint64 kDeepOffset = 90000;

const QString kMainWarehouse = QStringLiteral("主仓库");
const QString kOtherWarehouse = QStringLiteral("分仓库");

// Name stems with their quick codes, so that IMCODE is what the store would compute from the name.
struct Stem
{
    const char* name;
    const char* imCode;
};
const Stem kStems[] = {{"螺丝", "LS"}, {"轴承", "ZC"}, {"电机", "DJ"}, {"阀门", "FM"},
                       {"管件", "GJ"}, {"垫片", "DP"}, {"齿轮", "CL"}, {"弹簧", "TH"}};
constexpr int kStemCount = int(sizeof kStems / sizeof kStems[0]);

QString codeOf(int i)
{
    return QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Product i is stocked in the main warehouse when i % 5 == 0 and i < 75,000 (quantity i % 97 + 1), in the
// other one when i % 5 == 1 and i < 25,000: 20,000 stock rows in all.
bool inMain(int i)
{
    return i % 5 == 0 && i < 75000;
}
bool inOther(int i)
{
    return i % 5 == 1 && i < 25000;
}

void build(Connection& con)
{
    QList<Params> products;
    QList<Params> stock;
    products.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) {
        const Stem& s = kStems[i % kStemCount];
        const QString n = QString::number(i / kStemCount);
        const QString name = QString::fromUtf8(s.name) + n;
        const Decimal price = Decimal::fromRaw(qint64(100 + i % 5000) * 100);
        products.append({codeOf(i), name, QStringLiteral("M%1").arg(i % 300), QStringLiteral("个"), qint64(1),
                         price, price, true, QString::fromLatin1(s.imCode) + n,
                         QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("bench")});
        const Decimal qty = Decimal::fromRaw(qint64(i % 97 + 1) * 10000);
        if (inMain(i))
            stock.append({kMainWarehouse, codeOf(i), name, qty, price});
        if (inOther(i))
            stock.append({kOtherWarehouse, codeOf(i), name, qty, price});
    }
    if (stock.size() != kStockRows)
        throw qv::Error(QStringLiteral("stock rows %1").arg(stock.size()));
    QElapsedTimer timer;
    timer.start();
    con.transact([&](Transaction& t) {
        t.exec(QStringLiteral("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, ?)"),
               {QStringLiteral("五金")});
        t.execBatch(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, CLASSID, SPINPRICE, "
                                   "SPOUTPRICE, SPSTATE, IMCODE, INPUTDATE, OPERMAN) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    products);
        t.execBatch(QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    stock);
    });
    std::printf("built %d products and %d stock rows in one transaction: %.0f ms\n\n", kProducts,
                int(stock.size()), timer.nsecsElapsed() / 1e6);
}

// One line of the product picker: the product with its quantity in the chosen warehouse (0 when it has
// no stock row there).
struct PickerRow
{
    QString code;
    QString name;
    QString model;
    QString unit;
    Decimal price;
    Decimal qty;
};

const QString kPickerSql =
    QStringLiteral("SELECT P.SPCODE, P.SPNAME, P.SPKG, P.SPDW, P.SPOUTPRICE, COALESCE(S.SPQTY, 0) AS QTY "
                   "FROM ZLSPINFO P LEFT JOIN STOCKINFO S ON S.SPCODE = P.SPCODE AND S.CKNAME = ? "
                   "WHERE P.SPSTATE = TRUE ORDER BY P.SPCODE ASC");

QList<PickerRow> pickerPage(Connection& con, const QString& warehouse, int pageIndex, int pageSize)
{
    QList<PickerRow> out;
    con.transact(
        [&](Transaction& t) {
            out.clear();
            for (const Row& r : t.queryPage(kPickerSql, {warehouse}, qint64(pageIndex) * pageSize, pageSize))
                out.append({r.text("SPCODE"), r.text("SPNAME"), r.text("SPKG"), r.text("SPDW"),
                            r.decimal("SPOUTPRICE"), r.decimal("QTY")});
        },
        true);
    return out;
}

Rows barePage(Connection& con, const QString& sql, const Params& params, qint64 skip, qint64 first)
{
    Rows out;
    con.transact([&](Transaction& t) { out = t.queryPage(sql, params, skip, first); }, true);
    return out;
}

double medianMs(int runs, const std::function<void()>& work)
{
    work(); // warm the page cache first
    std::vector<qint64> ns;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        ns.push_back(timer.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("WRONG RESULT: %s\n", what);
        ++failures;
    }
}

void compare(const char* what, double service, double bare)
{
    std::printf("%-46s service %9.3f ms   bare SQL %9.3f ms   ratio %5.2f\n", what, service, bare,
                bare > 0 ? service / bare : 0.0);
}

void run(Connection& con)
{
    qv::ProductStore store(con);
    const QString listSql = QStringLiteral("SELECT * FROM ZLSPINFO WHERE 1=1 ORDER BY SPCODE ASC");

    // First page of the product list; the store asks for one row more to know whether a next page exists.
    {
        const qv::ProductPage page = store.list({}, 0, kPageSize);
        check(page.rows.size() == kPageSize && page.more && page.rows.first().code == codeOf(0) &&
                  page.rows.last().code == codeOf(kPageSize - 1),
              "first product page");
        check(barePage(con, listSql, {}, 0, kPageSize + 1).size() == kPageSize + 1, "bare first page");
        compare("product list, first page", medianMs(kRuns, [&] { store.list({}, 0, kPageSize); }),
                medianMs(kRuns, [&] { barePage(con, listSql, {}, 0, kPageSize + 1); }));
    }

    // Quick-code search "contains": every 8th product starts with LS; "LS12" also matches LS120.., LS1200..
    {
        qv::ProductFilter f;
        f.field = QStringLiteral("IMCODE");
        f.value = QStringLiteral("LS12");
        const QString sql = QStringLiteral("SELECT * FROM ZLSPINFO WHERE 1=1 AND IMCODE LIKE ?") +
                            qv::LikePattern::kEscapeClause + QStringLiteral(" ORDER BY SPCODE ASC");
        const Params ps{qv::LikePattern::contains(f.value)};
        const qv::ProductPage page = store.list(f, 0, kPageSize);
        bool allMatch = page.rows.size() == kPageSize;
        for (const qv::Product& p : page.rows)
            allMatch = allMatch && p.imCode.contains(QStringLiteral("LS12"));
        check(allMatch && page.rows.first().code == codeOf(12 * kStemCount), "quick-code page");
        check(barePage(con, sql, ps, 0, kPageSize + 1).size() == kPageSize + 1, "bare quick-code page");
        compare("quick-code search IMCODE contains 'LS12'",
                medianMs(kRuns, [&] { store.list(f, 0, kPageSize); }),
                medianMs(kRuns, [&] { barePage(con, sql, ps, 0, kPageSize + 1); }));
    }

    // The picker: products with their stock in one warehouse.
    {
        const QList<PickerRow> page = pickerPage(con, kMainWarehouse, 0, kPageSize);
        bool right = page.size() == kPageSize;
        for (int i = 0; right && i < page.size(); ++i)
            right = page[i].code == codeOf(i) &&
                    page[i].qty == (inMain(i) ? Decimal::fromRaw(qint64(i % 97 + 1) * 10000) : Decimal());
        check(right, "picker page");
        const Params ps{kMainWarehouse};
        compare("picker page (stock in one warehouse)",
                medianMs(kRuns, [&] { pickerPage(con, kMainWarehouse, 0, kPageSize); }),
                medianMs(kRuns, [&] { barePage(con, kPickerSql, ps, 0, kPageSize); }));
    }

    std::printf("\npaging: a page near the start against one %lld rows down\n",
                static_cast<long long>(kDeepOffset));
    {
        const int deepPage = int(kDeepOffset / kPageSize);
        const qv::ProductPage deep = store.list({}, deepPage, kPageSize);
        check(deep.rows.size() == kPageSize && deep.rows.first().code == codeOf(int(kDeepOffset)),
              "deep page");
        compare("product list, offset 0", medianMs(kRuns, [&] { store.list({}, 0, kPageSize); }),
                medianMs(kRuns, [&] { barePage(con, listSql, {}, 0, kPageSize + 1); }));
        compare("product list, offset 90,000", medianMs(kRuns, [&] { store.list({}, deepPage, kPageSize); }),
                medianMs(kRuns, [&] { barePage(con, listSql, {}, kDeepOffset, kPageSize + 1); }));
        compare("picker, offset 0", medianMs(kRuns, [&] { pickerPage(con, kMainWarehouse, 0, kPageSize); }),
                medianMs(kRuns, [&] { barePage(con, kPickerSql, {kMainWarehouse}, 0, kPageSize); }));
        compare(
            "picker, offset 90,000",
            medianMs(kRuns, [&] { pickerPage(con, kMainWarehouse, deepPage, kPageSize); }),
            medianMs(kRuns, [&] { barePage(con, kPickerSql, {kMainWarehouse}, kDeepOffset, kPageSize); }));
        Rows all;
        const double full =
            medianMs(5, [&] { con.transact([&](Transaction& t) { all = t.query(listSql); }, true); });
        check(all.size() == kProducts, "full read");
        std::printf("%-46s %9.3f ms (median of 5, %lld rows)\n", "whole product table read, for scale", full,
                    static_cast<long long>(all.size()));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/qvbench-XXXXXX"));
        if (!temp.isValid())
            throw qv::Error(QStringLiteral("cannot create a temporary folder"), qv::Error::Kind::Io);
        ConnectionParams params;
        params.database = QDir(temp.path()).absoluteFilePath(QStringLiteral("basedata.fdb"));
        qv::AccountSetFactory::create(params);
        params.forcedWrites = 0; // the build is set-up, not what is measured
        std::printf("bench_basedata: %d products, %d stock rows, page size %d, median of %d runs\n",
                    kProducts, kStockRows, kPageSize, kRuns);
        {
            Connection con(params);
            con.open();
            build(con);
            run(con);
            con.close();
        }
        Connection::shutdownEngine(10000);
    } catch (const qv::Error& e) {
        std::fprintf(stderr, "bench_basedata: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    if (failures) {
        std::printf("%d wrong results\n", failures);
        return 2;
    }
    return 0;
}

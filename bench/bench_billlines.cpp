// Raw throughput of the data layer on an embedded account set: saving a large number of stock-in bill
// lines in one transaction, the stock summary by product, the bill report joined to its headers, and
// the cost of one small query in its own transaction.
//
//   bench_billlines [--lines N] [--bills B] [--keep DIR] [--no-sync]
//
// Every figure comes from the real engine on a temporary database. The results of the queries are
// compared with totals computed here, so a fast but wrong data layer does not pass unnoticed
// (exit code 2). Timings are printed, never judged.

#include "core/Decimal.h"
#include "services/accountsets/AccountSetFactory.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "data/Schema.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <sched.h>
#include <vector>

using qv::Decimal;
using namespace qv::db;

namespace {

// Product codes run S00001..S02000; productIndex maps them back to 0..1999.
constexpr int kProducts = 2000;
constexpr int kSuppliers = 300;
// Bill b is dated b / 50 days after the first date, so each day holds 50 bills with sequence
// numbers 1..50.
constexpr int kBillsPerDay = 50;
// The number of lookups in each of the three single-row phases.
constexpr int kSingleQueries = 10000;
// Every money and quantity product is rounded with this one mode, so the totals computed here
// equal what the database sums from the stored values.
constexpr auto kRound = Decimal::Rounding::HalfAwayFromZero;

const char* const kInsertHeader =
    "INSERT INTO BUSBILL (BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, BILLQTY, YSMONEY, "
    "GETEDMONEY, "
    "BILLNOTE, ISSH, ISPRINT, OPERMAN, INPUTDATE, LASTDATE, SHMAN, MONEYTYPE, BILLTYPE, CKNAME) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Must equal the number of placeholders in kInsertHeader: the Params are sized to it and
// headerParams writes slots 0..18.
constexpr int kHeaderParams = 19;

const char* const kInsertLine = "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, "
                                "SPCOLOR, SPSN, SPPRICE, SPQTY, JK, "
                                "JKPRICE, SPMONEY, SH, SPNOTE, SPINPRICE, SPINMONEY) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Must equal the placeholders in kInsertLine; lineParams writes slots 0..16.
constexpr int kLineParams = 17;

const char* const kSumByProduct =
    "SELECT SPCODE, SUM(SPQTY) AS Q, SUM(SPMONEY) AS M FROM BUSBILL_2 GROUP BY SPCODE";

// Bill totals next to the header values, written the obvious way: the engine sorts every joined line
// on the grouping columns, whose sort keys are as wide as the declared VARCHARs.
const char* const kSumByBill =
    "SELECT H.BILLCODE, H.BILLMONEY, H.BILLQTY, COUNT(*) AS N, SUM(L.SPQTY) AS Q, SUM(L.SPMONEY) AS M "
    "FROM BUSBILL H JOIN BUSBILL_2 L ON L.BILLCODE = H.BILLCODE "
    "GROUP BY H.BILLCODE, H.BILLMONEY, H.BILLQTY";

// The same result with the lines summed first: GROUP BY BILLCODE walks the line index in order, no sort.
const char* const kSumByBillFirst =
    "SELECT H.BILLCODE, H.BILLMONEY, H.BILLQTY, L.N, L.Q, L.M FROM BUSBILL H JOIN "
    "(SELECT BILLCODE, COUNT(*) AS N, SUM(SPQTY) AS Q, SUM(SPMONEY) AS M FROM BUSBILL_2 GROUP BY BILLCODE) L "
    "ON L.BILLCODE = H.BILLCODE";

// Column 7 of each row is L.SPMONEY, which lineReport reads by position.
const char* const kLineReport =
    "SELECT H.DDATE, H.CUSNAME, L.BILLCODE, L.SPCODE, L.SPNAME, L.SPPRICE, L.SPQTY, L.SPMONEY "
    "FROM BUSBILL_2 L JOIN BUSBILL H ON H.BILLCODE = L.BILLCODE";

const char* const kOneBill = "SELECT BILLMONEY, BILLQTY FROM BUSBILL WHERE BILLCODE = ?";

// A fixed bit mixer: the same input always gives the same 64-bit output, so every product, bill
// and line attribute derived from it is the same on every run.
quint64 mix(quint64 x)
{
    x += Q_UINT64_C(0x9e3779b97f4a7c15);
    x = (x ^ (x >> 30)) * Q_UINT64_C(0xbf58476d1ce4e5b9);
    x = (x ^ (x >> 27)) * Q_UINT64_C(0x94d049bb133111eb);
    return x ^ (x >> 31);
}

// The array size N is deduced by the template, so h is reduced modulo the real length of each
// list.
template <size_t N> QString pick(const char* const (&list)[N], quint64 h)
{
    return QString::fromUtf8(list[h % N]);
}

struct Product
{
    QString code, name, spec, unit, brand, color, barcode;
    Decimal price, inPrice;
};

// qty, money and lines start at zero and grow as lineParams accounts the bill's lines; they become
// both the header's values and the expected totals.
struct Bill
{
    QString code, billMan, supplierCode, supplierName, inputTime;
    QDate date;
    Decimal qty, money;
    int lines = 0;
};

struct LineTotals
{
    Decimal qty, money;
};

// The generated data set. Every line is a pure function of its number, so totals can be computed
// before anything is written and compared with what the database gives back.
class DataSet
{
public:
    // Builds every product and bill up front; the expected totals stay zero until lineParams is
    // called with account set.
    DataSet(qint64 lines, qint64 bills) : m_lines(lines), m_bills(bills)
    {
        static const char* const materials[] = {"不锈钢", "镀锌", "碳钢", "黄铜",
                                                "铝合金", "尼龙", "铸铁", "紫铜"};
        static const char* const kinds[] = {
            "六角螺栓", "平垫圈", "弹簧垫圈", "内六角螺钉", "自攻螺丝", "膨胀螺栓", "法兰螺母", "深沟球轴承",
            "闸阀",     "球阀",   "弯头",     "三通",       "电源线",   "空气开关", "快速接头", "密封圈"};
        static const char* const units[] = {"个", "只", "套", "米", "箱", "包", "件", "根"};
        static const char* const brands[] = {"永固", "华东",   "金鼎", "顺达",
                                             "恒通", "东方红", "联丰", "鑫源"};
        static const char* const colors[] = {"本色", "黑色", "白色", "银色", "黄色"};
        for (int p = 0; p < kProducts; ++p) {
            // One hash per product; each attribute takes a different bit range of it, so the
            // attributes vary independently.
            const quint64 h = mix(quint64(p) * 31 + 7);
            Product pr;
            pr.code = QStringLiteral("S%1").arg(p + 1, 5, 10, QLatin1Char('0'));
            pr.name = pick(materials, h) + pick(kinds, h >> 8);
            // The first number is 4 + (0..20), giving 4..24; the second is 10 + 5 × (0..19),
            // giving 10..105.
            pr.spec = QStringLiteral("M%1×%2").arg(4 + (h >> 16) % 21).arg(10 + 5 * ((h >> 24) % 20));
            pr.unit = pick(units, h >> 32);
            pr.brand = pick(brands, h >> 36);
            pr.color = pick(colors, h >> 40);
            // The barcodes step by 7919 from a fixed base, so each product's is distinct.
            pr.barcode = QString::number(Q_INT64_C(6920000000000) + qint64(p) * 7919);
            pr.price = Decimal::fromRaw(qint64(50 + (h >> 44) % 200000) * 100); // 0.50 .. 2000.49
            // The purchase price is the sale price times 0.82 (raw 8200, at the scale where raw
            // 5000 is the 0.50 above), rounded to two decimals: 10.00 gives 8.20.
            pr.inPrice = pr.price.mul(Decimal::fromRaw(8200), kRound).roundTo(2, kRound);
            m_products.push_back(pr);
        }

        static const char* const cities[] = {"杭州", "宁波", "温州", "苏州", "无锡",
                                             "佛山", "东莞", "青岛", "天津", "成都"};
        static const char* const names[] = {"宏达", "永兴", "瑞丰", "汇通", "长城",
                                            "金桥", "新华", "博远", "正泰", "盛世"};
        static const char* const trades[] = {"五金有限公司", "机电设备有限公司", "贸易有限公司",
                                             "实业有限公司"};
        static const char* const clerks[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊"};
        const QDate first(2024, 3, 5);
        // Sized to the bill count before any line is generated, because lineParams indexes bills
        // through billOf.
        m_billList.resize(size_t(bills));
        for (qint64 b = 0; b < bills; ++b) {
            const quint64 h = mix(quint64(b) * 131 + 3);
            Bill& bill = m_billList[size_t(b)];
            bill.date = first.addDays(b / kBillsPerDay);
            const int seq = int(b % kBillsPerDay) + 1;
            // Codes look like RK.20240305-00001; with at most 50 bills per day the sequence never
            // needs more than its five digits, so codes stay unique.
            bill.code = QStringLiteral("RK.%1-%2")
                            .arg(bill.date.toString(QStringLiteral("yyyyMMdd")))
                            .arg(seq, 5, 10, QLatin1Char('0'));
            const int supplier = int(h % kSuppliers);
            bill.supplierCode = QStringLiteral("G%1").arg(supplier + 1, 4, 10, QLatin1Char('0'));
            // The supplier name depends only on the supplier number (city by its last digit, name
            // by the tens, trade by the hundreds), so the same code always carries the same name.
            bill.supplierName = pick(cities, quint64(supplier)) + pick(names, quint64(supplier) / 10) +
                                pick(trades, quint64(supplier) / 100);
            bill.billMan = pick(clerks, h >> 16);
            // The input time is 08:00 plus seq / 6 hours and (seq × 7) % 60 minutes, so seq 13
            // gives 10:31:00.
            bill.inputTime = bill.date.toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(" %1:%2:00")
                                 .arg(8 + seq / 6, 2, 10, QLatin1Char('0'))
                                 .arg((seq * 7) % 60, 2, 10, QLatin1Char('0'));
            // Maps each bill code to its position, so rows returned by the database can be matched
            // to their expected bill.
            m_billIndex.insert(bill.code, int(b));
        }
        m_productTotals.resize(kProducts);
    }

    qint64 lineCount() const { return m_lines; }
    qint64 billCount() const { return m_bills; }
    const std::vector<Bill>& bills() const { return m_billList; }
    const std::vector<LineTotals>& productTotals() const { return m_productTotals; }
    int billIndex(const QString& code) const { return m_billIndex.value(code, -1); }
    // Parses "S00042" to index 41; anything that is not an S followed by 1..2000 gives -1.
    int productIndex(const QString& code) const
    {
        bool ok = false;
        const int n = code.mid(1).toInt(&ok);
        return ok && code.startsWith(QLatin1Char('S')) && n >= 1 && n <= kProducts ? n - 1 : -1;
    }

    // Bill of line `i`: the lines are spread evenly over the bills, in bill order.
    qint64 billOf(qint64 i) const { return i * m_bills / m_lines; }

    // The parameters of line `i` for kInsertLine; `account` also adds it to the expected totals.
    void lineParams(qint64 i, Params& p, bool account)
    {
        // The line's hash is keyed on i XOR a fixed constant; every attribute of the line comes
        // from it, so regenerating line i gives identical parameters.
        const quint64 h = mix(quint64(i) ^ Q_UINT64_C(0x5bd1e995));
        // Products are drawn by hash, so some may get no line at all; sumByProduct therefore
        // expects a group only for products with a nonzero total.
        const int product = int(h % kProducts);
        const Product& pr = m_products[size_t(product)];
        Bill& bill = m_billList[size_t(billOf(i))];
        // Mostly whole pieces; one line in five is measured goods with one decimal.
        const Decimal qty = (h >> 20) % 5 == 0 ? Decimal::fromRaw(qint64(1 + (h >> 24) % 5000) * 1000)
                                               : Decimal::fromInt(qint64(1 + (h >> 24) % 200));
        // Money is price times quantity rounded to cents: 12.50 × 3 gives 37.50.
        const Decimal money = pr.price.mul(qty, kRound).roundTo(2, kRound);
        const Decimal inMoney = pr.inPrice.mul(qty, kRound).roundTo(2, kRound);
        p[0] = bill.code;
        p[1] = pr.code;
        p[2] = pr.name;
        p[3] = pr.spec;
        p[4] = pr.unit;
        p[5] = pr.brand;
        p[6] = pr.color;
        p[7] = pr.barcode;
        p[8] = pr.price;
        p[9] = qty;
        // The slot order follows the column list of kInsertLine: JK is 100, SH is 0, and SPNOTE is
        // null except on about one line in ten.
        p[10] = Decimal::fromInt(100);
        p[11] = pr.price;
        p[12] = money;
        p[13] = 0;
        p[14] = (h >> 40) % 10 == 0 ? Value(QStringLiteral("随货附质检单")) : Value();
        p[15] = pr.inPrice;
        p[16] = inMoney;
        // run calls this once per line with account true before anything is inserted, and
        // insertLines calls it again with false, so each line enters the totals exactly once.
        if (account) {
            bill.qty += qty;
            bill.money += money;
            ++bill.lines;
            m_productTotals[size_t(product)].qty += qty;
            m_productTotals[size_t(product)].money += money;
            m_totalMoney += money;
        }
    }

    // Must run after the accounting pass, because BILLMONEY and BILLQTY are taken from the bill's
    // accumulated totals.
    void headerParams(qint64 b, Params& p) const
    {
        const Bill& bill = m_billList[size_t(b)];
        p[0] = bill.code;
        p[1] = bill.date;
        p[2] = bill.billMan;
        p[3] = bill.supplierCode;
        p[4] = bill.supplierName;
        p[5] = bill.money;
        p[6] = bill.qty;
        // YSMONEY and GETEDMONEY are zero, BILLNOTE is null, ISSH is true and ISPRINT false for
        // every bill.
        p[7] = Decimal();
        p[8] = Decimal();
        p[9] = Value();
        p[10] = true;
        p[11] = false;
        p[12] = QStringLiteral("admin");
        p[13] = bill.inputTime;
        p[14] = bill.inputTime;
        p[15] = QStringLiteral("admin");
        p[16] = QStringLiteral("人民币");
        p[17] = QStringLiteral("采购入库");
        p[18] = QStringLiteral("主仓库");
    }

    Decimal totalMoney() const { return m_totalMoney; }

private:
    qint64 m_lines, m_bills;
    std::vector<Product> m_products;
    std::vector<Bill> m_billList;
    std::vector<LineTotals> m_productTotals;
    QHash<QString, int> m_billIndex;
    Decimal m_totalMoney;
};

// Prints the table of phases and counts the result checks that failed.
class Report
{
public:
    void header()
    {
        std::printf("\n%-52s %10s %10s %12s\n", "phase", "rows", "seconds", "rows/s");
        std::fflush(stdout);
    }

    void phase(const QString& name, qint64 rows, qint64 nanoseconds)
    {
        const double s = double(nanoseconds) / 1e9;
        // The rate is 0 when no time was measured, to avoid a division by zero.
        const double rate = s > 0 ? double(rows) / s : 0.0;
        std::printf("%-52s %10lld %10.3f %12.0f\n", name.toUtf8().constData(), static_cast<long long>(rows),
                    s, rate);
        std::fflush(stdout);
    }

    // A failed check counts and prints to stderr, but the run goes on; run turns a nonzero count
    // into exit code 2.
    void check(bool ok, const QString& what)
    {
        if (ok)
            return;
        ++m_failures;
        std::fprintf(stderr, "CHECK FAILED: %s\n", what.toUtf8().constData());
    }

    int failures() const { return m_failures; }

private:
    int m_failures = 0;
};

// Counts the CPUs this process may run on (its affinity mask), which can be fewer than the machine
// has; falls back to Qt's count if the call fails.
int processorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return QThread::idealThreadCount();
}

// Takes the text after the colon of the first "model name" line in /proc/cpuinfo, or "unknown"
// when the file or line is missing.
QString processorModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("model name"))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    }
    return QStringLiteral("unknown");
}

void insertHeaders(Connection& con, DataSet& data, Report& report)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(con);
    {
        // The statement is prepared once and run for every header; it sits in its own block so it
        // is released before the commit.
        Statement s(t, QString::fromLatin1(kInsertHeader));
        // One parameter list is reused, since headerParams overwrites every slot on each call.
        Params p(kHeaderParams);
        for (qint64 b = 0; b < data.billCount(); ++b) {
            data.headerParams(b, p);
            s.execute(p);
        }
    }
    t.commit();
    report.phase(QStringLiteral("insert BUSBILL headers + commit"), data.billCount(), timer.nsecsElapsed());
}

void insertLines(Connection& con, DataSet& data, Report& report)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(con);
    {
        Statement s(t, QString::fromLatin1(kInsertLine));
        Params p(kLineParams);
        for (qint64 i = 0; i < data.lineCount(); ++i) {
            // account is false here because the totals were already counted in run's pre-pass.
            data.lineParams(i, p, false);
            s.execute(p);
        }
    }
    // Insert time and commit time are reported as separate phases, so the cost of the commit
    // itself shows on its own.
    report.phase(QStringLiteral("insert BUSBILL_2 lines (one transaction)"), data.lineCount(),
                 timer.nsecsElapsed());
    timer.restart();
    t.commit();
    report.phase(QStringLiteral("commit of the lines"), data.lineCount(), timer.nsecsElapsed());
}

void sumByProduct(Connection& con, const DataSet& data, Report& report)
{
    QElapsedTimer timer;
    timer.start();
    const Rows rows = con.query(QString::fromLatin1(kSumByProduct));
    report.phase(QStringLiteral("SUM by SPCODE: %1 groups (lines scanned)").arg(rows.size()),
                 data.lineCount(), timer.nsecsElapsed());
    int expectedGroups = 0;
    // All quantities are positive, so a nonzero total means the product has at least one line and
    // therefore a group.
    for (const LineTotals& t : data.productTotals())
        expectedGroups += t.qty.isZero() ? 0 : 1;
    report.check(rows.size() == expectedGroups,
                 QStringLiteral("product groups: %1, expected %2").arg(rows.size()).arg(expectedGroups));
    // Each group is matched to its product by code; an unknown code is counted as a failure and
    // skipped.
    for (const Row& r : rows) {
        const int p = data.productIndex(r.text(QStringLiteral("SPCODE")));
        report.check(p >= 0, QStringLiteral("unknown product %1").arg(r.text(QStringLiteral("SPCODE"))));
        if (p < 0)
            continue;
        const LineTotals& t = data.productTotals()[size_t(p)];
        report.check(r.decimal(QStringLiteral("Q")) == t.qty && r.decimal(QStringLiteral("M")) == t.money,
                     QStringLiteral("totals of %1: %2 / %3, expected %4 / %5")
                         .arg(r.text(QStringLiteral("SPCODE")), r.decimal(QStringLiteral("Q")).toString(),
                              r.decimal(QStringLiteral("M")).toString(), t.qty.toString(),
                              t.money.toString()));
    }
}

// Runs either form of the bill-total query and checks both; label's %1 receives the number of rows
// returned.
void sumByBill(Connection& con, const DataSet& data, Report& report, const char* sql, const QString& label)
{
    QElapsedTimer timer;
    timer.start();
    const Rows rows = con.query(QString::fromLatin1(sql));
    report.phase(label.arg(rows.size()), data.lineCount(), timer.nsecsElapsed());
    // One row per bill is expected because the inner join needs at least one line per bill, which
    // billOf guarantees whenever bills ≤ lines, the rule main enforces.
    report.check(rows.size() == data.billCount(),
                 QStringLiteral("bills: %1, expected %2").arg(rows.size()).arg(data.billCount()));
    for (const Row& r : rows) {
        const int b = data.billIndex(r.text(QStringLiteral("BILLCODE")));
        report.check(b >= 0, QStringLiteral("unknown bill %1").arg(r.text(QStringLiteral("BILLCODE"))));
        if (b < 0)
            continue;
        const Bill& bill = data.bills()[size_t(b)];
        // The line sums and the header's stored BILLMONEY and BILLQTY must all equal the totals
        // computed here.
        const bool ok = r.integer(QStringLiteral("N")) == bill.lines &&
                        r.decimal(QStringLiteral("M")) == bill.money &&
                        r.decimal(QStringLiteral("Q")) == bill.qty &&
                        r.decimal(QStringLiteral("BILLMONEY")) == bill.money &&
                        r.decimal(QStringLiteral("BILLQTY")) == bill.qty;
        report.check(ok, QStringLiteral("bill %1: %2 lines, %3, expected %4 lines, %5")
                             .arg(bill.code)
                             .arg(r.integer(QStringLiteral("N")))
                             .arg(r.decimal(QStringLiteral("M")).toString())
                             .arg(bill.lines)
                             .arg(bill.money.toString()));
    }
}

// Streams every line with its header through a cursor: the per-row fetch and decode rate.
void lineReport(Connection& con, const DataSet& data, Report& report)
{
    QElapsedTimer timer;
    timer.start();
    qint64 count = 0;
    Decimal money;
    // A read-only transaction keeps the whole scan in one transaction; the statement and cursor
    // live in the inner block so they are closed before the commit.
    Transaction t(con, Transaction::Mode::ReadOnly);
    {
        Statement s(t, QString::fromLatin1(kLineReport));
        Cursor c = s.open();
        while (c.next()) {
            ++count;
            // The money is summed while streaming, so every row is decoded, not just counted.
            money += c.row().at(7).toDecimal();
        }
    }
    t.commit();
    report.phase(QStringLiteral("JOIN headers, every line through a cursor"), count, timer.nsecsElapsed());
    report.check(count == data.lineCount(),
                 QStringLiteral("report lines: %1, expected %2").arg(count).arg(data.lineCount()));
    report.check(
        money == data.totalMoney(),
        QStringLiteral("report money: %1, expected %2").arg(money.toString(), data.totalMoney().toString()));
}

// One small select in its own transaction, the way forms look up a single record; then the same
// selects inside one transaction, which leaves the cost of the statement alone.
void singleRowQueries(Connection& con, const DataSet& data, Report& report)
{
    const QString sql = QString::fromLatin1(kOneBill);
    // An empty optional fails the check, as does a row with wrong values.
    auto verify = [&](const std::optional<Row>& r, const Bill& bill) {
        report.check(r && r->decimal(QStringLiteral("BILLMONEY")) == bill.money &&
                         r->decimal(QStringLiteral("BILLQTY")) == bill.qty,
                     QStringLiteral("single-row query of %1").arg(bill.code));
    };

    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < kSingleQueries; ++k) {
        // All three loops draw the same bills in the same order from mix(k), so the three phases
        // do identical lookups.
        const Bill& bill = data.bills()[size_t(mix(quint64(k)) % quint64(data.billCount()))];
        const Rows rows = con.query(sql, {bill.code});
        verify(rows.size() == 1 ? std::optional<Row>(rows.first()) : std::nullopt, bill);
    }
    const qint64 ownTransaction = timer.nsecsElapsed();
    report.phase(QStringLiteral("Connection::query, one row, own transaction"), kSingleQueries,
                 ownTransaction);

    // The same with a read-only transaction per query: what Connection::query would cost if it did not
    // start a read-write transaction for a select.
    timer.restart();
    for (int k = 0; k < kSingleQueries; ++k) {
        const Bill& bill = data.bills()[size_t(mix(quint64(k)) % quint64(data.billCount()))];
        // A new read-only transaction is started and committed for each lookup.
        Transaction t(con, Transaction::Mode::ReadOnly);
        verify(t.queryOne(sql, {bill.code}), bill);
        t.commit();
    }
    const qint64 ownReadOnly = timer.nsecsElapsed();
    report.phase(QStringLiteral("Transaction::queryOne, one row, own read-only tx"), kSingleQueries,
                 ownReadOnly);

    timer.restart();
    {
        // One read-only transaction serves all the lookups, so only the statement cost is left per
        // call.
        Transaction t(con, Transaction::Mode::ReadOnly);
        for (int k = 0; k < kSingleQueries; ++k) {
            const Bill& bill = data.bills()[size_t(mix(quint64(k)) % quint64(data.billCount()))];
            verify(t.queryOne(sql, {bill.code}), bill);
        }
        t.commit();
    }
    const qint64 shared = timer.nsecsElapsed();
    report.phase(QStringLiteral("Transaction::queryOne, one row, one transaction"), kSingleQueries, shared);

    // Nanoseconds / 1e3 / calls gives microseconds per call.
    std::printf("\nConnection::query (single-row select, statement reused): %.1f us per call\n",
                double(ownTransaction) / 1e3 / kSingleQueries);
    std::printf("Transaction::queryOne, own read-only transaction:        %.1f us per call\n",
                double(ownReadOnly) / 1e3 / kSingleQueries);
    std::printf("Transaction::queryOne in one shared transaction:         %.1f us per call\n",
                double(shared) / 1e3 / kSingleQueries);
}

void printEngine(Connection& con, const QString& file)
{
    const std::optional<Row> r =
        con.queryOne(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') AS V, MON$PAGE_SIZE "
                                    "AS PS, MON$PAGE_BUFFERS AS PB, "
                                    "MON$FORCED_WRITES AS FW FROM MON$DATABASE"));
    // MON$DATABASE has one row for the attached database, so an empty result is treated as an
    // error.
    if (!r)
        throw qv::Error(QStringLiteral("MON$DATABASE returned no row"));
    std::printf("firebird: embedded, engine %s, page size %lld, page buffers %lld, forced writes %s\n",
                r->text(QStringLiteral("V")).toUtf8().constData(),
                static_cast<long long>(r->integer(QStringLiteral("PS"))),
                static_cast<long long>(r->integer(QStringLiteral("PB"))),
                r->integer(QStringLiteral("FW")) ? "on" : "off");
    std::printf("database: %s\n", QDir::toNativeSeparators(file).toUtf8().constData());
}

int run(qint64 lines, qint64 bills, const QString& keepDir, bool noSync)
{
    // The temporary folder is deleted with the database when run returns; with --keep it stays
    // empty and the given folder is used instead.
    std::unique_ptr<QTemporaryDir> temp;
    QString folder = keepDir;
    if (folder.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qvbench-XXXXXX"));
        if (!temp->isValid())
            throw qv::Error(QStringLiteral("cannot create a temporary folder"), qv::Error::Kind::Io);
        folder = temp->path();
    } else if (!QDir().mkpath(folder)) {
        throw qv::Error(QStringLiteral("cannot create %1").arg(folder), qv::Error::Kind::Io);
    }
    ConnectionParams params;
    params.database = QDir(folder).absoluteFilePath(QStringLiteral("billlines.fdb"));
    // An existing database file is refused rather than replaced, so a kept folder never mixes old
    // data into the results.
    if (QFileInfo::exists(params.database))
        throw qv::Error(
            QStringLiteral("%1 already exists; remove it or choose another folder").arg(params.database),
            qv::Error::Kind::Io);

    std::printf("bench_billlines: %lld lines in %lld bills, %d products\n", static_cast<long long>(lines),
                static_cast<long long>(bills), kProducts);
    std::printf("machine: nproc %d, %s\n", processorCount(), processorModel().toUtf8().constData());

    Report report;
    QElapsedTimer timer;
    timer.start();
    qv::AccountSetFactory::create(params);
    // Creating the account set is timed before the connection opens, and reported once the table
    // header is printed.
    const qint64 created = timer.nsecsElapsed();

    // A new account set has synchronous writes on; --no-sync switches them off for the whole run, to
    // tell the cost of the disk flushes from the rest.
    if (noSync)
        params.forcedWrites = 0;
    Connection con(params);
    con.open();
    printEngine(con, params.database);
    report.header();
    // For this phase the rows column is the number of tables created.
    report.phase(QStringLiteral("create account set (tables)"), Schema::accountSetTables().size(), created);

    DataSet data(lines, bills);
    timer.restart();
    {
        // The pre-pass fills every expected total and bill header value; it must come before
        // insertHeaders, and its time shows what generating lines costs without the database.
        Params p(kLineParams);
        for (qint64 i = 0; i < lines; ++i)
            data.lineParams(i, p, true);
    }
    report.phase(QStringLiteral("build line parameters only (no database)"), lines, timer.nsecsElapsed());

    // The order matters: headers carry the totals from the pre-pass, lines follow, and every query
    // checks against those same totals.
    insertHeaders(con, data, report);
    insertLines(con, data, report);
    sumByProduct(con, data, report);
    sumByBill(con, data, report, kSumByBill,
              QStringLiteral("JOIN headers, GROUP BY 3 cols: %1 bills (lines)"));
    sumByBill(con, data, report, kSumByBillFirst,
              QStringLiteral("SUM lines by bill, then JOIN: %1 bills (lines)"));
    lineReport(con, data, report);
    singleRowQueries(con, data, report);

    // The connection is closed before the file size is read.
    con.close();
    std::printf("database file: %.1f MiB%s\n", double(QFileInfo(params.database).size()) / (1024.0 * 1024.0),
                keepDir.isEmpty() ? "" : " (kept)");
    if (report.failures()) {
        std::fprintf(stderr, "%d result checks failed\n", report.failures());
        return 2;
    }
    std::printf("all results checked: correct\n");
    return 0;
}

qint64 positiveOption(const QCommandLineParser& parser, const QString& name, qint64 fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    // Commas and underscores are stripped, so "1,000,000" and "1_000_000" are accepted; anything
    // that is not a positive whole number is rejected.
    const qint64 v = parser.value(name).remove(QLatin1Char(',')).remove(QLatin1Char('_')).toLongLong(&ok);
    if (!ok || v <= 0)
        throw qv::Error(QStringLiteral("--%1 needs a positive whole number").arg(name),
                        qv::Error::Kind::Invalid);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Bulk bill lines through the data layer, on embedded Firebird."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("lines"), QStringLiteral("Bill lines to insert (default 1000000)."),
                      QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("bills"), QStringLiteral("Bill headers (default lines/200)."), QStringLiteral("B")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("Create the database in DIR and keep it."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("no-sync"),
         QStringLiteral("Switch the database's synchronous writes off (on in a new account set).")});
    parser.process(app);
    try {
        const qint64 lines = positiveOption(parser, QStringLiteral("lines"), 1000000);
        // The default is one bill per 200 lines, at least 1: 1,000,000 lines give 5,000 bills.
        const qint64 bills =
            positiveOption(parser, QStringLiteral("bills"), std::max<qint64>(1, lines / 200));
        if (bills > lines)
            throw qv::Error(
                QStringLiteral("--bills may not exceed --lines (every bill has at least one line)"),
                qv::Error::Kind::Invalid);
        // Without --keep the value is empty, which makes run use a temporary folder.
        return run(lines, bills, parser.value(QStringLiteral("keep")),
                   parser.isSet(QStringLiteral("no-sync")));
    } catch (const qv::Error& e) {
        std::fprintf(stderr, "bench_billlines: %s\n", e.message().toUtf8().constData());
        // Bad options and engine errors exit with 1, apart from the exit code 2 of failed result
        // checks.
        return 1;
    }
}

// The report catalogue on a large embedded account set: by default 1,000,000 bill lines of one year over
// the four bill kinds (mostly stock-in and stock-out, most of them audited), 20,000 products in nested
// classes, 5 warehouses, 100,000 stock rows, partners and employees. For every report of the catalogue
// (the bill statistics once per grouping) over one month, the year reports over the year, and the two stock
// reports over everything, it times the median of R runs of:
//   page    the first page (50 rows) through ReportRunner::page (a keyed page where the report has one),
//   bare    the row statement as it stands with the same ROWS window through db::Transaction::queryPage,
//   totals  ReportRunner::totals over the whole result, on the runner of the page (one per run, as the
//           window makes one per refresh: a grouped report's pass over its lines serves both),
// and, once, "wrapped": the row statement summed as a whole, for the reports with a footer select of their own.
//
//   bench_reports [--lines N] [--products N] [--month M] [--runs R] [--only LABELS] [--set-statistics] [--no-plans]
//                 [--sql] [FILE]
//
// FILE is the account set to use: built there when it does not exist, reused when this program built it
// with the same sizes. Without FILE a temporary account set is built and removed afterwards.
// --only measures only the reports whose labels (or names) are listed, separated by commas.
// --set-statistics recomputes the selectivity of every index before measuring (the program itself never
// does; a filled account set keeps the figures of its creation). Unless --no-plans, the plan Firebird
// chooses for each row statement and totals statement is read with `isql-fb` (SET PLANONLY) once the
// measurements are done; --sql prints each statement above its plan.
//
// Every page is compared with its bare twin, and the row count and the totals of every report with the
// figures computed here from the generated data (exit code 2 on a mismatch). Timings are printed; a
// report whose first page and totals take more than 2 s together is marked, nothing is asserted.

#include "core/Decimal.h"
#include "services/accountsets/AccountSetFactory.h"
#include "core/Error.h"
#include "core/ImCode.h"
#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"
#include "services/reports/StockViewReport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <sched.h>
#include <vector>

using qv::Decimal;
using namespace qv::db;

namespace {

// Every generated bill is dated inside this year, and the year reports cover it whole.
constexpr int kYear = 2024;
constexpr int kWarehouses = 5;
constexpr int kPartners = 2000;
constexpr int kEmployees = 40;
constexpr int kTopClasses = 8;
// 8 top classes × 5 middle × 5 leaf give 200 leaf classes and 8 + 40 + 200 = 248 classes in all,
// the count fillMasterData prints.
constexpr int kMidClasses = 5;  // under each top class
constexpr int kLeafClasses = 5; // under each middle class
// Rows asked for in the first page and in the bare page; a report with fewer rows is flagged
// unless it is small by nature.
constexpr int kPageRows = 50;
// Only marks a report whose median page plus median totals exceed it; the exit code does not
// depend on it.
constexpr double kTargetMs = 2000.0;
// Rounding used by money2 for every generated money figure; the expected stock value rounds
// half-even instead.
constexpr auto kRound = Decimal::Rounding::HalfAwayFromZero;

// The warehouse number w used in bills and stock is the index into these names.
const char* const kWarehouseNames[kWarehouses] = {"主仓库", "东区仓库", "西区仓库", "南区仓库", "北区仓库"};

// Turns a number into a well-spread 64-bit value. Each generated choice comes from mix of an
// item's number, so the same sizes give the same data on every run and on every machine.
quint64 mix(quint64 x)
{
    x += Q_UINT64_C(0x9e3779b97f4a7c15);
    x = (x ^ (x >> 30)) * Q_UINT64_C(0xbf58476d1ce4e5b9);
    x = (x ^ (x >> 27)) * Q_UINT64_C(0x94d049bb133111eb);
    return x ^ (x >> 31);
}

// Chooses a list entry by h modulo the list length. Callers shift h by different amounts so that
// the choices for one item use different bits and vary apart.
template <size_t N> QString pick(const char* const (&list)[N], quint64 h)
{
    return QString::fromUtf8(list[h % N]);
}

QString warehouse(int w)
{
    return QString::fromUtf8(kWarehouseNames[w]);
}

// Multiplies, then rounds to two decimals, both half away from zero; a cost of 1.00 times a factor
// of 1.25 gives 1.25.
Decimal money2(Decimal a, Decimal b)
{
    return a.mul(b, kRound).roundTo(2, kRound);
}

// The order matters: a kind's value indexes the per-day counters and the code prefixes, so In,
// Out, Transfer and Count go with RK., CK., DB. and PD.
enum class Kind { In, Out, Transfer, Count };

struct Product
{
    QString code, name, model, unit, brand, color, barcode;
    // Index into the leaf class ids that fillMasterData collects, in the order it creates them.
    int leaf = 0; // index of its leaf class
    Decimal cost, price;
    // A zero bound is stored as NULL and never raises a stock warning.
    Decimal low, high; // 0: no limit
    // Disabled products raise no stock warning in the expected figures.
    bool enabled = true;
};

struct Partner
{
    QString code, name, address, phone, contact;
};

// A bill without its lines: lines are regenerated on demand from first plus their index, so they
// need not be kept in memory.
struct BillRef
{
    Kind kind = Kind::In;
    QDate date;
    int seq = 0;
    bool audited = true;
    int partner = 0, employee = 0;
    int warehouse = 0; // the bill's warehouse; a transfer's sending one
    int other = 0;     // a transfer's receiving warehouse
    int lines = 0;
    qint64 first = 0; // number of its first line among all lines
    QString code;
};

struct Line
{
    int product = 0;
    Decimal qty, price, disc, discPrice, money, cost, costMoney, booked, counted;
};

// What the reports of the measured month must show, computed from the generated data.
struct Expected
{
    // Line counts per bill kind, over the audited bills of the measured period only.
    qint64 inLines = 0, outLines = 0, transferLines = 0, countLines = 0;
    Decimal inQty, inMoney, outQty, outMoney, outPrice, transferQty, transferMoney, countQty;
    // Distinct groups of the statistics reports, as keys group * products + product, which stay
    // unique while the product index is below the product count.
    QSet<qint64> inByPartner, inByEmployee, inByProduct, outByPartner, outByEmployee, outByProduct;
    QSet<qint64> productWarehouse; // (warehouse, product) pairs that moved
    // stockRows is warehouses × products, since every pair gets a stock row; warnings counts
    // enabled products outside a set limit.
    qint64 stockRows = 0, warnings = 0;
    Decimal stockQty, stockValue;
};

// The generated account set. Every product, partner, bill and line is a pure function of its number, so
// the expected figures are the same whether the account set is built now or reused.
class DataSet
{
public:
    // Builds the products, partners, employees and bill heads in memory; lines are not stored but
    // made by line() when needed. The bills are created first and only then dated and numbered,
    // because the dating needs the total bill count.
    DataSet(qint64 lines, int products) : m_lineCount(lines)
    {
        static const char* const materials[] = {"不锈钢", "镀锌", "碳钢", "黄铜", "铝合金", "尼龙", "铸铁", "紫铜"};
        static const char* const kinds[] = {"六角螺栓", "平垫圈",   "弹簧垫圈", "内六角螺钉", "自攻螺丝", "膨胀螺栓",
                                            "法兰螺母", "深沟球轴承", "闸阀",     "球阀",       "弯头",     "三通",
                                            "电源线",   "空气开关", "快速接头", "密封圈"};
        static const char* const units[] = {"个", "只", "套", "米", "箱", "包", "件", "根"};
        static const char* const brands[] = {"永固", "华东", "金鼎", "顺达", "恒通", "东方红", "联丰", "鑫源"};
        static const char* const colors[] = {"本色", "黑色", "白色", "银色", "黄色"};
        // 200 leaf classes; products are spread round-robin over them as p % leaves.
        const int leaves = kTopClasses * kMidClasses * kLeafClasses;
        m_products.reserve(size_t(products));
        for (int p = 0; p < products; ++p) {
            // All attributes of one product come from different bit ranges of this one value.
            const quint64 h = mix(quint64(p) * 31 + 7);
            Product pr;
            pr.code = QStringLiteral("SP%1").arg(p + 1, 5, 10, QLatin1Char('0'));
            pr.name = pick(materials, h) + pick(kinds, h >> 8) + QString::number(p % 97);
            pr.model = QStringLiteral("M%1×%2").arg(4 + (h >> 16) % 21).arg(10 + 5 * ((h >> 24) % 20));
            pr.unit = pick(units, h >> 32);
            pr.brand = pick(brands, h >> 36);
            pr.color = pick(colors, h >> 40);
            // Barcodes step by 7919 from a fixed base, so every product gets a distinct barcode.
            pr.barcode = QString::number(Q_INT64_C(6920000000000) + qint64(p) * 7919);
            pr.leaf = p % leaves;
            pr.cost = Decimal::fromRaw(qint64(100 + (h >> 44) % 200000) * 100); // 1.00 .. 2000.99
            // The selling price is the cost times 1.25, rounded to cents.
            pr.price = money2(pr.cost, Decimal::fromRaw(12500));
            // Products with p % 10 == 0 get a low limit of 600, those with p % 10 == 1 a high
            // limit of 1100, the rest no limit.
            if (p % 10 == 0)
                pr.low = Decimal::fromInt(600);
            else if (p % 10 == 1)
                pr.high = Decimal::fromInt(1100);
            // One product in fifty, those with p % 50 == 49, is disabled.
            pr.enabled = p % 50 != 49;
            m_products.push_back(pr);
        }

        static const char* const cities[] = {"杭州", "宁波", "温州", "苏州", "无锡", "佛山", "东莞", "青岛", "天津", "成都"};
        static const char* const names[] = {"宏达", "永兴", "瑞丰", "汇通", "长城", "金桥", "新华", "博远", "正泰", "盛世"};
        static const char* const trades[] = {"五金有限公司", "机电设备有限公司", "贸易有限公司", "实业有限公司"};
        static const char* const streets[] = {"人民路", "解放路", "中山路", "建设路", "工业大道"};
        static const char* const surnames[] = {"张", "王", "李", "刘", "陈", "杨", "赵", "黄"};
        static const char* const given[] = {"伟", "芳", "娜", "洋", "静"};
        for (int c = 0; c < kPartners; ++c) {
            Partner pa;
            pa.code = QStringLiteral("K%1").arg(c + 1, 4, 10, QLatin1Char('0'));
            // City, name and trade come from c % 10, (c / 10) % 10 and (c / 100) % 4, so the
            // triple repeats every 400 partners.
            pa.name = pick(cities, quint64(c)) + pick(names, quint64(c) / 10) + pick(trades, quint64(c) / 100);
            // From partner 400 on a branch number c / 400 keeps names apart; partner 400 shares
            // its triple with partner 0 and is marked branch 1.
            if (c >= 400)
                pa.name += QStringLiteral("第%1分公司").arg(c / 400);
            pa.address = pick(cities, quint64(c)) + QStringLiteral("市") + pick(streets, quint64(c) / 7) +
                         QString::number(1 + c % 300) + QStringLiteral("号");
            // The phone number is c × 131 modulo ten million, zero-padded to seven digits.
            pa.phone = QStringLiteral("0571-8%1").arg(c * 131 % 10000000, 7, 10, QLatin1Char('0'));
            pa.contact = pick(surnames, quint64(c) / 3) + pick(given, quint64(c) / 5);
            m_partners.push_back(pa);
        }
        // Surname e % 8 with given name (e / 8) % 5 yields 40 distinct names for the 40 employees.
        for (int e = 0; e < kEmployees; ++e)
            m_employees.push_back(pick(surnames, quint64(e)) + pick(given, quint64(e) / 8));

        // Bills until the lines are all placed; the last bill takes what is left.
        qint64 placed = 0;
        // Each bill takes at least one line, so placed grows on every pass and the loop ends once
        // all lines are placed.
        for (quint64 b = 0; placed < lines; ++b) {
            const quint64 h = mix(b * 977 + 11);
            BillRef bill;
            const int k = int(h % 100);
            // k runs 0..99: 47 in 100 bills are stock-in, 45 stock-out, 6 transfers and 2 counts.
            bill.kind = k < 47 ? Kind::In : k < 92 ? Kind::Out : k < 98 ? Kind::Transfer : Kind::Count;
            // Count bills get 20 to 80 lines, the others 1 to 39.
            const int n = bill.kind == Kind::Count ? 20 + int((h >> 8) % 61) : 1 + int((h >> 8) % 39);
            // The last bill takes only what is left; with 5 lines to place and n = 30 it gets 5.
            bill.lines = int(std::min<qint64>(n, lines - placed));
            bill.first = placed;
            bill.partner = int((h >> 16) % kPartners);
            bill.employee = int((h >> 28) % kEmployees);
            bill.warehouse = int((h >> 36) % kWarehouses);
            // other is (w + 1 + r) % 5 with r in 0..3, so it is never the sending warehouse; w = 4
            // and r = 0 give 0.
            bill.other = (bill.warehouse + 1 + int((h >> 40) % (kWarehouses - 1))) % kWarehouses;
            // About 94 bills in 100 are audited; reports and stock count only those.
            bill.audited = (h >> 44) % 100 < 94;
            placed += bill.lines;
            m_bills.push_back(bill);
        }
        // Spread evenly over the days of the year, numbered per kind and day as the program numbers them.
        const QDate first(kYear, 1, 1);
        // Days in the year, which is 366 in a leap year.
        const qint64 days = first.daysTo(QDate(kYear + 1, 1, 1));
        const qint64 count = qint64(m_bills.size());
        QDate day;
        int seq[4] = {0, 0, 0, 0};
        for (qint64 b = 0; b < count; ++b) {
            BillRef& bill = m_bills[size_t(b)];
            // Bill b falls on day b × days / count, rounded down, so dates never go back as b
            // grows and the last bill stays inside the year.
            bill.date = first.addDays(b * days / count);
            // Because dates never go back, resetting the counters on each new day numbers every
            // kind from 1 per day without gaps.
            if (bill.date != day) {
                day = bill.date;
                std::fill(std::begin(seq), std::end(seq), 0);
            }
            // Counts per kind, so stock-in and stock-out bills of one day each start at 1.
            bill.seq = ++seq[int(bill.kind)];
            static const char* const prefixes[] = {"RK.", "CK.", "DB.", "PD."};
            // Prefix, date as yyyyMMdd, then the sequence padded to five digits; sequence 3 ends
            // the code with -00003.
            bill.code = QString::fromLatin1(prefixes[int(bill.kind)]) + bill.date.toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral("-%1").arg(bill.seq, 5, 10, QLatin1Char('0'));
        }
    }

    qint64 lineCount() const { return m_lineCount; }
    int productCount() const { return int(m_products.size()); }
    const std::vector<Product>& products() const { return m_products; }
    const std::vector<Partner>& partners() const { return m_partners; }
    const QStringList& employees() const { return m_employees; }
    const std::vector<BillRef>& bills() const { return m_bills; }

    // Derives line i of a bill from its global number bill.first + i alone, so every call gives
    // the same line; the fill, the stock and the expected figures all agree through it.
    Line line(const BillRef& bill, int i) const
    {
        // The global line number, xored with a constant and mixed, decides the product, quantity
        // and discount.
        const quint64 g = mix(quint64(bill.first + i) ^ Q_UINT64_C(0x5bd1e9955bd1e995));
        Line l;
        l.product = int(g % quint64(m_products.size()));
        const Product& p = m_products[size_t(l.product)];
        // A line is in tenths when bits 20..22 of g are all zero, one line in eight.
        const bool tenths = (g >> 20) % 8 == 0; // one line in eight is measured goods with one decimal
        // qty(most) gives a whole quantity 1..most, or tenths from 0.1 to most in steps of one
        // tenth; tenths with most = 200 range from 0.1 to 200.0.
        auto qty = [&](int most) {
            return tenths ? Decimal::fromRaw(qint64(1 + (g >> 24) % quint64(most * 10)) * 1000)
                          : Decimal::fromInt(qint64(1 + (g >> 24) % quint64(most)));
        };
        switch (bill.kind) {
        case Kind::In:
            l.qty = qty(200);
            l.price = l.discPrice = l.cost = p.cost;
            l.disc = Decimal::fromInt(1);
            break;
        case Kind::Out:
            l.qty = qty(80);
            l.price = p.price;
            // One sales line in four, where (g >> 40) % 4 == 0, gets a 0.95 discount; the others
            // keep a factor of 1.
            l.disc = (g >> 40) % 4 == 0 ? Decimal::fromRaw(9500) : Decimal::fromInt(1);
            l.discPrice = money2(l.price, l.disc);
            l.cost = p.cost;
            break;
        case Kind::Transfer:
            l.qty = qty(50);
            // Transfers are valued at cost; disc stays at its default Decimal.
            l.price = l.discPrice = l.cost = p.cost;
            break;
        case Kind::Count:
            // Booked is 0..299 and counted differs from it by -5..+5, so counted and the
            // difference in qty can be negative; booked 0 with an offset of -5 gives -5 for both.
            l.booked = Decimal::fromInt(qint64((g >> 24) % 300));
            l.counted = l.booked + Decimal::fromInt(qint64((g >> 40) % 11) - 5);
            l.qty = l.counted - l.booked;
            break;
        }
        // Count lines carry no money or cost money.
        if (bill.kind != Kind::Count) {
            l.money = money2(l.discPrice, l.qty);
            l.costMoney = money2(l.cost, l.qty);
        }
        return l;
    }

    // The stock of every warehouse and product after the audited bills of the year, on top of an opening
    // quantity; index w * products + p.
    std::vector<Decimal> stock() const
    {
        // Every product opens with 200 + (p × 37) % 800 in each warehouse; e.g. product 30 opens
        // with 200 + 310 = 510.
        const int products = productCount();
        std::vector<Decimal> q(size_t(kWarehouses) * size_t(products));
        for (int w = 0; w < kWarehouses; ++w)
            for (int p = 0; p < products; ++p)
                q[size_t(w * products + p)] = Decimal::fromInt(200 + (p * 37) % 800);
        for (const BillRef& b : m_bills) {
            // Unaudited bills do not move stock. A count adds its difference, and a transfer takes
            // from the sending warehouse and adds to the receiving one. Stock can end below zero.
            if (!b.audited)
                continue;
            for (int i = 0; i < b.lines; ++i) {
                const Line l = line(b, i);
                Decimal& here = q[size_t(b.warehouse * products + l.product)];
                switch (b.kind) {
                case Kind::In:
                case Kind::Count:
                    here += l.qty;
                    break;
                case Kind::Out:
                    here -= l.qty;
                    break;
                case Kind::Transfer:
                    here -= l.qty;
                    q[size_t(b.other * products + l.product)] += l.qty;
                    break;
                }
            }
        }
        return q;
    }

    // Line figures cover the audited bills dated from..to; the stock figures ignore the period and
    // cover the whole year.
    Expected expected(const QDate& from, const QDate& to) const
    {
        Expected e;
        const qint64 products = productCount();
        for (const BillRef& b : m_bills) {
            // Both ends of the period are included.
            if (!b.audited || b.date < from || b.date > to)
                continue;
            for (int i = 0; i < b.lines; ++i) {
                const Line l = line(b, i);
                // Every line marks its (warehouse, product) pair as moved; transfers also mark the
                // pair of the receiving warehouse.
                e.productWarehouse.insert(qint64(b.warehouse) * products + l.product);
                switch (b.kind) {
                case Kind::In:
                    ++e.inLines;
                    e.inQty += l.qty;
                    e.inMoney += l.money;
                    e.inByPartner.insert(qint64(b.partner) * products + l.product);
                    e.inByEmployee.insert(qint64(b.employee) * products + l.product);
                    e.inByProduct.insert(l.product);
                    break;
                case Kind::Out:
                    ++e.outLines;
                    e.outQty += l.qty;
                    e.outMoney += l.money;
                    // Sums the unit price of every sales line, the figure checked as the SPPRICE
                    // total of out-detail.
                    e.outPrice += l.price;
                    e.outByPartner.insert(qint64(b.partner) * products + l.product);
                    e.outByEmployee.insert(qint64(b.employee) * products + l.product);
                    e.outByProduct.insert(l.product);
                    break;
                case Kind::Transfer:
                    ++e.transferLines;
                    e.transferQty += l.qty;
                    e.transferMoney += l.money;
                    e.productWarehouse.insert(qint64(b.other) * products + l.product);
                    break;
                case Kind::Count:
                    ++e.countLines;
                    e.countQty += l.qty;
                    break;
                }
            }
        }
        const std::vector<Decimal> q = stock();
        e.stockRows = qint64(q.size());
        for (int w = 0; w < kWarehouses; ++w)
            for (int p = 0; p < products; ++p) {
                const Decimal qty = q[size_t(w * products + p)];
                const Product& pr = m_products[size_t(p)];
                e.stockQty += qty;
                // Stock value rounds each product and warehouse half-even, unlike money2.
                e.stockValue += qty.mul(pr.cost, Decimal::Rounding::HalfEven);
                // A zero limit means none, so only set limits can raise a warning.
                const bool low = !pr.low.isZero() && qty < pr.low;
                const bool high = !pr.high.isZero() && qty > pr.high;
                if (pr.enabled && (low || high))
                    ++e.warnings;
            }
        return e;
    }

    // What the account set's company note says about how it was built; compared when it is reused.
    QString signature() const
    {
        // Changes with the line count, the product count, the bill count or the year, so a file
        // built with other sizes does not match.
        return QStringLiteral("bench_reports 1: %1 lines, %2 products, %3 bills, year %4")
            .arg(m_lineCount)
            .arg(m_products.size())
            .arg(m_bills.size())
            .arg(kYear);
    }

private:
    qint64 m_lineCount;
    std::vector<Product> m_products;
    std::vector<Partner> m_partners;
    QStringList m_employees;
    std::vector<BillRef> m_bills;
};

// Seconds with fractions from the timer's nanoseconds.
double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Classes, products, partners, employees and warehouses in one transaction.
void fillMasterData(Connection& con, const DataSet& data)
{
    // Classes come first, because products refer to the ids of the leaf classes.
    QElapsedTimer t;
    t.start();
    Transaction tra(con);
    // Filled top, middle, leaf in creation order, so entry p.leaf (0..199) is the id of that
    // product's leaf class.
    std::vector<qint64> leafIds;
    {
        Statement cls(tra, QStringLiteral("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (?, ?) RETURNING ID"));
        static const char* const tops[kTopClasses] = {"紧固件", "轴承", "阀门", "管件", "电气", "工具", "密封件", "五金配件"};
        static const char* const levels[] = {"一", "二", "三", "四", "五"};
        for (int a = 0; a < kTopClasses; ++a) {
            const QString top = QString::fromUtf8(tops[a]);
            // Top classes get parent 0; each RETURNING id becomes the parent of the next level.
            const qint64 topId = cls.executeReturning({qint64(0), top})->integer(QStringLiteral("ID"));
            for (int b = 0; b < kMidClasses; ++b) {
                const QString mid = top + QString::fromUtf8(levels[b]) + QStringLiteral("类");
                const qint64 midId = cls.executeReturning({topId, mid})->integer(QStringLiteral("ID"));
                for (int c = 0; c < kLeafClasses; ++c)
                    leafIds.push_back(cls.executeReturning({midId, mid + QString::number(c + 1) + QStringLiteral("组")})
                                          ->integer(QStringLiteral("ID")));
            }
        }
    }
    // One creation time, at 08:00 on the first day of the year, is shared by all master data.
    const QString when = QStringLiteral("%1-01-01 08:00:00").arg(kYear);
    {
        Statement s(tra, QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, "
                                        "SPDW, SPINPRICE, SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, OPERMAN, SPSTATE, "
                                        "SPLOW, SPHI, IMCODE) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Zero limits go in as NULL, the note is NULL, and the input code comes from the name
        // through qv::imCode.
        for (const Product& p : data.products())
            s.execute({p.code, p.name, p.brand, p.color, p.model, p.barcode, leafIds[size_t(p.leaf)], p.unit, p.cost,
                       p.price, Value(), when, when, QStringLiteral("admin"), p.enabled,
                       p.low.isZero() ? Value() : Value(p.low), p.high.isZero() ? Value() : Value(p.high),
                       qv::imCode(p.name)});
    }
    {
        Statement cls(tra, QStringLiteral("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (?, ?) RETURNING ID"));
        const qint64 suppliers = cls.executeReturning({qint64(0), QStringLiteral("供应商")})->integer(QStringLiteral("ID"));
        const qint64 customers = cls.executeReturning({qint64(0), QStringLiteral("客户")})->integer(QStringLiteral("ID"));
        Statement s(tra, QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSMAN, CUSSTATE, "
                                        "CLASSID, IMCODE, INPUTDATE, LASTDATE, OPERMAN) "
                                        "VALUES (?, ?, ?, ?, ?, TRUE, ?, ?, ?, ?, ?)"));
        int i = 0;
        // Partners alternate classes by position: even positions go to the supplier class, odd
        // ones to the customer class.
        for (const Partner& p : data.partners())
            s.execute({p.code, p.name, p.address, p.phone, p.contact, i++ % 2 ? customers : suppliers,
                       qv::imCode(p.name), when, when, QStringLiteral("admin")});
    }
    {
        Statement cls(tra, QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (?, ?) RETURNING ID"));
        const qint64 staff = cls.executeReturning({qint64(0), QStringLiteral("仓储部")})->integer(QStringLiteral("ID"));
        Statement s(tra, QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, EMPSTATE, CLASSID, IMCODE, "
                                        "INPUTDATE, LASTDATE, OPERMAN) VALUES (?, ?, ?, TRUE, ?, ?, ?, ?, ?)"));
        int i = 0;
        for (const QString& name : data.employees()) {
            // Codes E001, E002, …; the sex alternates, starting with the even positions.
            s.execute({QStringLiteral("E%1").arg(i + 1, 3, 10, QLatin1Char('0')), name,
                       i % 2 ? QStringLiteral("女") : QStringLiteral("男"), staff, qv::imCode(name), when, when,
                       QStringLiteral("admin")});
            ++i;
        }
    }
    {
        Statement s(tra, QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE, INPUTDATE, LASTDATE, OPERMAN) "
                                        "VALUES (?, TRUE, ?, ?, ?)"));
        for (int w = 0; w < kWarehouses; ++w)
            s.execute({warehouse(w), when, when, QStringLiteral("admin")});
    }
    // All master data is committed together; nothing of it is kept if a step throws before here.
    tra.commit();
    std::printf("  master data: %zu classes, %d products, %d partners, %d employees, %d warehouses: %.1f s\n",
                size_t(kTopClasses * (1 + kMidClasses * (1 + kLeafClasses))), data.productCount(), kPartners,
                kEmployees, kWarehouses, seconds(t));
}

// Every bill with its lines, in one transaction.
void fillBills(Connection& con, const DataSet& data)
{
    // Writes each bill's head and lines in one transaction, with one prepared statement per table.
    // Stock-in and stock-out share BUSBILL and BUSBILL_2, transfers use DBBILL, and counts use
    // PDBILL.
    QElapsedTimer t;
    t.start();
    Transaction tra(con);
    {
        Statement busHead(tra, QStringLiteral(
                                   "INSERT INTO BUSBILL (BILLCODE, MYBILLCODE, DDATE, BILLMAN, BILLNOTE, CKNAME, CUSCODE, "
                                   "CUSNAME, CUSADDR, CUSPHONE, CUSMAN, SHTYPE, MONEYTYPE, DBILLCODE, FPCODE, BILLMONEY, "
                                   "BILLQTY, YHMONEY, YSMONEY, GETEDMONEY, OPERMAN, INPUTDATE, LASTDATE, ISSH, ISPRINT, "
                                   "SHMAN, ISOVER, BILLTYPE) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?)"));
        Statement busLine(tra, QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, "
                                              "SPCOLOR, SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPNOTE, SPINPRICE, "
                                              "SPINMONEY, SH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Statement dbHead(tra, QStringLiteral("INSERT INTO DBBILL (BILLCODE, MYBILLCODE, DDATE, BILLMAN, BILLNOTE, OUTCK, "
                                             "INCK, BILLMONEY, BILLQTY, OPERMAN, INPUTDATE, LASTDATE, ISSH, ISPRINT, "
                                             "SHMAN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Statement dbLine(tra, QStringLiteral("INSERT INTO DBBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, "
                                             "SPCOLOR, SPPRICE, SPQTY, SPMONEY, SPNOTE, SH) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Statement pdHead(tra, QStringLiteral("INSERT INTO PDBILL (BILLCODE, MYBILLCODE, DDATE, BILLMAN, BILLNOTE, CKNAME, "
                                             "OPERMAN, INPUTDATE, LASTDATE, ISSH, ISPRINT, SHMAN) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Statement pdLine(tra, QStringLiteral("INSERT INTO PDBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, "
                                             "SPCOLOR, SPSYSQTY, SPPDQTY, SPQTY, SPNOTE, SH) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Reused for every bill; cleared before each so it holds only the current bill's lines.
        std::vector<Line> lines;
        Params p;
        for (const BillRef& b : data.bills()) {
            lines.clear();
            // The head's quantity and money are the sums of its lines, so they are summed before
            // the head is inserted.
            Decimal qty, money;
            for (int i = 0; i < b.lines; ++i) {
                lines.push_back(data.line(b, i));
                qty += lines.back().qty;
                money += lines.back().money;
            }
            // Hour 08 to 17 from seq % 10 and minute (seq × 7) % 60; sequence 12 gives 10:24.
            const QString input = b.date.toString(QStringLiteral("yyyy-MM-dd")) +
                                  QStringLiteral(" %1:%2:00")
                                      .arg(8 + b.seq % 10, 2, 10, QLatin1Char('0'))
                                      .arg((b.seq * 7) % 60, 2, 10, QLatin1Char('0'));
            const QString man = data.employees().at(b.employee);
            // Unaudited bills get an empty auditor.
            const QString auditor = b.audited ? QStringLiteral("admin") : QString();
            switch (b.kind) {
            case Kind::In:
            case Kind::Out: {
                const Partner& pa = data.partners()[size_t(b.partner)];
                const bool in = b.kind == Kind::In;
                // BILLTYPE RK or CK and the business type tell stock-in from stock-out; YSMONEY
                // equals the bill money, while YHMONEY and GETEDMONEY are zero.
                busHead.execute({b.code, Value(), b.date, man, Value(), warehouse(b.warehouse), pa.code, pa.name,
                                 pa.address, pa.phone, pa.contact, in ? QStringLiteral("采购入库") : QStringLiteral("销售出库"),
                                 b.seq % 3 ? QStringLiteral("转账") : QStringLiteral("现金"), Value(), Value(), money, qty,
                                 Decimal(), money, Decimal(), QStringLiteral("admin"), input, input, b.audited, false,
                                 auditor, false, in ? QStringLiteral("RK") : QStringLiteral("CK")});
                int sh = 0;
                for (const Line& l : lines) {
                    const Product& pr = data.products()[size_t(l.product)];
                    // Only stock-out lines store cost and cost money; stock-in lines get NULL
                    // there. SH numbers the lines of each bill from 1.
                    busLine.execute({b.code, pr.code, pr.name, pr.model, pr.unit, pr.barcode, pr.brand, pr.color, l.price,
                                     l.qty, l.disc, l.discPrice, l.money, Value(), in ? Value() : Value(l.cost),
                                     in ? Value() : Value(l.costMoney), ++sh});
                }
                break;
            }
            case Kind::Transfer: {
                // A transfer records the sending warehouse as OUTCK and the receiving one as INCK.
                dbHead.execute({b.code, Value(), b.date, man, Value(), warehouse(b.warehouse), warehouse(b.other), money,
                                qty, QStringLiteral("admin"), input, input, b.audited, false, auditor});
                int sh = 0;
                for (const Line& l : lines) {
                    const Product& pr = data.products()[size_t(l.product)];
                    dbLine.execute({b.code, pr.code, pr.name, pr.model, pr.unit, pr.barcode, pr.brand, pr.color, l.price,
                                    l.qty, l.money, Value(), ++sh});
                }
                break;
            }
            case Kind::Count: {
                pdHead.execute({b.code, Value(), b.date, man, Value(), warehouse(b.warehouse), QStringLiteral("admin"),
                                input, input, b.audited, false, auditor});
                int sh = 0;
                for (const Line& l : lines) {
                    const Product& pr = data.products()[size_t(l.product)];
                    // Booked goes to SPSYSQTY, counted to SPPDQTY and their difference to SPQTY.
                    pdLine.execute({b.code, pr.code, pr.name, pr.model, pr.unit, pr.barcode, pr.brand, pr.color, l.booked,
                                    l.counted, l.qty, Value(), ++sh});
                }
                break;
            }
            }
        }
    }
    // Insert time and commit time are reported apart; the commit is timed on its own.
    const double inserted = seconds(t);
    t.restart();
    tra.commit();
    std::printf("  %zu bills, %lld lines: inserted in %.1f s, committed in %.1f s\n", data.bills().size(),
                static_cast<long long>(data.lineCount()), inserted, seconds(t));
}

// One stock row per warehouse and product, holding what the audited bills left.
void fillStock(Connection& con, const DataSet& data)
{
    QElapsedTimer t;
    t.start();
    // The same stock figures that the expected totals are computed from.
    const std::vector<Decimal> q = data.stock();
    Transaction tra(con);
    {
        Statement s(tra, QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, "
                                        "SPCOLOR, SPQTY, SPPRICE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const int products = data.productCount();
        for (int w = 0; w < kWarehouses; ++w)
            for (int p = 0; p < products; ++p) {
                const Product& pr = data.products()[size_t(p)];
                s.execute({warehouse(w), pr.code, pr.name, pr.model, pr.unit, pr.barcode, pr.brand, pr.color,
                           q[size_t(w * products + p)], pr.cost});
            }
    }
    // The signature is written in the same transaction as the stock rows, the last data to be
    // filled. If anything fails before this commit the file has no signature, and a later run
    // refuses to reuse it.
    tra.exec(QStringLiteral("UPDATE ZLCOMPANY SET COMPANYNOTE = ?"), {data.signature()});
    tra.commit();
    std::printf("  %zu stock rows: %.1f s\n", q.size(), seconds(t));
}

void build(const ConnectionParams& params, const DataSet& data)
{
    std::printf("building %s\n", qPrintable(QDir::toNativeSeparators(params.database)));
    QElapsedTimer t;
    t.start();
    // Creates the empty account set file before any connection opens it.
    qv::AccountSetFactory::create(params);
    ConnectionParams fast = params;
    fast.forcedWrites = 0; // while filling only; the account set keeps synchronous writes on afterwards
    {
        // The block closes the filling connection before the one with forced writes opens.
        Connection con(fast);
        con.open();
        fillMasterData(con, data);
        fillBills(con, data);
        fillStock(con, data);
    }
    // Opened and closed once with forcedWrites set to 1, after the fill has been committed and its
    // connection closed.
    ConnectionParams safe = params;
    safe.forcedWrites = 1;
    Connection con(safe);
    con.open();
    con.close();
    // File size in MiB, 1024 × 1024 bytes.
    std::printf("  built in %.1f s, file %.0f MiB\n", seconds(t),
                double(QFileInfo(params.database).size()) / (1024.0 * 1024.0));
}

// Recomputes the selectivity of every user index (names read from the system tables).
void setStatistics(Connection& con)
{
    QElapsedTimer t;
    t.start();
    // User indexes only: a system flag of 0 or NULL.
    const Rows rows = con.query(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) AS N FROM RDB$INDICES "
                                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (const Row& r : rows) {
        // Each index is recomputed and committed in its own transaction.
        Transaction tra(con);
        tra.exec(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(r.text(QStringLiteral("N"))));
        tra.commit();
    }
    std::printf("index statistics recomputed for %lld indexes: %.1f s\n", static_cast<long long>(rows.size()), seconds(t));
}

void printIndexes(Connection& con)
{
    // For each user index of the report tables: table, name, unique flag, stored selectivity, and
    // its fields joined by commas with LIST.
    const Rows rows = con.query(QStringLiteral(
        "SELECT TRIM(I.RDB$RELATION_NAME) AS T, TRIM(I.RDB$INDEX_NAME) AS N, I.RDB$UNIQUE_FLAG AS U, "
        "I.RDB$STATISTICS AS S, "
        "(SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "
        "AS F FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$RELATION_NAME IN "
        "('BUSBILL', 'BUSBILL_2', 'DBBILL', 'DBBILL_2', 'PDBILL', 'PDBILL_2', 'STOCKINFO', 'ZLSPINFO') "
        "ORDER BY 1, 2"));
    std::printf("\nindexes of the report tables (selectivity as stored):\n");
    // A NULL or zero unique flag prints blank.
    for (const Row& r : rows)
        std::printf("  %-10s %-22s %-6s (%s)  %.3g\n", qPrintable(r.text(QStringLiteral("T"))),
                    qPrintable(r.text(QStringLiteral("N"))), r.isNull(QStringLiteral("U")) || !r.integer(QStringLiteral("U")) ? "" : "unique",
                    qPrintable(r.text(QStringLiteral("F"))), r.value(QStringLiteral("S")).toDouble());
}

// The load of the machine (1, 5 and 15 minute averages): other work beside the bench shows in the timings.
QString loadAverage()
{
    // Linux only; anywhere else the text is "unknown".
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // The first three space-separated fields: the 1, 5 and 15 minute averages.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // The upper middle for an even count (the third of four values) and 0 for none; v is a copy,
    // so the caller's order stays.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Counts the processors this process may run on, which can be fewer than the machine has; Qt's
// ideal thread count stands in when the affinity cannot be read.
int processorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // pid 0 means the calling process.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return QThread::idealThreadCount();
}

// The value after the colon of the first "model name" line; "unknown" when the file cannot be read
// or has no such line.
QString processorModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("model name"))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    return QStringLiteral("unknown");
}

// One measured report: a catalogue entry with a filter.
struct Case
{
    // The report name, with "/" and the grouping key added for a grouped report; --only matches on
    // it.
    QString label;
    // Points into the catalogue returned by ReportCatalogue::all().
    const qv::ReportDefinition* report;
    qv::ReportFilter filter;
    // -1 means the row count is not checked.
    qint64 expectedRows = -1;
    QHash<QString, Decimal> expectedTotals; // upper-cased field -> sum
};

// Wall time and the process's CPU time (the embedded engine works in this process): on a machine shared
// with other work the CPU time shows what the statement costs, the wall time what the user waits.
struct Stopwatch
{
    // Started together with cpu0, so both figures cover the same span.
    QElapsedTimer wall;
    double cpu0 = 0;
    // CPU time of the whole process, all threads together, in milliseconds.
    static double cpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    void start()
    {
        cpu0 = cpuMs();
        wall.start();
    }
    // Wall time in milliseconds since start().
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuElapsedMs() const { return cpuMs() - cpu0; }
};

// Times in milliseconds: page, bare and totals hold medians, coldPage the first run's page.
struct Measured
{
    qint64 rows = 0;
    double coldPage = 0, page = 0, bare = 0, totals = 0;
    // wrappedCpu stays -1, like wrappedTotals, when no wrapped run is made; the table prints "-"
    // then.
    double pageCpu = 0, bareCpu = 0, totalsCpu = 0, wrappedCpu = -1;
    double wrappedTotals = -1; // the row select summed as a whole (one run), where the report has its own
    // Statement texts kept for the plans printed after all measurements.
    QString rowSql, pageSql, totalsSql;
};

// One case per catalogue report, or one per grouping of a grouped report, always restricted to
// audited bills. Expected rows and totals are set by report name, and a report not named here runs
// unchecked: rows -1 and no totals.
QList<Case> cases(const Expected& e, const QDate& from, const QDate& to)
{
    QList<Case> out;
    for (const qv::ReportDefinition& r : qv::ReportCatalogue::all()) {
        const QStringList groupings = [&] {
            QStringList g;
            for (const qv::ReportGrouping& gr : r.groupings)
                g << gr.key;
            // A report without groupings yields one case with an empty grouping.
            return g.isEmpty() ? QStringList{QString()} : g;
        }();
        for (const QString& g : groupings) {
            Case c;
            c.label = g.isEmpty() ? r.name : r.name + QLatin1Char('/') + g;
            c.report = &r;
            c.filter.from = from;
            c.filter.to = to;
            if (r.yearRange) { // the year reports start on the whole year, as their windows do
                c.filter.from = QDate(from.year(), 1, 1);
                c.filter.to = QDate(from.year(), 12, 31);
            }
            // Only audited bills, matching the expected figures, which skip unaudited ones.
            c.filter.state = qv::AuditState::Audited;
            c.filter.grouping = g;
            auto& t = c.expectedTotals;
            if (r.name == QLatin1String("stock")) {
                c.expectedRows = e.stockRows;
                t.insert(QStringLiteral("SPQTY"), e.stockQty);
                t.insert(QStringLiteral("SPMONEY"), e.stockValue);
            } else if (r.name == QLatin1String("stock-warnings")) {
                c.expectedRows = e.warnings;
            } else if (r.name == QLatin1String("inout-sum")) {
                c.expectedRows = e.productWarehouse.size();
                t.insert(QStringLiteral("CKJHQTY"), e.inQty);
                t.insert(QStringLiteral("CKJHMONEY"), e.inMoney);
                t.insert(QStringLiteral("SXCHQTY"), e.outQty);
                t.insert(QStringLiteral("SXCHMONEY"), e.outMoney);
                t.insert(QStringLiteral("KCPDQTY"), e.countQty);
                t.insert(QStringLiteral("CKDBINQTY"), e.transferQty);
                t.insert(QStringLiteral("CKDBINMONEY"), e.transferMoney);
                t.insert(QStringLiteral("CKDBOUTQTY"), e.transferQty);
                t.insert(QStringLiteral("CKDBOUTMONEY"), e.transferMoney);
            } else if (r.name == QLatin1String("inout-ledger")) {
                // Transfer lines count twice, once per warehouse; the expected quantity total is
                // stock-in minus stock-out plus counts, with no transfer term.
                c.expectedRows = e.inLines + e.outLines + 2 * e.transferLines + e.countLines;
                t.insert(QStringLiteral("SPQTY"), e.inQty - e.outQty + e.countQty);
            } else if (r.name == QLatin1String("partner-ledger")) {
                c.expectedRows = e.inLines + e.outLines;
                t.insert(QStringLiteral("SPQTY"), e.inQty - e.outQty);
                t.insert(QStringLiteral("SPMONEY"), e.inMoney - e.outMoney);
            } else if (r.name == QLatin1String("out-detail")) {
                c.expectedRows = e.outLines;
                t.insert(QStringLiteral("SPPRICE"), e.outPrice);
                t.insert(QStringLiteral("SPQTY"), e.outQty);
                t.insert(QStringLiteral("SPMONEY"), e.outMoney);
            } else if (r.name == QLatin1String("in-detail")) {
                c.expectedRows = e.inLines;
                t.insert(QStringLiteral("SPQTY"), e.inQty);
                t.insert(QStringLiteral("SPMONEY"), e.inMoney);
            } else if (r.name == QLatin1String("count-detail")) {
                c.expectedRows = e.countLines;
            } else if (r.name == QLatin1String("transfer-detail")) {
                c.expectedRows = e.transferLines;
            } else if (r.name == QLatin1String("in-stats") || r.name == QLatin1String("out-stats")) {
                const bool in = r.name == QLatin1String("in-stats");
                // Any grouping other than partner or employee is compared with the by-product
                // sets.
                const QSet<qint64>& groups = g == QLatin1String("partner")
                                                 ? (in ? e.inByPartner : e.outByPartner)
                                                 : g == QLatin1String("employee") ? (in ? e.inByEmployee : e.outByEmployee)
                                                                                  : (in ? e.inByProduct : e.outByProduct);
                c.expectedRows = groups.size();
                // The statistics reports name their total fields with these keys, one quantity and
                // one money key per direction.
                t.insert(in ? QStringLiteral("入库数量") : QStringLiteral("出库数量"), in ? e.inQty : e.outQty);
                t.insert(in ? QStringLiteral("入库金额") : QStringLiteral("出库金额"), in ? e.inMoney : e.outMoney);
            }
            out << c;
        }
    }
    return out;
}

// Failed checks over the whole run; any of them gives exit code 2 once all output is written.
int g_failures = 0;

// Prints each failure to stderr and carries on, so one run reports every mismatch.
void check(bool ok, const QString& what)
{
    if (ok)
        return;
    ++g_failures;
    std::fprintf(stderr, "CHECK FAILED: %s\n", qPrintable(what));
}

// Times the first page, the bare row statement and the totals for each of the runs, takes the
// medians, and runs the checks on the first run only. The wrapped comparison and the row count
// follow outside the timed loop.
Measured measure(Connection& con, const Case& c, int runs)
{
    // This runner supplies the statement texts and the footer figures for the wrapped comparison;
    // the timed runs each use their own.
    const qv::ReportRunner runner(con, *c.report, c.filter);
    const qv::ListStatement rows = runner.rowStatement();
    Measured m;
    m.rowSql = rows.sql;
    // The statement of the first page, which is the one shown in the plans.
    m.pageSql = runner.pageStatement(0, kPageRows).sql;
    m.totalsSql = runner.totalsStatement().sql;

    std::vector<double> page, bare, totals, pageCpu, bareCpu, totalsCpu;
    Stopwatch t;
    for (int r = 0; r < runs; ++r) {
        // A runner per run, as the window makes one per refresh: what a runner measures once (the widths of
        // a grouped report's texts, with the footer's sums) is in the first page and not in the totals.
        const qv::ReportRunner fresh(con, *c.report, c.filter);
        // The CPU time is read at the same start as the wall time.
        t.start();
        const qv::PagedQuery::Page p = fresh.page(0, kPageRows);
        page.push_back(t.wallMs());
        pageCpu.push_back(t.cpuElapsedMs());

        t.start();
        // The bare page: the row statement as it stands, in its own read-only transaction, with
        // the same window of kPageRows rows from row 0.
        Rows b;
        {
            Transaction tra(con, Transaction::Mode::ReadOnly);
            b = tra.queryPage(rows.sql, rows.params, 0, kPageRows);
            tra.commit();
        }
        bare.push_back(t.wallMs());
        bareCpu.push_back(t.cpuElapsedMs());

        t.start();
        const qv::ReportTotals sums = fresh.totals();
        totals.push_back(t.wallMs());
        totalsCpu.push_back(t.cpuElapsedMs());

        // Later runs only add timings; the checks below use the first run's page and totals.
        if (r > 0)
            continue;
        // The page is the bare page (plus the computed columns), and the totals are the generated figures.
        bool same = p.rows.size() == b.size();
        // Both pages must have as many rows, and each page row must begin with the bare row's
        // values; extra computed columns past the bare width are allowed.
        for (int i = 0; same && i < b.size(); ++i)
            for (int j = 0; same && j < b.at(i).size(); ++j)
                same = p.rows.at(i).size() >= b.at(i).size() && p.rows.at(i).at(j) == b.at(i).at(j);
        check(same, QStringLiteral("%1: the page differs from the bare page").arg(c.label));
        for (auto it = c.expectedTotals.cbegin(); it != c.expectedTotals.cend(); ++it) {
            const std::optional<Decimal> got = sums.sum(it.key());
            check(got && *got == it.value(), QStringLiteral("%1: total %2 is %3, expected %4")
                                                 .arg(c.label, it.key(), got ? got->toString() : QStringLiteral("empty"),
                                                      it.value().toString()));
        }
    }
    // The first run's page may include one-time work that later runs skip, so it is kept apart
    // from the median.
    m.coldPage = page.front();
    m.page = median(page);
    m.bare = median(bare);
    m.totals = median(totals);
    m.pageCpu = median(pageCpu);
    m.bareCpu = median(bareCpu);
    m.totalsCpu = median(totalsCpu);

    // A report with a footer select of its own: the row select summed as a whole, once, for comparison;
    // both must give the same figures (except a value counted once per key).
    if (c.report->totals) {
        // A copy with its footer select cleared makes the runner sum the row select instead; only
        // this copy's totals are timed.
        qv::ReportDefinition wrapped = *c.report;
        wrapped.totals = {};
        const qv::ReportRunner plain(con, wrapped, c.filter);
        t.start();
        const qv::ReportTotals before = plain.totals();
        m.wrappedTotals = t.wallMs();
        m.wrappedCpu = t.cpuElapsedMs();
        const qv::ReportTotals now = runner.totals();
        // Columns summed once per key are left out of the comparison; every other footer sum must
        // be equal.
        for (const qv::GridColumn& col : runner.columns())
            if (col.footerSum && col.sumOncePer.isEmpty())
                check(before.sum(col.field) == now.sum(col.field),
                      QStringLiteral("%1: total %2 differs from the summed rows").arg(c.label, col.field));
    }

    // The size of the result, outside the timings.
    const qv::ListStatement body = c.report->statement(c.filter);
    // The row count is taken with COUNT(*) over the report statement as a subquery, in its own
    // read-only transaction, after all timings.
    Transaction tra(con, Transaction::Mode::ReadOnly);
    m.rows = tra.queryOne(QStringLiteral("SELECT COUNT(*) AS N FROM (%1) R").arg(body.sql), body.params)
                 ->integer(QStringLiteral("N"));
    tra.commit();
    // Skipped for cases without an expected count, which carry -1.
    check(c.expectedRows < 0 || m.rows == c.expectedRows,
          QStringLiteral("%1: %2 rows, expected %3").arg(c.label).arg(m.rows).arg(c.expectedRows));
    // The reports per period (by whole bill) have a row per day, month or year, the employee sales one per
    // employee (40): less than a page by nature.
    check(m.rows >= kPageRows || c.report->name.endsWith(QLatin1String("-bill")) ||
              c.report->name == QLatin1String("employee-sales"),
          QStringLiteral("%1: only %2 rows, less than a page").arg(c.label).arg(m.rows));
    return m;
}

// The plan of one statement as isql-fb prepares it (nothing is executed); empty with `why` set when none.
QString planOf(const QString& isql, const QString& database, const QString& sql, QString& why)
{
    // Output and errors are merged so that a refusal from isql-fb becomes the reason text.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Connects as SYSDBA to the database path, quiet and in UTF8; the statement is written to its
    // input.
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                   QStringLiteral("SYSDBA"), database});
    if (!p.waitForStarted(10000)) {
        why = QStringLiteral("isql-fb did not start");
        return {};
    }
    p.write(QStringLiteral("SET PLANONLY ON;\n%1;\nQUIT;\n").arg(sql).toUtf8());
    p.closeWriteChannel();
    // After 60 s isql-fb is killed and reaped, and no plan is returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        why = QStringLiteral("isql-fb did not finish");
        return {};
    }
    const QString out = QString::fromUtf8(p.readAll()).trimmed();
    QStringList plan;
    bool in = false;
    // Lines before the first one starting with PLAN are skipped; from there on every non-blank
    // line is kept, trimmed.
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        in = in || line.startsWith(QLatin1String("PLAN"));
        if (in && !line.trimmed().isEmpty())
            plan << line.trimmed();
    }
    // With no plan line at all, the whole output, or "no output", becomes the reason.
    if (plan.isEmpty())
        why = out.isEmpty() ? QStringLiteral("no output") : out;
    return plan.join(QLatin1Char('\n'));
}

void printPlans(const QString& database, const QList<Case>& list, const QList<Measured>& results, bool withSql)
{
    std::printf("\nplans (isql-fb, SET PLANONLY; the first page's statement, then the totals):\n");
    // Looked up on PATH; without it no plans are printed, and the result checks still decide the
    // exit code.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        std::printf("  isql-fb not found: plans skipped\n");
        return;
    }
    for (int i = 0; i < list.size(); ++i) {
        std::printf("\n[%s]\n", qPrintable(list.at(i).label));
        const QString rowSql = results.at(i).pageSql;
        // The page statement and the totals statement are told apart by comparing their texts with
        // the page statement.
        for (const QString& sql : {rowSql, results.at(i).totalsSql}) {
            // A report without a totals statement has an empty text here.
            if (sql.isEmpty()) {
                std::printf("  (no totals statement)\n");
                continue;
            }
            if (withSql)
                std::printf("  %s sql: %s\n", sql == rowSql ? "rows  " : "totals", qPrintable(sql));
            QString why;
            const QString plan = planOf(isql, database, sql, why);
            std::printf("  %s: %s\n", sql == rowSql ? "rows  " : "totals",
                        plan.isEmpty() ? qPrintable(QStringLiteral("no plan: ") + why)
                                       : qPrintable(QString(plan).replace(QLatin1Char('\n'), QStringLiteral("\n          "))));
        }
    }
}

qint64 positive(const QCommandLineParser& parser, const QString& name)
{
    bool ok = false;
    // Commas and underscores are removed first, so "1,000,000" and "1_000_000" both read as
    // 1000000; zero, negative or unreadable values throw.
    const qint64 v = parser.value(name).remove(QLatin1Char(',')).remove(QLatin1Char('_')).toLongLong(&ok);
    if (!ok || v <= 0)
        throw qv::Error(QStringLiteral("--%1 needs a positive whole number").arg(name), qv::Error::Kind::Invalid);
    return v;
}

int run(const QCommandLineParser& parser)
{
    const qint64 lines = positive(parser, QStringLiteral("lines"));
    const int products = int(positive(parser, QStringLiteral("products")));
    // positive rules out months below 1; the check below rules out those above 12.
    const int month = int(positive(parser, QStringLiteral("month")));
    const int runs = int(positive(parser, QStringLiteral("runs")));
    if (month > 12)
        throw qv::Error(QStringLiteral("--month is 1 to 12"), qv::Error::Kind::Invalid);

    // Owns the temporary folder for the run; with autoRemove it goes, database included, when run
    // returns.
    std::unique_ptr<QTemporaryDir> temp;
    ConnectionParams params;
    if (!parser.positionalArguments().isEmpty()) {
        params.database = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
        // Creates the folder of FILE when missing, so the account set can be built there.
        QDir().mkpath(QFileInfo(params.database).absolutePath());
    } else {
        // QTemporaryDir replaces the XXXXXX with unique characters.
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qvbench-XXXXXX"));
        if (!temp->isValid())
            throw qv::Error(QStringLiteral("cannot create a temporary folder"), qv::Error::Kind::Io);
        params.database = QDir(temp->path()).absoluteFilePath(QStringLiteral("reports.fdb"));
    }

    std::printf("bench_reports: %lld bill lines over %d, %d products, %d warehouses, %d partners, %d employees\n",
                static_cast<long long>(lines), kYear, products, kWarehouses, kPartners, kEmployees);
    std::printf("machine: nproc %d, %s\n", processorCount(), qPrintable(processorModel()));

    QElapsedTimer t;
    t.start();
    const DataSet data(lines, products);
    std::printf("generated %zu bills in memory: %.1f s\n", data.bills().size(), seconds(t));

    // A missing file is built; an existing one is reused only when its company note equals the
    // signature of the sizes given, otherwise the run stops with an error. The data is generated
    // either way, since the expected figures come from it.
    if (!QFileInfo::exists(params.database)) {
        build(params, data);
    } else {
        Connection con(params);
        con.open();
        // FIRST 1 reads the note of one company row; with none, note stays empty and fails the
        // comparison.
        const std::optional<Row> r = con.queryOne(QStringLiteral("SELECT FIRST 1 COMPANYNOTE FROM ZLCOMPANY"));
        const QString note = r ? r->text(QStringLiteral("COMPANYNOTE")) : QString();
        if (note != data.signature())
            throw qv::Error(QStringLiteral("%1 was not built by this program with these sizes (%2)")
                                .arg(params.database, note.isEmpty() ? QStringLiteral("no signature") : note),
                            qv::Error::Kind::Invalid);
        std::printf("reusing %s (%.0f MiB)\n", qPrintable(QDir::toNativeSeparators(params.database)),
                    double(QFileInfo(params.database).size()) / (1024.0 * 1024.0));
    }

    const QDate from(kYear, month, 1);
    // The last day of the month: in a leap year, 1 February plus one month is 1 March, and one day
    // back is 29 February.
    const QDate to = from.addMonths(1).addDays(-1);
    t.restart();
    const Expected expected = data.expected(from, to);
    std::printf("expected figures computed: %.1f s\n", seconds(t));

    Connection con(params);
    con.open();
    // Recomputed before the engine settings and the indexes are printed, so the printed
    // selectivities are the new ones.
    if (parser.isSet(QStringLiteral("set-statistics")))
        setStatistics(con);
    {
        // Engine version, page size, page buffers and forced writes, read from the monitoring
        // table and printed with the results.
        const std::optional<Row> r = con.queryOne(QStringLiteral(
            "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') AS V, MON$PAGE_SIZE AS PS, MON$PAGE_BUFFERS AS PB, "
            "MON$FORCED_WRITES AS FW FROM MON$DATABASE"));
        std::printf("firebird: embedded, engine %s, page size %lld, page buffers %lld, forced writes %s\n",
                    qPrintable(r->text(QStringLiteral("V"))), static_cast<long long>(r->integer(QStringLiteral("PS"))),
                    static_cast<long long>(r->integer(QStringLiteral("PB"))),
                    r->integer(QStringLiteral("FW")) ? "on" : "off");
    }
    printIndexes(con);

    QList<Case> list = cases(expected, from, to);
    // Keeps, in catalogue order, the cases whose label or report name is listed; an empty value
    // keeps none.
    if (parser.isSet(QStringLiteral("only"))) {
        const QStringList only = parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QList<Case> chosen;
        for (const Case& c : list)
            if (only.contains(c.label) || only.contains(c.report->name))
                chosen << c;
        list = chosen;
    }
    std::printf("\nmonth %s .. %s (stock reports: everything); median of %d runs, first page %d rows; load average %s\n",
                qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)), runs, kPageRows,
                qPrintable(loadAverage()));
    std::printf("%-22s %8s %10s %10s %7s %10s %12s %10s %10s | cpu ms: %9s %9s %6s %9s %9s  %s\n", "report", "rows",
                "page ms", "bare ms", "ratio", "totals ms", "page+totals", "1st page", "wrapped", "page", "bare", "ratio",
                "totals", "wrapped", "");
    std::fflush(stdout);
    QList<Measured> results;
    QStringList misses;
    for (const Case& c : list) {
        const Measured m = measure(con, c, runs);
        const double sum = m.page + m.totals;
        // A miss when median page plus median totals exceed 2000 ms; it is only listed.
        const bool miss = sum > kTargetMs;
        if (miss)
            misses << c.label;
        std::printf("%-22s %8lld %10.1f %10.1f %7.2f %10.1f %12.1f %10.1f %10s | cpu ms: %9.1f %9.1f %6.2f %9.1f %9s  %s\n",
                    qPrintable(c.label), static_cast<long long>(m.rows), m.page, m.bare, m.bare > 0 ? m.page / m.bare : 0.0,
                    m.totals, sum, m.coldPage,
                    m.wrappedTotals < 0 ? "-" : qPrintable(QString::number(m.wrappedTotals, 'f', 1)), m.pageCpu, m.bareCpu,
                    m.bareCpu > 0 ? m.pageCpu / m.bareCpu : 0.0, m.totalsCpu,
                    m.wrappedCpu < 0 ? "-" : qPrintable(QString::number(m.wrappedCpu, 'f', 1)), miss ? "> 2 s" : "");
        std::fflush(stdout);
        results << m;
    }
    std::printf("load average after the runs: %s\n", qPrintable(loadAverage()));
    std::printf("\n%lld of %lld reports above 2 s for first page + totals%s%s\n", static_cast<long long>(misses.size()),
                static_cast<long long>(list.size()), misses.isEmpty() ? "" : ": ",
                qPrintable(misses.join(QStringLiteral(", "))));
    // Closed before isql-fb opens the database as a separate process.
    con.close();

    if (!parser.isSet(QStringLiteral("no-plans")))
        printPlans(params.database, list, results, parser.isSet(QStringLiteral("sql")));

    // Checked only after the table and the plans are printed; any failed check gives 2, other
    // errors 1 from main.
    if (g_failures) {
        std::fprintf(stderr, "%d result checks failed\n", g_failures);
        return 2;
    }
    std::printf("\nall pages, row counts and totals checked: correct\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A core application is enough; nothing here paints or lays out.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The report catalogue over a large account set, on embedded Firebird."));
    parser.addHelpOption();
    // Defaults are given as text; run reads and checks every value through positive.
    parser.addOption({QStringLiteral("lines"), QStringLiteral("Bill lines in the account set (default 1000000)."),
                      QStringLiteral("N"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("products"), QStringLiteral("Products (default 20000); stock rows are 5 times as many."),
                      QStringLiteral("N"), QStringLiteral("20000")});
    parser.addOption({QStringLiteral("month"), QStringLiteral("The month measured (default 6)."), QStringLiteral("M"),
                      QStringLiteral("6")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs per report (default 5)."), QStringLiteral("R"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("set-statistics"), QStringLiteral("Recompute index statistics before measuring.")});
    parser.addOption({QStringLiteral("no-plans"), QStringLiteral("Do not read the plans with isql-fb.")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Measure only these reports (labels or names, comma-separated)."),
                      QStringLiteral("labels")});
    parser.addOption({QStringLiteral("sql"), QStringLiteral("Print each statement above its plan.")});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Account set to build or reuse (default: a temporary one)."));
    parser.process(app);
    // A qv::Error thrown by run, such as a bad option, a foreign account set or a database
    // failure, ends with exit code 1.
    try {
        return run(parser);
    } catch (const qv::Error& e) {
        std::fprintf(stderr, "bench_reports: %s\n", qPrintable(e.message()));
        return 1;
    }
}

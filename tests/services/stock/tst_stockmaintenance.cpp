/*
 * Tests StockMaintenance on a database session that is opened before and closed after each test
 * function. Helpers save bills through BillStore, post them through StockPosting, add products,
 * write stock records directly with SQL, and read a record back as "qty|price". The checks cover
 * recalculating quantities from audited bills against what posting left, three ways of setting the
 * cost, deletion refused while any bill uses the record, and the negative/above/below limit
 * counts.
 */
#include "SessionFixture.h"

#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/ProductStore.h"
#include "services/bills/BillStore.h"
#include "services/stock/StockMaintenance.h"
#include "services/stock/StockPosting.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qv;

namespace {

Decimal d(const QString& text)
{
    return Decimal::parse(text);
}

// Derives the discounted price as price×discount and the amount as qty×discounted price, both
// rounded half-even. Example: qty 1, price 12, discount 0.5 gives a discounted price of 6 and an
// amount of 6.
BillLine line(const QString& code, const QString& qty, const QString& price = QStringLiteral("0"),
              const QString& discount = QStringLiteral("1"))
{
    BillLine l;
    l.spCode = code;
    l.spName = QStringLiteral("商品") + code;
    l.qty = d(qty);
    l.price = d(price);
    l.discount = d(discount);
    l.discPrice = l.price.mul(l.discount, Decimal::Rounding::HalfEven);
    l.amount = l.qty.mul(l.discPrice, Decimal::Rounding::HalfEven);
    return l;
}

} // namespace

// The hand corrections of stock records: recalculation from the audited bills, the three ways of setting
// the cost, deletion with its use checks, and the limit summary.
class TestStockMaintenance : public QObject, qvtest::SessionFixture
{
    Q_OBJECT

    QString save(BillKind kind, const QString& warehouse, QList<BillLine> lines, const QString& inWarehouse = {},
                 const QDate& date = QDate(2026, 1, 15))
    {
        // The bill is built by hand and saved with the given date; only the warehouse fields
        // matching the kind are set.
        Bill b;
        b.header.kind = kind;
        b.header.date = date;
        b.header.billMan = QStringLiteral("张三");
        // For a transfer, `warehouse` is the sending side and `inWarehouse` the receiving side.
        if (kind == BillKind::Transfer) {
            b.header.outWarehouse = warehouse;
            b.header.inWarehouse = inWarehouse;
        } else {
            b.header.warehouse = warehouse;
        }
        // Line numbers run 1, 2, 3 … in list order.
        int sh = 1;
        for (BillLine& l : lines)
            l.sh = sh++;
        b.lines = lines;
        return BillStore(con()).saveNew(b, QStringLiteral("admin"), date);
    }
    bool post(BillKind kind, const QString& code, bool auditing)
    {
        StockPosting posting(con());
        const StockPosting::Outcome o = auditing ? posting.audit(kind, code, QStringLiteral("admin"))
                                                 : posting.unaudit(kind, code, QStringLiteral("admin"));
        // The engine's message is logged so that a failed QVERIFY(post(...)) shows the reason.
        if (!o.ok())
            qWarning("%s", qPrintable(o.message));
        return o.ok();
    }
    // Sets when a bill counts as entered, which decides the last stock-in price.
    void enteredAt(const QString& code, const QString& stamp)
    {
        // Writes the stamp text straight into BUSBILL, outside BillStore.
        con().exec(QStringLiteral("UPDATE BUSBILL SET INPUTDATE = ? WHERE BILLCODE = ?"), {stamp, code});
    }
    void product(const QString& code, const QString& inPrice, const QString& low = QStringLiteral("0"),
                 const QString& high = QStringLiteral("0"))
    {
        // Kept across calls and tests; the product class is added again whenever the remembered id
        // no longer exists.
        static qint64 classId = 0;
        if (!ClassTreeService(con()).classExists(ClassTreeService::Tree::Product, classId))
            classId = ClassTreeService(con()).addClass(ClassTreeService::Tree::Product, 0, QStringLiteral("商品"));
        Product p;
        p.code = code;
        p.name = QStringLiteral("商品") + code;
        p.classId = classId;
        p.inPrice = d(inPrice);
        p.low = d(low);
        p.high = d(high);
        ProductStore::Options options;
        // Prices are kept to four decimals, as the presetCost expectation 1.3333 needs.
        options.priceFormat = QStringLiteral("0.0000");
        ProductStore(con()).add(p, QStringLiteral("admin"), options);
    }
    void stockRow(const QString& warehouse, const QString& code, const QString& qty, const QString& price)
    {
        // Inserts the record directly, without any bill or posting behind it.
        con().exec(QStringLiteral("INSERT INTO STOCKINFO(CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES(?, ?, ?, ?, ?)"),
                   {warehouse, code, QStringLiteral("商品") + code, d(qty), d(price)});
    }
    // "qty|price" of a stock record, "null" for an empty value, "-" for no record.
    QString stock(const QString& warehouse, const QString& code)
    {
        const auto r = con().queryOne(QStringLiteral("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME = ? AND SPCODE = ?"),
                                      {warehouse, code});
        if (!r)
            return QStringLiteral("-");
        auto text = [&](const char* f) {
            return r->isNull(QString::fromLatin1(f)) ? QStringLiteral("null") : r->decimal(QString::fromLatin1(f)).toString();
        };
        return text("SPQTY") + '|' + text("SPPRICE");
    }

private Q_SLOTS:
    void init() { openSession(); }
    void cleanup() { closeSession(); }

    // After random saves, edits, deletions, audits and un-audits of all four kinds, the recalculated
    // quantity of every record with an audited movement is the quantity the posting engine keeps; records
    // without one keep whatever they hold, and no cost changes.
    void recalculationMatchesPosting_data()
    {
        // Fixed seeds make each random history reproducible.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("operations");
        QTest::newRow("seed 1") << 1u << 250;
        QTest::newRow("seed 7") << 7u << 250;
        QTest::newRow("seed 20260131") << 20260131u << 300;
        QTest::newRow("seed 4242") << 4242u << 200;
    }
    void recalculationMatchesPosting()
    {
        QFETCH(quint32, seed);
        QFETCH(int, operations);
        QRandomGenerator rng(seed);
        // One code contains an apostrophe, so codes with a quote character are exercised as well.
        const QStringList products{"P1", "P2", "P3", "P'4"};
        const QStringList warehouses{"甲仓", "乙仓", "丙仓", "丁仓"};
        // The test's own record of each live bill as saved, with whether it is currently audited.
        struct Saved
        {
            BillKind kind;
            QString code;
            QString warehouse; // sending warehouse of a transfer
            QString inWarehouse;
            QList<BillLine> lines;
            bool audited = false;
        };
        QList<Saved> bills;
        auto randomLines = [&](BillKind kind) {
            QList<BillLine> lines;
            // Each bill gets 1 to 3 lines with random products.
            const int n = 1 + rng.bounded(3);
            for (int j = 0; j < n; ++j) {
                BillLine l = line(products.at(rng.bounded(products.size())), "1",
                                  Decimal::fromRaw(rng.bounded(500000)).toString());
                // Quantities with four decimals; a stock count carries its gain or loss in SPQTY.
                l.qty = Decimal::fromRaw((1 + rng.bounded(200000)) *
                                         (kind == BillKind::StockCount && rng.bounded(2) ? -1 : 1));
                l.amount = l.qty.mul(l.discPrice, Decimal::Rounding::HalfEven);
                if (kind == BillKind::StockCount) {
                    // Book quantity 5 and counted quantity 5 + qty, so qty is the count's gain or
                    // loss.
                    l.sysQty = Decimal::fromInt(5);
                    l.countedQty = l.sysQty + l.qty;
                }
                lines.append(l);
            }
            return lines;
        };
        // Chooses a random bill in the given audit state, or nullptr if there is none.
        auto pick = [&](bool audited) -> Saved* {
            QList<Saved*> candidates;
            for (Saved& s : bills)
                if (s.audited == audited)
                    candidates << &s;
            return candidates.isEmpty() ? nullptr : candidates.at(rng.bounded(candidates.size()));
        };
        for (int step = 0; step < operations; ++step) {
            // 0–2 save a new bill (also forced when none exist), 3–5 audit, 6–7 un-audit, 8 edit
            // and 9 delete. Edits and deletions touch unaudited bills only.
            const int choice = rng.bounded(10);
            if (choice < 3 || bills.isEmpty()) {
                Saved s;
                s.kind = BillKind(rng.bounded(4));
                const int w = rng.bounded(warehouses.size());
                s.warehouse = warehouses.at(w);
                // The receiving warehouse is offset 1 to 3 places, so it always differs from the
                // sending one: sender index 3 with offset 1 gives index 0.
                s.inWarehouse = warehouses.at((w + 1 + rng.bounded(warehouses.size() - 1)) % warehouses.size());
                s.lines = randomLines(s.kind);
                s.code = save(s.kind, s.warehouse, s.lines, s.inWarehouse);
                bills << s;
            } else if (choice < 6) {
                if (Saved* s = pick(false)) {
                    QVERIFY(post(s->kind, s->code, true));
                    s->audited = true;
                }
            } else if (choice < 8) {
                if (Saved* s = pick(true)) {
                    QVERIFY(post(s->kind, s->code, false));
                    s->audited = false;
                }
            } else if (Saved* s = pick(false)) {
                if (choice == 8) {
                    // Reloads the stored bill so its header is kept and only its lines are
                    // replaced.
                    Bill b = *BillStore(con()).load(s->kind, s->code);
                    s->lines = randomLines(s->kind);
                    int sh = 1;
                    for (BillLine& l : s->lines)
                        l.sh = sh++;
                    b.lines = s->lines;
                    BillStore(con()).saveEdit(b, QStringLiteral("admin"));
                } else {
                    const QString code = s->code;
                    BillStore(con()).remove(s->kind, code);
                    // Deleted bills leave the mirror so they count in no expectation.
                    bills.removeIf([&](const Saved& x) { return x.code == code; });
                }
            }
        }
        // Every bill of 丁仓 taken back: its records stay, at quantity 0, without an audited movement.
        for (Saved& s : bills) {
            // Records kept at 0 with no audited movement ensure the check at 549 can pass and that
            // the kept case is tested.
            if (s.audited && (s.warehouse == "丁仓" || (s.kind == BillKind::Transfer && s.inWarehouse == "丁仓"))) {
                QVERIFY(post(s.kind, s.code, false));
                s.audited = false;
            }
        }
        // Which records the audited bills move, worked out from what was saved.
        QSet<QString> moved;
        for (const Saved& s : bills) {
            if (!s.audited)
                continue;
            for (const BillLine& l : s.lines) {
                // For a transfer, `warehouse` is the sending side; the receiving side is added
                // next.
                moved << s.warehouse + '/' + l.spCode;
                if (s.kind == BillKind::Transfer)
                    moved << s.inWarehouse + '/' + l.spCode;
            }
        }
        QMap<QString, QString> posted; // "warehouse/code" -> "qty|price" as the posting engine left them
        QList<StockKey> keys;
        // A snapshot of every record as posting left it is the reference for what recalculation
        // must restore.
        for (const db::Row& r : con().query(QStringLiteral("SELECT CKNAME, SPCODE FROM STOCKINFO"))) {
            const StockKey key{r.text("CKNAME"), r.text("SPCODE")};
            keys << key;
            posted.insert(key.warehouse + '/' + key.code, stock(key.warehouse, key.code));
        }
        QVERIFY(keys.size() > 6);
        QVERIFY2(moved.size() < keys.size(), "every record has an audited movement: nothing shows that others are kept");
        QVERIFY(moved.size() > 6);
        // Spoil every quantity, then let the recalculation put back what it can.
        con().exec(QStringLiteral("UPDATE STOCKINFO SET SPQTY = COALESCE(SPQTY, 0) + 1000"));
        // The return value is the number of records rewritten, which must equal the number of
        // records moved by audited bills.
        QCOMPARE(StockMaintenance(con()).recalculate(keys), int(moved.size()));
        for (const StockKey& key : keys) {
            const QString name = key.warehouse + '/' + key.code;
            const QString before = posted.value(name);
            // Example: an unmoved record posted as "3.0000|1.5000" must now read
            // "1003.0000|1.5000"; the cost part never changes.
            Decimal qty = d(before.section('|', 0, 0));
            if (!moved.contains(name))
                qty += Decimal::fromInt(1000);
            QCOMPARE(stock(key.warehouse, key.code), qty.toString() + '|' + before.section('|', 1));
        }
    }

    // Records of other warehouses and products stay as they are; a code in another case is another record.
    void recalculationTouchesOnlyItsRecords()
    {
        const QString in = save(BillKind::StockIn, "甲仓", {line("P1", "10", "2"), line("P2", "4", "1")});
        QVERIFY(post(BillKind::StockIn, in, true));
        QVERIFY(post(BillKind::StockIn, save(BillKind::StockIn, "乙仓", {line("P1", "3", "2")}), true));
        con().exec(QStringLiteral("UPDATE STOCKINFO SET SPQTY = 99"));
        // The padded key still selects 甲仓/P1, which shows keys are trimmed; only that record
        // returns to 10.
        QCOMPARE(StockMaintenance(con()).recalculate({{" 甲仓 ", "P1 "}}), 1);
        QCOMPARE(stock("甲仓", "P1"), QStringLiteral("10.0000|2.0000"));
        QCOMPARE(stock("甲仓", "P2"), QStringLiteral("99.0000|1.0000"));
        QCOMPARE(stock("乙仓", "P1"), QStringLiteral("99.0000|2.0000"));
        // Returns only the keys with an audited movement, in the order asked: 乙仓/P2 has none and
        // is left out.
        const QList<std::pair<StockKey, Decimal>> m =
            StockMaintenance(con()).movements({{"乙仓", "P1"}, {"乙仓", "P2"}, {"甲仓", "P2"}});
        QCOMPARE(m.size(), 2);
        QCOMPARE(m[0].first.warehouse, QStringLiteral("乙仓"));
        QCOMPARE(m[0].second.toString(), QStringLiteral("3.0000"));
        QCOMPARE(m[1].first.code, QStringLiteral("P2"));
        QCOMPARE(m[1].second.toString(), QStringLiteral("4.0000"));
    }

    // A typed cost is rounded half away from zero to the decimals of the price pattern.
    void parseCost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("cost"); // empty: refused
        // The result is always shown with four decimals. "-1.005" at two decimals rounds away from
        // zero to -1.01, and the "#,##0.000" pattern gives three decimals.
        QTest::newRow("two decimals") << "1.23456" << "0.00" << "1.2300";
        QTest::newRow("half away up") << "2.345" << "0.00" << "2.3500";
        QTest::newRow("half away negative") << "-1.005" << "0.00" << "-1.0100";
        QTest::newRow("three decimals") << "2.3456" << "#,##0.000" << "2.3460";
        QTest::newRow("four decimals kept") << "1.3333" << "0.0000" << "1.3333";
        QTest::newRow("whole") << " 7 " << "0" << "7.0000";
        QTest::newRow("text") << "abc" << "0.00" << "";
        QTest::newRow("blank") << "" << "0.00" << "";
    }
    void parseCost()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, cost);
        // An empty expected cost means the input must be refused with an Invalid error whose
        // message is kNotNumber.
        if (cost.isEmpty()) {
            try {
                StockMaintenance::parseCost(text, pattern);
                QFAIL("accepted");
            } catch (const Error& e) {
                QCOMPARE(e.kind(), Error::Kind::Invalid);
                QCOMPARE(e.message(), StockMaintenance::kNotNumber);
            }
            return;
        }
        QCOMPARE(StockMaintenance::parseCost(text, pattern).toString(), cost);
    }

    void setCostChangesOneRecord()
    {
        stockRow("甲仓", "P1", "3", "1");
        stockRow("甲仓", "P2", "4", "1");
        stockRow("乙仓", "P1", "5", "1");
        // 1.23456 at three decimals becomes 1.235, written only to 甲仓/P1 although the key is
        // padded.
        StockMaintenance(con()).setCost({" 甲仓", "P1 "}, StockMaintenance::parseCost("1.23456", "0.000"));
        QCOMPARE(stock("甲仓", "P1"), QStringLiteral("3.0000|1.2350"));
        QCOMPARE(stock("甲仓", "P2"), QStringLiteral("4.0000|1.0000"));
        QCOMPARE(stock("乙仓", "P1"), QStringLiteral("5.0000|1.0000"));
    }

    // The preset purchase price of the product; none when the product is gone.
    void presetCost()
    {
        product("P1", "2.5");
        product("P2", "1.3333");
        stockRow("甲仓", "P1", "3", "9");
        stockRow("甲仓", "P2", "3", "9");
        stockRow("乙仓", "P1", "3", "9");
        stockRow("甲仓", "GONE", "3", "9");
        // 乙仓/P1 is not listed and keeps 9. GONE has no product, so its cost becomes empty.
        StockMaintenance(con()).setPresetCost({{"甲仓", "P1"}, {"甲仓", "P2"}, {"甲仓", "GONE"}});
        QCOMPARE(stock("甲仓", "P1"), QStringLiteral("3.0000|2.5000"));
        QCOMPARE(stock("甲仓", "P2"), QStringLiteral("3.0000|1.3333"));
        QCOMPARE(stock("甲仓", "GONE"), QStringLiteral("3.0000|null"));
        QCOMPARE(stock("乙仓", "P1"), QStringLiteral("3.0000|9.0000"));
    }

    // The price after discount on the most recently entered audited stock-in bill of the warehouse: not
    // the latest bill date, not an unaudited bill, not another warehouse, not a stock-out.
    void lastStockInPrice()
    {
        // First: 10 × 0.9 = 9, dated 20 Jan, entered at 08:00. latestEntered: 12 × 0.5 = 6, dated
        // 5 Jan, entered at 09:00. The later entry wins despite the earlier date.
        const QString first = save(BillKind::StockIn, "甲仓", {line("P1", "1", "10", "0.9")}, {}, QDate(2026, 1, 20));
        const QString latestEntered = save(BillKind::StockIn, "甲仓", {line("P2", "1", "3"), line("P1", "1", "12", "0.5")},
                                           {}, QDate(2026, 1, 5));
        const QString unaudited = save(BillKind::StockIn, "甲仓", {line("P1", "1", "20")});
        const QString elsewhere = save(BillKind::StockIn, "乙仓", {line("P1", "1", "30")});
        const QString out = save(BillKind::StockOut, "甲仓", {line("P1", "1", "50"), line("P3", "1", "50")});
        enteredAt(first, "2026-01-20 08:00:00");
        enteredAt(latestEntered, "2026-01-20 09:00:00");
        enteredAt(unaudited, "2026-01-20 10:00:00");
        enteredAt(elsewhere, "2026-01-20 11:00:00");
        enteredAt(out, "2026-01-20 12:00:00");
        for (const QString& code : {first, latestEntered, elsewhere})
            QVERIFY(post(BillKind::StockIn, code, true));
        QVERIFY(post(BillKind::StockOut, out, true));

        StockMaintenance m(con());
        QCOMPARE(m.lastStockInPrice({"甲仓", "P1"}).value_or(Decimal::fromInt(-1)).toString(), QStringLiteral("6.0000"));
        QCOMPARE(m.lastStockInPrice({"乙仓", "P1"}).value_or(Decimal::fromInt(-1)).toString(), QStringLiteral("30.0000"));
        // P3 appears only on a stock-out, so there is no stock-in price.
        QVERIFY(!m.lastStockInPrice({"甲仓", "P3"}));

        // Every cost is set to 0.5 first, so a record the call skips stays visibly at 0.5.
        for (const char* code : {"P1", "P2", "P3"})
            m.setCost({"甲仓", code}, d("0.5"));
        m.setCost({"乙仓", "P1"}, d("0.5"));
        // Two records are changed; 甲仓/P3 has no stock-in price and is left alone.
        QCOMPARE(m.setLastStockInCost({{"甲仓", "P1"}, {"甲仓", "P3"}, {"乙仓", "P1"}}), 2);
        QCOMPARE(stock("甲仓", "P1"), QStringLiteral("1.0000|6.0000")); // 1 + 1 in, 1 out; the unaudited 1 not
        // The stock-out alone leaves P3 at -1.
        QCOMPARE(stock("甲仓", "P3"), QStringLiteral("-1.0000|0.5000"));
        QCOMPARE(stock("乙仓", "P1"), QStringLiteral("1.0000|30.0000"));
        QCOMPARE(stock("甲仓", "P2"), QStringLiteral("1.0000|0.5000")); // not asked for
    }

    // A record that any bill of any kind and state uses in its warehouse cannot be deleted.
    void removeChecksUse_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("warehouse"); // sending warehouse of a transfer
        QTest::addColumn<QString>("inWarehouse");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("audited");
        QTest::addColumn<bool>("refused");
        QTest::newRow("stock-in unaudited") << int(BillKind::StockIn) << "甲仓" << "" << "P1" << false << true;
        QTest::newRow("stock-out audited") << int(BillKind::StockOut) << "甲仓" << "" << "P1" << true << true;
        QTest::newRow("stock count unaudited") << int(BillKind::StockCount) << "甲仓" << "" << "P1" << false << true;
        QTest::newRow("transfer into it") << int(BillKind::Transfer) << "乙仓" << "甲仓" << "P1" << false << true;
        QTest::newRow("transfer out of it") << int(BillKind::Transfer) << "甲仓" << "乙仓" << "P1" << true << true;
        QTest::newRow("stock-in of another warehouse") << int(BillKind::StockIn) << "乙仓" << "" << "P1" << true << false;
        QTest::newRow("stock count of another warehouse") << int(BillKind::StockCount) << "乙仓" << "" << "P1" << false << false;
        QTest::newRow("transfer between others") << int(BillKind::Transfer) << "乙仓" << "丙仓" << "P1" << false << false;
        QTest::newRow("another product") << int(BillKind::StockOut) << "甲仓" << "" << "P2" << false << false;
    }
    void removeChecksUse()
    {
        QFETCH(int, kind);
        QFETCH(QString, warehouse);
        QFETCH(QString, inWarehouse);
        QFETCH(QString, code);
        QFETCH(bool, audited);
        QFETCH(bool, refused);
        // The record exists with quantity 0, so a refusal comes from the bill's use of it, not
        // from stock.
        stockRow("甲仓", "P1", "0", "1");
        BillLine l = line(code, "2", "1");
        // Book and counted quantities are filled in for the stock-count rows.
        l.sysQty = d("3");
        l.countedQty = d("5");
        const QString bill = save(BillKind(kind), warehouse, {l}, inWarehouse);
        if (audited)
            QVERIFY(post(BillKind(kind), bill, true));
        StockMaintenance m(con());
        QCOMPARE(m.isUsed({"甲仓", "P1"}), refused);
        if (refused) {
            const QString before = stock("甲仓", "P1");
            try {
                m.remove({"甲仓", "P1"});
                QFAIL("deleted");
            } catch (const Error& e) {
                QCOMPARE(e.kind(), Error::Kind::Invalid);
                QCOMPARE(e.message(), StockMaintenance::kInUse);
            }
            // A refused deletion leaves the record exactly as it was.
            QCOMPARE(stock("甲仓", "P1"), before);
        } else {
            // The padded warehouse name still finds and deletes 甲仓/P1.
            m.remove({" 甲仓 ", "P1"});
            QCOMPARE(stock("甲仓", "P1"), QStringLiteral("-"));
        }
    }

    // Rows of "qty/low/high" ('-' for empty) and the counts: below 0, above a non-zero upper limit, below a
    // non-zero lower limit.
    void summarize_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("negative");
        QTest::addColumn<int>("aboveHigh");
        QTest::addColumn<int>("belowLow");
        QTest::newRow("negative and below") << "-1/5/0" << 1 << 0 << 1;
        QTest::newRow("negative, no lower limit") << "-3/0/100" << 1 << 0 << 0;
        QTest::newRow("above") << "25/5/20" << 0 << 1 << 0;
        QTest::newRow("on the limits") << "20/5/20;5/5/20" << 0 << 0 << 0;
        QTest::newRow("no limits") << "1000/0/0;0/0/0" << 0 << 0 << 0;
        QTest::newRow("empty quantity is 0") << "-/5/-" << 0 << 0 << 1;
        QTest::newRow("empty limits") << "-2/-/-" << 1 << 0 << 0;
        // Traced: -1/5/0 is negative and below, 25/5/20 is above, 3/5/20 is below, -0.0001/0/1 is
        // negative, and 30/0/20 is above, which gives 2, 2, 2.
        QTest::newRow("several") << "-1/5/0;25/5/20;3/5/20;-0.0001/0/1;30/0/20" << 2 << 2 << 2;
    }
    void summarize()
    {
        QFETCH(QString, rows);
        QFETCH(int, negative);
        QFETCH(int, aboveHigh);
        QFETCH(int, belowLow);
        // All rows share one field-name list in the order SPQTY, SPLOW, SPHI.
        auto names = std::make_shared<QStringList>(QStringList{"SPQTY", "SPLOW", "SPHI"});
        db::Rows list;
        for (const QString& r : rows.split(';')) {
            QList<db::Value> values;
            for (const QString& v : r.split('/'))
                values << (v == "-" ? db::Value() : db::Value(d(v)));
            list << db::Row(names, values);
        }
        const StockMaintenance::Summary s = StockMaintenance::summarize(list);
        QCOMPARE(s.negative, negative);
        QCOMPARE(s.aboveHigh, aboveHigh);
        QCOMPARE(s.belowLow, belowLow);
    }

    void hasWarnings()
    {
        // P1 has an upper limit of 10; P2 starts with no limits.
        product("P1", "1", "0", "10");
        product("P2", "1", "0", "0");
        StockMaintenance m(con());
        QVERIFY(!m.hasWarnings());
        QVERIFY(post(BillKind::StockIn, save(BillKind::StockIn, "甲仓", {line("P1", "10", "1"), line("P2", "500", "1")}), true));
        QVERIFY(!m.hasWarnings()); // on the upper limit; no limits
        QVERIFY(post(BillKind::StockOut, save(BillKind::StockOut, "乙仓", {line("P2", "3", "1")}), true));
        QVERIFY(!m.hasWarnings()); // −3 without a lower limit
        QVERIFY(post(BillKind::StockIn, save(BillKind::StockIn, "乙仓", {line("P1", "11", "1")}), true));
        QVERIFY(m.hasWarnings()); // 11 above 10 in 乙仓
        ProductStore(con()).setInUse({"P1"}, false);
        // A product out of use gives no warning even above its limit.
        QVERIFY(!m.hasWarnings());
        ProductStore(con()).setInUse({"P1"}, true);
        ProductStore(con()).setHigh({"P1"}, Decimal());
        QVERIFY(!m.hasWarnings());
        ProductStore(con()).setLow({"P2"}, d("1"));
        QVERIFY(m.hasWarnings()); // P2 −3 below 1 in 乙仓
    }
};

QTEST_GUILESS_MAIN(TestStockMaintenance)
#include "tst_stockmaintenance.moc"

/*
 * Tests the bill list query against a real account set. initTestCase creates a temporary home and
 * opens a local session. It then saves seven bills of four kinds and changes their audit,
 * settlement and money columns with direct SQL, so every case below has a known answer. The test
 * slots share the session and the short-name-to-code map that it fills. They check filtering by
 * kind, date, state, settlement and field, that searched values travel only as parameters, the
 * refusal of fields that cannot be searched, the derived NOGET amount, paging, the order of lines
 * and BillSearch::monthOf.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/bills/BillListQuery.h"
#include "services/bills/BillStore.h"
#include "services/session/Session.h"

#include <QHash>
#include <QTest>

using namespace qv;

// Registering these enums lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(qv::BillKind)
Q_DECLARE_METATYPE(qv::BillState)
Q_DECLARE_METATYPE(qv::SettledFilter)

class TestBillListQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> m_home;
    // Opened in initTestCase and used by every slot through con().
    std::unique_ptr<Session> m_session;
    QHash<QString, QString> m_codes; // short name -> bill code
    db::Connection& con() { return m_session->connection(); }

    // One fixture bill: the short name used in expectations, its kind and date, the searchable
    // header texts and how many lines to create.
    struct Spec
    {
        const char* name;
        BillKind kind;
        QDate date;
        QString billMan;
        QString cusName;
        QString note;
        // Number of lines to generate; line i gets quantity i.
        int lines;
    };

    // Saves one bill through BillStore::saveNew and records the returned code under the spec's
    // short name. Every bill gets the same warehouses, 100 due and 30 paid, so only the spec
    // fields set the bills apart.
    void store(const Spec& s)
    {
        Bill b;
        b.header.kind = s.kind;
        b.header.date = s.date;
        b.header.billMan = s.billMan;
        b.header.cusName = s.cusName;
        b.header.note = s.note;
        b.header.warehouse = QStringLiteral("总仓");
        b.header.outWarehouse = QStringLiteral("总仓");
        // The receiving warehouse is what the "transfer by receiving warehouse" case finds on d1.
        b.header.inWarehouse = QStringLiteral("分仓");
        b.header.ysMoney = Decimal::fromInt(100);
        b.header.getedMoney = Decimal::fromInt(30);
        for (int i = 1; i <= s.lines; ++i) {
            BillLine l;
            l.sh = i;
            l.spCode = QStringLiteral("P%1").arg(s.lines + 1 - i); // codes in reverse of the line order
            l.spName = QStringLiteral("商品");
            l.qty = Decimal::fromInt(i);
            b.lines.append(l);
        }
        m_codes.insert(QString::fromLatin1(s.name),
                       BillStore(con()).saveNew(b, QStringLiteral("admin"), s.date));
    }

    // Turns result rows back into short names joined by commas. This lets expectations read as
    // "r4,r2,r1" instead of generated codes. A code not in the map shows as "?", and the code is
    // trimmed so trailing blanks do not stop the match.
    QString names(const db::Rows& rows)
    {
        QStringList out;
        for (const db::Row& r : rows)
            out << m_codes.key(r.text(QStringLiteral("BILLCODE")).trimmed(), QStringLiteral("?"));
        return out.join(QLatin1Char(','));
    }

private Q_SLOTS:
    // Qt Test runs this before any test slot, so the fixture and m_codes exist for all of them.
    void initTestCase()
    {
        m_home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*m_home, QStringLiteral("set"));
        m_session = std::make_unique<Session>(m_home->path());
        m_session->openLocal(QStringLiteral("set"));
        const QList<Spec> specs = {
            {"r1", BillKind::StockIn, QDate(2024, 3, 5), "张三", "O'Brien 商行", "A1 first", 2},
            {"r2", BillKind::StockIn, QDate(2024, 3, 20), "李四", "华东", "100%纯 XA1", 1},
            {"r3", BillKind::StockIn, QDate(2024, 4, 1), "张三", "O'Brien", "", 1},
            {"r4", BillKind::StockIn, QDate(2024, 3, 31), "王五", "华东_分", "", 1},
            {"c1", BillKind::StockOut, QDate(2024, 3, 10), "张三", "O'Brien", "", 1},
            {"d1", BillKind::Transfer, QDate(2024, 3, 10), "张三", "", "", 3},
            {"p1", BillKind::StockCount, QDate(2024, 3, 10), "李四", "", "", 1},
        };
        // Saving happens before the SQL updates below, which look the bills up by the codes stored
        // here.
        for (const Spec& s : specs)
            store(s);
        // r1 audited and settled, r3 audited not settled, c1 audited; r4 has no amount due.
        con().exec(QStringLiteral("UPDATE BUSBILL SET ISSH=TRUE, ISOVER=TRUE WHERE BILLCODE=?"),
                   {m_codes["r1"]});
        // After these updates, among stock-in bills r1 and r3 are audited and only r1 is settled.
        con().exec(QStringLiteral("UPDATE BUSBILL SET ISSH=TRUE WHERE BILLCODE IN (?, ?)"),
                   {m_codes["r3"], m_codes["c1"]});
        // With the amount due set to NULL, r4 yields a null NOGET. With the paid amount set to
        // NULL, r2's NOGET becomes 100 - 0.
        con().exec(QStringLiteral("UPDATE BUSBILL SET YSMONEY=NULL WHERE BILLCODE=?"), {m_codes["r4"]});
        con().exec(QStringLiteral("UPDATE BUSBILL SET GETEDMONEY=NULL WHERE BILLCODE=?"), {m_codes["r2"]});
        // The transfer bill is updated in DBBILL rather than BUSBILL. Being audited, it drops out
        // of the "transfer unaudited" case.
        con().exec(QStringLiteral("UPDATE DBBILL SET ISSH=TRUE WHERE BILLCODE=?"), {m_codes["d1"]});
    }
    // The session is released before the temporary home it was opened in.
    void cleanupTestCase()
    {
        m_session.reset();
        m_home.reset();
    }

    void search_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("like");
        QTest::addColumn<BillState>("state");
        QTest::addColumn<SettledFilter>("settled");
        // The dates in these rows give the same order. The full stock-in list is r3 (Apr 1), r4
        // (Mar 31), r2 (Mar 20), r1 (Mar 5).
        QTest::addColumn<QString>("expected"); // newest code first

        const QDate mar1(2024, 3, 1), mar31(2024, 3, 31), apr30(2024, 4, 30);
        const auto all = BillState::All;
        const auto none = SettledFilter::None;
        const auto in = BillKind::StockIn;
        // r3 is dated April 1, so a March range leaves it out. The other kinds' bills are also
        // dated in March but never appear.
        QTest::newRow("march, stock-in only") << in << mar1 << mar31 << ""
                                              << "" << false << all << none << "r4,r2,r1";
        QTest::newRow("both ends included") << in << QDate(2024, 3, 5) << QDate(2024, 3, 20) << ""
                                            << "" << false << all << none << "r2,r1";
        QTest::newRow("two months") << in << mar1 << apr30 << ""
                                    << "" << false << all << none << "r3,r4,r2,r1";
        QTest::newRow("stock-out kind") << BillKind::StockOut << mar1 << mar31 << ""
                                        << "" << false << all << none << "c1";
        QTest::newRow("transfer kind") << BillKind::Transfer << mar1 << mar31 << ""
                                       << "" << false << all << none << "d1";
        QTest::newRow("count kind") << BillKind::StockCount << mar1 << mar31 << ""
                                    << "" << false << all << none << "p1";
        // Comfir keeps audited bills (r1, r3) and Cancel keeps the rest (r4, r2).
        QTest::newRow("audited") << in << mar1 << apr30 << ""
                                 << "" << false << BillState::Comfir << none << "r3,r1";
        QTest::newRow("unaudited") << in << mar1 << apr30 << ""
                                   << "" << false << BillState::Cancel << none << "r4,r2";
        QTest::newRow("transfer unaudited") << BillKind::Transfer << mar1 << mar31 << ""
                                            << "" << false << BillState::Cancel << none << "";
        QTest::newRow("settled") << in << mar1 << apr30 << ""
                                 << "" << false << BillState::Comfir << SettledFilter::Settled << "r1";
        QTest::newRow("unsettled") << in << mar1 << apr30 << ""
                                   << "" << false << BillState::Comfir << SettledFilter::Unsettled << "r3";
        // The count bill is not settled, yet it still appears, so the settled filter has no effect
        // for this kind.
        QTest::newRow("settled ignored for counts") << BillKind::StockCount << mar1 << mar31 << ""
                                                    << "" << false << all << SettledFilter::Settled << "p1";
        // The field names vary in case from row to row and are still accepted. An exact match on
        // "O'Brien" finds r3 but not r1, whose partner is "O'Brien 商行". With contains, both match,
        // but c1 does not because it is a stock-out bill.
        QTest::newRow("exact with a quote") << in << mar1 << apr30 << "CusName"
                                            << "O'Brien" << false << all << none << "r3";
        QTest::newRow("contains with a quote") << in << mar1 << apr30 << "cusname"
                                               << "O'Brien" << true << all << none << "r3,r1";
        QTest::newRow("contains A1") << in << mar1 << apr30 << "BillNote"
                                     << "A1" << true << all << none << "r2,r1";
        // Contains treats % and _ in the value as plain characters. "%" alone finds nothing,
        // because no partner name holds a percent sign, whereas a wildcard would match every bill.
        QTest::newRow("percent matches itself") << in << mar1 << apr30 << "BillNote"
                                                << "0%纯" << true << all << none << "r2";
        QTest::newRow("underscore matches itself") << in << mar1 << apr30 << "CusName"
                                                   << "东_" << true << all << none << "r4";
        QTest::newRow("percent is no wildcard") << in << mar1 << apr30 << "CusName"
                                                << "%" << true << all << none << "";
        // Surrounding blanks are trimmed before an exact match. A value that is all blanks drops
        // the field condition entirely.
        QTest::newRow("value trimmed") << in << mar1 << apr30 << "BILLMan"
                                       << "  张三 " << false << all << none << "r3,r1";
        QTest::newRow("blank value ignores the field") << in << mar1 << mar31 << "BILLMan"
                                                       << "  " << false << all << none << "r4,r2,r1";
        QTest::newRow("field with state") << in << mar1 << apr30 << "BILLMan"
                                          << "张三" << false << BillState::Cancel << none << "";
        QTest::newRow("transfer by receiving warehouse") << BillKind::Transfer << mar1 << mar31 << "INCK"
                                                         << "分仓" << false << all << none << "d1";
        // Expects the generated stock-count code to contain this text.
        QTest::newRow("code contains") << BillKind::StockCount << mar1 << mar31 << "BillCode"
                                       << "PD.2024" << true << all << none << "p1";
    }
    // Each row is first checked for its result. Then the SQL text built for the same search must
    // not contain the trimmed value or the year. This shows that both field values and dates are
    // bound as parameters.
    void search()
    {
        QFETCH(BillKind, kind);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, like);
        QFETCH(BillState, state);
        QFETCH(SettledFilter, settled);
        QFETCH(QString, expected);
        BillSearch s;
        s.beginDate = begin;
        s.endDate = end;
        s.fieldName = field;
        s.fieldValue = value;
        s.like = like;
        s.state = state;
        s.settled = settled;
        BillListQuery query(con(), kind);
        QCOMPARE(names(query.page(s, 0, 50).rows), expected);
        // Every searched value travels as a parameter: the text holds none of them.
        const BillListQuery::Statement st = query.headers(s);
        // An empty value is skipped, since every string contains it.
        if (!value.trimmed().isEmpty())
            QVERIFY(!st.sql.contains(value.trimmed()));
        QVERIFY(!st.sql.contains(QStringLiteral("2024")));
    }

    // Fields outside the searchable set for a kind must be refused. This covers a flag column, an
    // expression, and columns that exist on other kinds only.
    void unknownFieldRefused_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::newRow("not searchable") << BillKind::StockIn << "ISSH";
        QTest::newRow("injection") << BillKind::StockIn << "BILLCODE=BILLCODE OR 1";
        QTest::newRow("partner on a transfer") << BillKind::Transfer << "CUSNAME";
        QTest::newRow("in warehouse on a count") << BillKind::StockCount << "INCK";
    }
    void unknownFieldRefused()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, field);
        BillSearch s = BillSearch::monthOf(QDate(2024, 3, 1));
        s.fieldName = field;
        s.fieldValue = QStringLiteral("x");
        // headers must throw an Error of kind Invalid. Returning normally fails the case.
        try {
            BillListQuery(con(), kind).headers(s);
            QFAIL("accepted");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), Error::Kind::Invalid);
        }
    }

    // NOGET is the amount due minus the amount paid, with NULL paid counted as 0. For r1 that is
    // 100 - 30 = 70.0000. When nothing is due, NOGET is NULL, shown here as "null".
    void noGet_data()
    {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("noGet"); // "null" for none
        QTest::newRow("due minus paid") << "r1"
                                        << "70.0000";
        QTest::newRow("paid empty counts as 0") << "r2"
                                                << "100.0000";
        QTest::newRow("no amount due") << "r4"
                                       << "null";
    }
    void noGet()
    {
        QFETCH(QString, bill);
        QFETCH(QString, noGet);
        const auto row = BillListQuery(con(), BillKind::StockIn).headerRow(m_codes[bill]);
        QVERIFY(row);
        QCOMPARE(row->isNull(QStringLiteral("NOGET")) ? QStringLiteral("null")
                                                      : row->decimal("NOGET").toString(),
                 noGet);
        // The same value in the list's rows.
        BillSearch s = BillSearch::monthOf(QDate(2024, 3, 1));
        // The page rows must carry the same NOGET as headerRow. Bills missing from the March page
        // are simply not compared.
        for (const db::Row& r : BillListQuery(con(), BillKind::StockIn).page(s, 0, 50).rows)
            if (r.text("BILLCODE").trimmed() == m_codes[bill])
                QCOMPARE(r.isNull("NOGET") ? QStringLiteral("null") : r.decimal("NOGET").toString(), noGet);
    }

    // Transfer header rows have no NOGET column but do have INCK. An unknown code gives an empty
    // result rather than a row.
    void noGetOnlyForBusinessBills()
    {
        const auto row = BillListQuery(con(), BillKind::Transfer).headerRow(m_codes["d1"]);
        QVERIFY(row);
        QVERIFY(!row->has(QStringLiteral("NOGET")));
        QVERIFY(row->has(QStringLiteral("INCK")));
        QVERIFY(!BillListQuery(con(), BillKind::Transfer).headerRow(QStringLiteral("DB.none")));
    }

    // The whole year's stock-in list is r3,r4,r2,r1. In these cases full is true only when the
    // page holds pageSize rows, as with index 1 and size 2. Index 1 with size 3 returns only r1,
    // and index 2 with size 2 returns nothing.
    void paging_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("full");
        QTest::newRow("first") << 0 << 2 << "r3,r4" << true;
        QTest::newRow("second") << 1 << 2 << "r2,r1" << true;
        QTest::newRow("past the end") << 2 << 2 << "" << false;
        QTest::newRow("short last page") << 1 << 3 << "r1" << false;
    }
    void paging()
    {
        QFETCH(int, pageIndex);
        QFETCH(int, pageSize);
        QFETCH(QString, expected);
        QFETCH(bool, full);
        BillSearch s;
        s.beginDate = QDate(2024, 1, 1);
        s.endDate = QDate(2024, 12, 31);
        const PagedQuery::Page page = BillListQuery(con(), BillKind::StockIn).page(s, pageIndex, pageSize);
        QCOMPARE(names(page.rows), expected);
        QCOMPARE(page.full, full);
    }

    void linesInLineOrder_data()
    {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("codes");
        QTest::newRow("two stock-in lines") << BillKind::StockIn << "r1"
                                            << "P2,P1";
        QTest::newRow("three transfer lines") << BillKind::Transfer << "d1"
                                              << "P3,P2,P1";
        QTest::newRow("count line") << BillKind::StockCount << "p1"
                                    << "P1";
        QTest::newRow("unknown bill") << BillKind::StockIn << "nothing"
                                      << "";
    }
    // Lines must come back in line order whatever their codes are. Two blanks are appended to the
    // bill code to show that trailing blanks in the code are tolerated. An unknown short name is
    // passed through unchanged, and such a bill has no lines.
    void linesInLineOrder()
    {
        QFETCH(BillKind, kind);
        QFETCH(QString, bill);
        QFETCH(QString, codes);
        QStringList got;
        for (const db::Row& r :
             BillListQuery(con(), kind).lines(m_codes.value(bill, bill) + QStringLiteral("  ")))
            got << r.text("SPCODE").trimmed();
        QCOMPARE(got.join(QLatin1Char(',')), codes);
    }

    // monthOf covers the first to the last day of the given day's month, including February 29 in
    // a leap year. It leaves the state at All and sets no field and no contains search.
    void monthOf_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::newRow("leap february") << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("february") << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("december") << QDate(2024, 12, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    }
    void monthOf()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        const BillSearch s = BillSearch::monthOf(day);
        QCOMPARE(s.beginDate, begin);
        QCOMPARE(s.endDate, end);
        QCOMPARE(s.state, BillState::All);
        QVERIFY(s.fieldName.isEmpty());
        QVERIFY(!s.like);
    }
};

QTEST_GUILESS_MAIN(TestBillListQuery)
#include "tst_billlistquery.moc"

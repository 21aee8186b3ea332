/*
 * Tests the bill line calculator, which works on grid rows held as lists of string cells. Column 0
 * is the row number and column 1 the product code. In priced rows, columns 8 to 12 are quantity,
 * price, discount, discounted price and amount; transfer rows use columns 8 to 10 for quantity,
 * price and amount; count rows use them for book quantity, counted quantity and difference.
 * Formats holds patterns whose decimal places decide the rounding. Besides the grid work (forward
 * and backward calculation, totals, whole-bill discounts, scan merging, deleting and numbering
 * rows), it tests the exact Decimal path that completes a stored line.
 */
#include "services/bills/BillLineCalc.h"

#include <QTest>

using qv::BillLineCalc;
using Cells = BillLineCalc::Cells;

namespace {

// A priced row: code P1 and the cells 8 … 12 as given.
QStringList pricedRow(const QString& qty, const QString& price, const QString& disc, const QString& discPrice,
                      const QString& amount)
{
    // Every other cell stays empty, so only the cells a test fills affect the calculation.
    QStringList r(BillLineCalc::PricedColumns);
    r[0] = "1";
    r[1] = "P1";
    r[2] = "商品";
    r[8] = qty;
    r[9] = price;
    r[10] = disc;
    r[11] = discPrice;
    r[12] = amount;
    return r;
}

// A blank code makes a free row, which totals skip and firstFreeRow finds.
QStringList codeRow(int number, const QString& code, int columns = BillLineCalc::PricedColumns)
{
    QStringList r(columns);
    r[0] = QString::number(number);
    r[1] = code;
    return r;
}

} // namespace

class TestBillLineCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pricedLine_data()
    {
        for (const char* c : {"qty", "price", "disc", "discPrice", "amount"})
            QTest::addColumn<QString>(c);
        // column is the cell being edited; priceSet is the price pattern, whose places round the
        // discounted price.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("priceSet");
        QTest::addColumn<QString>("wantQty");
        QTest::addColumn<QString>("wantPrice");
        QTest::addColumn<QString>("wantDisc");
        QTest::addColumn<QString>("wantDiscPrice");
        QTest::addColumn<QString>("wantAmount");

        // Editing the quantity calculates forward: 10.00 × 0.9 = 9.00 at the pattern's two places,
        // then 3 × 9.00 = 27.00.
        QTest::newRow("3 x 10.00 x 0.9") << "3"
                                         << "10.00"
                                         << "0.9"
                                         << ""
                                         << "" << 8 << "0.00"
                                         << "3"
                                         << "10.00"
                                         << "0.9"
                                         << "9.00"
                                         << "27.00";
        // Editing the amount works back: 30 / 3 = 10.00 discounted, 10.00 / 0.9 = 11.11 price; the
        // typed amount is kept as "30".
        QTest::newRow("typing amount 30 works back") << "3"
                                                     << "10.00"
                                                     << "0.9"
                                                     << "9.00"
                                                     << "30" << 12 << "0.00"
                                                     << "3"
                                                     << "11.11"
                                                     << "0.9"
                                                     << "10.00"
                                                     << "30";
        // The price cell keeps 3.333 as typed, but the amount uses the rounded 3.33: 3 × 3.33 =
        // 9.99, where 3 × 3.333 would give 10.00.
        QTest::newRow("3.333 shows 3.33, amount 9.99") << "3"
                                                       << "3.333"
                                                       << "1"
                                                       << ""
                                                       << "" << 9 << "0.00"
                                                       << "3"
                                                       << "3.333"
                                                       << "1"
                                                       << "3.33"
                                                       << "9.99";
        // 0.335 rounds to 0.34, and 100 × 0.34 = 34.00, not 33.50.
        QTest::newRow("amount follows the rounded price") << "100"
                                                          << "0.335"
                                                          << "1"
                                                          << ""
                                                          << "" << 9 << "0.00"
                                                          << "100"
                                                          << "0.335"
                                                          << "1"
                                                          << "0.34"
                                                          << "34.00";
        // Working back with quantity 0 would divide by zero, so the quantity becomes 1.00 and 20 /
        // 1 / 1 gives 20.00 for both prices.
        QTest::newRow("amount on quantity 0 sets 1") << "0"
                                                     << "5"
                                                     << "1"
                                                     << ""
                                                     << "20" << 12 << "0.00"
                                                     << "1.00"
                                                     << "20.00"
                                                     << "1"
                                                     << "20.00"
                                                     << "20";
        // A discount of 0 is likewise set to 1, giving 10 / 2 / 1 = 5.00.
        QTest::newRow("amount with discount 0 sets 1") << "2"
                                                       << "5"
                                                       << "0"
                                                       << ""
                                                       << "10" << 12 << "0.00"
                                                       << "2"
                                                       << "5.00"
                                                       << "1"
                                                       << "5.00"
                                                       << "10";
        QTest::newRow("column 12 with blank amount calculates forward") << "2"
                                                                        << "4"
                                                                        << "0.5"
                                                                        << ""
                                                                        << "" << 12 << "0.00"
                                                                        << "2"
                                                                        << "4"
                                                                        << "0.5"
                                                                        << "2.00"
                                                                        << "4.00";
        // An unreadable quantity is treated as 0 for the amount, but the cell keeps what was
        // typed.
        QTest::newRow("unreadable quantity counts as 0") << "x"
                                                         << "4"
                                                         << "1"
                                                         << ""
                                                         << "" << 8 << "0.00"
                                                         << "x"
                                                         << "4"
                                                         << "1"
                                                         << "4.00"
                                                         << "0.00";
        // A blank discount leaves every cell of the row as it was.
        QTest::newRow("row without discount is left alone") << "2"
                                                            << "4"
                                                            << ""
                                                            << ""
                                                            << "" << 8 << "0.00"
                                                            << "2"
                                                            << "4"
                                                            << ""
                                                            << ""
                                                            << "";
        // A three-place price pattern gives 1.2345 → 1.235; 3 × 1.235 = 3.705 rounds to 3.71 at
        // two places.
        QTest::newRow("price format with three places") << "3"
                                                        << "1.2345"
                                                        << "1"
                                                        << ""
                                                        << "" << 8 << "0.000"
                                                        << "3"
                                                        << "1.2345"
                                                        << "1"
                                                        << "1.235"
                                                        << "3.71";
    }
    void pricedLine()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, disc);
        QFETCH(QString, discPrice);
        QFETCH(QString, amount);
        QFETCH(int, column);
        QFETCH(QString, priceSet);
        BillLineCalc::Formats f;
        f.price = priceSet;
        Cells rows{pricedRow(qty, price, disc, discPrice, amount)};
        // The second and third arguments are the current row and the edited column.
        BillLineCalc::pricedLines(rows, 0, column, f);
        QTEST(rows[0][8], "wantQty");
        QTEST(rows[0][9], "wantPrice");
        QTEST(rows[0][10], "wantDisc");
        QTEST(rows[0][11], "wantDiscPrice");
        QTEST(rows[0][12], "wantAmount");
    }

    // The exact arithmetic both doors of a bill use: one rounding, half away from zero, to the decimals of
    // the price and money patterns.
    void exactLine_data()
    {
        // Results print with four places because that is how Decimal prints, whatever the rounding
        // was.
        for (const char* c : {"qty", "price", "disc", "priceSet", "moneySet", "wantDiscPrice", "wantAmount"})
            QTest::addColumn<QString>(c);
        // 9.99 × 0.85 = 8.4915 → 8.49; 3 × 8.49 = 25.47.
        QTest::newRow("3 x 9.99 at 0.85, two places") << "3"
                                                      << "9.99"
                                                      << "0.85"
                                                      << "0.00"
                                                      << "0.00"
                                                      << "8.4900"
                                                      << "25.4700";
        // 8.4915 → 8.492 at three places; 3 × 8.492 = 25.476 → 25.5 at the money pattern's one
        // place.
        QTest::newRow("three and one places") << "3"
                                              << "9.99"
                                              << "0.85"
                                              << "0.000"
                                              << "#,##0.0"
                                              << "8.4920"
                                              << "25.5000";
        // Empty patterns set no places, so 8.4915 and 3 × 8.4915 = 25.4745 are kept whole.
        QTest::newRow("every place, nothing rounds") << "3"
                                                     << "9.99"
                                                     << "0.85"
                                                     << ""
                                                     << ""
                                                     << "8.4915"
                                                     << "25.4745";
        // 0.0099 x 0.5 = 0.00495: rounded once to two places it is 0.00 (0.0050 first would give 0.01)
        QTest::newRow("one rounding, not two") << "2"
                                               << "0.0099"
                                               << "0.5"
                                               << "0.00"
                                               << "0.00"
                                               << "0.0000"
                                               << "0.0000";
        // 2.5 × 0.333 = 0.8325 is a half and goes away from zero to 0.833; −1 × 0.833 rounds to −1
        // at zero places.
        QTest::newRow("negative halves away from zero") << "-1"
                                                        << "2.5"
                                                        << "0.333"
                                                        << "0.000"
                                                        << "0."
                                                        << "0.8330"
                                                        << "-1.0000";
    }
    void exactLine()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, disc);
        QFETCH(QString, priceSet);
        QFETCH(QString, moneySet);
        using qv::Decimal;
        // The middle pattern is fixed at zero places; the price and money patterns come from the
        // row.
        const BillLineCalc::Formats f{priceSet, QStringLiteral("0."), moneySet};
        qv::BillLine l;
        l.qty = Decimal::parse(qty);
        l.price = Decimal::parse(price);
        l.discount = Decimal::parse(disc);
        BillLineCalc::completeLine(qv::BillKind::StockIn, l, f, false, false);
        QTEST(l.discPrice.toString(), "wantDiscPrice");
        QTEST(l.amount.toString(), "wantAmount");
        // a transfer line multiplies the price itself; a given amount is kept
        qv::BillLine t = l;
        t.price = l.discPrice;
        // A transfer line has no discount, so with the discounted price as its price the same
        // amount must come out.
        BillLineCalc::completeLine(qv::BillKind::Transfer, t, f, false, false);
        QTEST(t.amount.toString(), "wantAmount");
        t.amount = Decimal::parse("7.77777");
        // With the last flag true, the amount already on the line is kept rather than
        // recalculated; it comes back as 7.7778.
        BillLineCalc::completeLine(qv::BillKind::StockOut, t, f, false, true);
        QCOMPARE(t.amount.toString(), QStringLiteral("7.7778"));
    }

    void costAmountAndWorkingBack()
    {
        using qv::Decimal;
        // the cost amount is half to even at the fourth place: 1.5 x 0.0003 = 0.00045 -> 0.0004
        QCOMPARE(BillLineCalc::costAmount(Decimal::parse("1.5"), Decimal::parse("0.0003")).toString(),
                 QStringLiteral("0.0004"));
        QCOMPARE(BillLineCalc::costAmount(Decimal::parse("1.5"), Decimal::parse("0.0001")).toString(),
                 QStringLiteral("0.0002"));
        const BillLineCalc::Formats f;
        // priceFrom divides amount by quantity at the default two places: 10 / 3 = 3.33; a zero
        // quantity gives 0 instead of failing.
        QCOMPARE(BillLineCalc::priceFrom(Decimal::fromInt(10), Decimal::fromInt(3), f).toString(),
                 QStringLiteral("3.3300"));
        QCOMPARE(BillLineCalc::priceFrom(Decimal::fromInt(10), Decimal(), f).toString(),
                 QStringLiteral("0.0000"));
        // a cell holds plain digits with at least the pattern's places, and never fewer than the value has
        QCOMPARE(BillLineCalc::cellText(Decimal::parse("1234.5"), 2), QStringLiteral("1234.50"));
        QCOMPARE(BillLineCalc::cellText(Decimal::parse("1.234"), 2), QStringLiteral("1.234"));
        QCOMPARE(BillLineCalc::cellText(Decimal::fromInt(3), 0), QStringLiteral("3"));
    }

    // Row 0 is current and its amount matches 3 × 10.00, so its price stays; row 1's amount of 99
    // is not worked back but replaced by 2 × 10.00.
    void onlyTheCurrentRowWorksBack()
    {
        BillLineCalc::Formats f;
        Cells rows{pricedRow("3", "10", "1", "10.00", "30.00"), pricedRow("2", "10", "1", "10.00", "99")};
        BillLineCalc::pricedLines(rows, 0, 12, f);
        QCOMPARE(rows[0][11], QStringLiteral("10.00"));
        QCOMPARE(rows[1][12], QStringLiteral("20.00")); // the other row follows its price
    }

    // amountDue subtracts the bill discount from the money total: 37.50 − 7.5 = 30.00; an
    // unreadable discount counts as 0, and a discount above the total gives a negative 37.50 − 40
    // = −2.50.
    void pricedTotalsAndAmountDue_data()
    {
        QTest::addColumn<QString>("billDiscount");
        QTest::addColumn<QString>("wantDue");
        QTest::newRow("no discount") << ""
                                     << "37.50";
        QTest::newRow("discount 7.5") << "7.5"
                                      << "30.00";
        QTest::newRow("unreadable discount counts as 0") << "abc"
                                                         << "37.50";
        QTest::newRow("discount above the total") << "40"
                                                  << "-2.50";
    }
    void pricedTotalsAndAmountDue()
    {
        QFETCH(QString, billDiscount);
        BillLineCalc::Formats f;
        // Totals skip the row without a price and the row without a code: quantity 3 + 1.5 = 4.50
        // and money 27.00 + 10.50 = 37.50.
        Cells rows{pricedRow("3", "10", "0.9", "9.00", "27.00"), pricedRow("1.5", "7", "1", "7.00", "10.50"),
                   pricedRow("4", "", "1", "", "")}; // no price: not counted
        rows.append(codeRow(4, ""));
        const BillLineCalc::Totals t = BillLineCalc::pricedTotals(rows, f);
        QCOMPARE(t.qty, QStringLiteral("4.50"));
        QCOMPARE(t.money, QStringLiteral("37.50"));
        QTEST(BillLineCalc::amountDue(t.money, billDiscount, f), "wantDue");
    }

    void wholeBillDiscount()
    {
        BillLineCalc::Formats f;
        Cells rows{pricedRow("2", "10", "1", "", ""), codeRow(2, ""), pricedRow("1", "5", "1", "", "")};
        // The trimmed discount goes into column 10 of each row that has a code; the free row's
        // cell stays empty.
        BillLineCalc::applyWholeDiscount(rows, QStringLiteral(" 0.8 "));
        QCOMPARE(rows[0][10], QStringLiteral("0.8"));
        QCOMPARE(rows[1][10], QString());
        QCOMPARE(rows[2][10], QStringLiteral("0.8"));
        // −1 for both row and column means no edited cell, so every row calculates forward: 2 × 10
        // × 0.8 = 16.00 and 1 × 5 × 0.8 = 4.00.
        BillLineCalc::pricedLines(rows, -1, -1, f);
        QCOMPARE(rows[0][12], QStringLiteral("16.00"));
        QCOMPARE(rows[2][12], QStringLiteral("4.00"));
    }

    void transferLine_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("wantQty");
        QTest::addColumn<QString>("wantPrice");
        QTest::addColumn<QString>("wantAmount");
        // Forward: 5 × 12 = 60.00.
        QTest::newRow("5 at 12") << "5"
                                 << "12"
                                 << "" << 9 << "5"
                                 << "12"
                                 << "60.00";
        // Editing the amount (column 10) works back: 10 / 3 = 3.33, keeping the typed amount.
        QTest::newRow("amount works the price back") << "3"
                                                     << "1"
                                                     << "10" << 10 << "3"
                                                     << "3.33"
                                                     << "10";
        // As with priced rows, quantity 0 becomes 1.00 so that 8 / 1 = 8.00.
        QTest::newRow("amount on quantity 0") << "0"
                                              << "1"
                                              << "8" << 10 << "1.00"
                                              << "8.00"
                                              << "8";
        // With no price, nothing is calculated in either direction.
        QTest::newRow("no price: untouched") << "3"
                                             << ""
                                             << "10" << 10 << "3"
                                             << ""
                                             << "10";
    }
    void transferLine()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QFETCH(int, column);
        QStringList r = codeRow(1, "P1", BillLineCalc::TransferColumns);
        r[8] = qty;
        r[9] = price;
        r[10] = amount;
        Cells rows{r};
        BillLineCalc::transferLines(rows, 0, column, BillLineCalc::Formats());
        QTEST(rows[0][8], "wantQty");
        QTEST(rows[0][9], "wantPrice");
        QTEST(rows[0][10], "wantAmount");
    }

    void transferTotals()
    {
        Cells rows;
        for (auto [q, p] : {std::pair{"5", "12"}, std::pair{"2.5", "2"}}) {
            // Rows have 12 cells and codes P0 and P1; only columns 8 and 9 are filled before
            // calculating.
            QStringList r = codeRow(rows.size() + 1, "P" + QString::number(rows.size()), 12);
            r[8] = q;
            r[9] = p;
            rows.append(r);
        }
        // The amounts are filled first (5 × 12 = 60.00 and 2.5 × 2 = 5.00), so the totals are 7.50
        // and 65.00.
        BillLineCalc::transferLines(rows, -1, -1, BillLineCalc::Formats());
        const BillLineCalc::Totals t = BillLineCalc::transferTotals(rows, BillLineCalc::Formats());
        QCOMPARE(t.qty, QStringLiteral("7.50"));
        QCOMPARE(t.money, QStringLiteral("65.00"));
    }

    void countDifference_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("want");
        // The difference is counted minus book: 5 − 8 = −3.00, 12.5 − 8 = 4.50, and 0 − (−2) =
        // 2.00; a blank count leaves it blank.
        QTest::newRow("shortage") << "8"
                                  << "5"
                                  << "-3.00";
        QTest::newRow("surplus") << "8"
                                 << "12.5"
                                 << "4.50";
        QTest::newRow("no count yet") << "8"
                                      << ""
                                      << "";
        QTest::newRow("negative book") << "-2"
                                       << "0"
                                       << "2.00";
    }
    void countDifference()
    {
        QFETCH(QString, book);
        QFETCH(QString, counted);
        QStringList r = codeRow(1, "P1", BillLineCalc::CountColumns);
        r[8] = book;
        r[9] = counted;
        Cells rows{r};
        BillLineCalc::countLines(rows, BillLineCalc::Formats());
        QTEST(rows[0][10], "want");
    }

    void scanMerge()
    {
        BillLineCalc::Formats f;
        Cells rows{codeRow(1, "P1"), codeRow(2, ""), codeRow(3, "P2")};
        rows[0][8] = "1";
        // A matching scan adds 1 to that row's quantity, writes it with two places and returns the
        // row's index; the scanned code is trimmed.
        QCOMPARE(BillLineCalc::mergeScan(rows, " P1 ", f), 0);
        QCOMPARE(rows[0][8], QStringLiteral("2.00"));
        // An empty quantity counts as 0, so the first scan of P2 gives 1.00.
        QCOMPARE(BillLineCalc::mergeScan(rows, "P2", f), 2);
        QCOMPARE(rows[2][8], QStringLiteral("1.00"));
        // An unknown code returns −1 and changes no row.
        QCOMPARE(BillLineCalc::mergeScan(rows, "P3", f), -1);
        // firstFreeRow returns the first row with a blank code, and −1 once every row has one.
        QCOMPARE(BillLineCalc::firstFreeRow(rows), 1);
        rows[1][1] = "P3";
        QCOMPARE(BillLineCalc::firstFreeRow(rows), -1);
        QCOMPARE(BillLineCalc::rowOfProduct(rows, ""), -1);
    }

    void deleteKeepsNumbers()
    {
        Cells rows;
        for (int i = 1; i <= 6; ++i)
            rows.append(codeRow(i, i <= 5 ? "P" + QString::number(i) : QString()));
        // Removing index 2 drops P3, and the other rows keep their old numbers, so the numbers
        // skip 3.
        BillLineCalc::deleteRow(rows, 2);
        QCOMPARE(rows.size(), 5);
        QStringList numbers, codes;
        for (const QStringList& r : rows) {
            numbers << r[0];
            codes << r[1];
        }
        QCOMPARE(numbers, QStringList({"1", "2", "4", "5", "6"}));
        QCOMPARE(codes, QStringList({"P1", "P2", "P4", "P5", ""}));
        // clearRows blanks the codes and numbers the rows again from 1, so index 2 reads "3".
        BillLineCalc::clearRows(rows);
        QCOMPARE(rows[2][0], QStringLiteral("3"));
        QCOMPARE(rows[2][1], QString());
        rows[0][0] = "7";
        // numberFrom continues from the given row's number, so 7 at index 0 gives 8 at index 1 and
        // 11 at index 4.
        BillLineCalc::numberFrom(rows, 0);
        QCOMPARE(rows[1][0], QStringLiteral("8"));
        QCOMPARE(rows[4][0], QStringLiteral("11"));
    }
};

// A main with no application object is enough, because the calculator works only on strings and
// Decimals.
QTEST_APPLESS_MAIN(TestBillLineCalc)
#include "tst_billlinecalc.moc"

#pragma once

#include "core/Decimal.h"
#include "services/bills/Bill.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The line arithmetic of bills, in one place for the entry grids and for `qvkc bill add`, and the live
// calculations of the grids on top of it.
//
// The exact part works on values under the FloatSet settings (`Formats`): a price after discount is
// price × discount, an amount is quantity × price (after discount), each rounded once, half away from
// zero, to the decimals that the price or money pattern shows; a price worked back from a typed amount
// is rounded the same way. The cost amount of a line is quantity × cost, half to even at the fourth
// decimal. Nothing else rounds.
//
// The grid part: each line row is a list of cell texts indexed by grid column (column 0 the line number,
// 1 the product code, …). An empty or unreadable number counts as 0 here; saving is stricter. A result is
// written back as its exact value in plain digits (no grouping), with as many decimals as its pattern
// shows; the grid formats it only for display.
class BillLineCalc
{
public:
    using Cells = QList<QStringList>;

    // A number of a line or header that cannot be read, in the grid and in a bill file alike.
    static inline const QString kNotANumber = QStringLiteral("'%1' 不是有效的数字。");

    struct Formats
    {
        QString price = QStringLiteral("0.00"); // PriceSet
        QString count = QStringLiteral("0.00"); // CountSet
        QString money = QStringLiteral("0.00"); // MoneySet
    };

    // Columns of the priced grid (stock-in, stock-out).
    enum PricedColumn {
        PCode = 1,
        PName = 2,
        PQty = 8,
        PPrice = 9,
        PDiscount = 10,
        PDiscPrice = 11,
        PAmount = 12,
        PNote = 13,
        PCost = 14,
        PricedColumns = 15
    };
    // Columns of the transfer grid.
    enum TransferColumn { TQty = 8, TPrice = 9, TAmount = 10, TNote = 11, TransferColumns = 12 };
    // Columns of the stock-count grid.
    enum CountColumn { CBook = 8, CCounted = 9, CDifference = 10, CNote = 11, CountColumns = 12 };

    struct Totals
    {
        QString qty;   // in the quantity format
        QString money; // in the money format
    };

    // Decimals that the patterns show ("0.00" → 2, "0." → 0, "" → 4).
    static int priceDecimals(const Formats& f);
    static int moneyDecimals(const Formats& f);
    // price × discount in the price format's decimals.
    static Decimal discountedPrice(Decimal price, Decimal discount, const Formats& f);
    // qty × unit price in the money format's decimals.
    static Decimal lineAmount(Decimal qty, Decimal unitPrice, const Formats& f);
    // amount ÷ divisor in the price format's decimals; 0 for a zero divisor.
    static Decimal priceFrom(Decimal amount, Decimal divisor, const Formats& f);
    // SPINMONEY: qty × cost price, half to even at the fourth decimal.
    static Decimal costAmount(Decimal qty, Decimal costPrice);
    // Fills what a stock-in, stock-out or transfer line leaves to the calculator: the price after
    // discount (unless `discPriceGiven`) and the amount (unless `amountGiven`, which is kept as given).
    static void completeLine(BillKind kind, BillLine& line, const Formats& f, bool discPriceGiven,
                             bool amountGiven);
    // The plain text a grid cell holds for an exact value rounded to `decimals`.
    static QString cellText(Decimal value, int decimals);

    // The number a cell shows; blank or unreadable text is 0.
    static Decimal number(const QString& text);
    static bool blank(const QString& text) { return text.trimmed().isEmpty(); }

    // Stock-in and stock-out lines. `currentRow` (index into `rows`, -1 for none) and `currentColumn` are
    // the grid's current cell: typing an amount (column 12) works the prices back from it on that row.
    static void pricedLines(Cells& rows, int currentRow, int currentColumn, const Formats& f);
    static Totals pricedTotals(const Cells& rows, const Formats& f);
    // Amount due: the total amount less the discount on the whole bill, in the money format.
    static QString amountDue(const QString& totalMoney, const QString& billDiscount, const Formats& f);
    // "一键打折": the trimmed factor goes into the discount column of every row with a product code.
    static void applyWholeDiscount(Cells& rows, const QString& factor);

    // Transfer lines: typing an amount (column 10) works the unit price back; otherwise the amount follows.
    static void transferLines(Cells& rows, int currentRow, int currentColumn, const Formats& f);
    static Totals transferTotals(const Cells& rows, const Formats& f);

    // Stock-count lines: difference = counted − book.
    static void countLines(Cells& rows, const Formats& f);

    // The row holding `productCode` (trimmed, exact), or -1.
    static int rowOfProduct(const Cells& rows, const QString& productCode);
    // The first row whose product code is blank, or -1 when every row holds a product.
    static int firstFreeRow(const Cells& rows);
    // A repeated scan: raises the quantity column (8 unless told otherwise) of the row that already holds
    // the product by 1 (quantity format). Returns that row, or -1 when the product is not in the grid yet.
    static int mergeScan(Cells& rows, const QString& productCode, const Formats& f, int column = PQty);

    // Removes a row: the rows below move up with every cell, their line numbers included, so the grid has
    // one row less.
    static void deleteRow(Cells& rows, int row);
    // Empties every row and numbers them 1, 2, ….
    static void clearRows(Cells& rows);
    // Numbers the rows after `row` from the number in `row` + 1 (stored lines followed by empty rows).
    static void numberFrom(Cells& rows, int row);
};

} // namespace qv

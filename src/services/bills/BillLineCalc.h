#pragma once

#include "core/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The live calculations of the bill entry grids. The grid is plain text: each line row is a list of
// cell texts indexed by grid column (column 0 the line number, 1 the product code, …). An empty or
// unreadable number counts as 0 here; saving is stricter. Results are written back as text in the
// display patterns of the settings, and a later step reads the text it shows, not the exact value.
class BillLineCalc
{
public:
    using Cells = QList<QStringList>;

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

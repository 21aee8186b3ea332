/*
 * Implements the line arithmetic of bills and the grid updates built on it. The exact functions
 * round a product or quotient once, through roundedQuotient, to the decimals of the price or money
 * pattern, and completeLine applies them to a BillLine. The grid functions read cell text as
 * numbers and skip rows missing the columns they need. They write results back with cellText,
 * which keeps every decimal when a value has more than its pattern shows.
 */
#include "services/bills/BillLineCalc.h"

#include "core/NumberFormat.h"

namespace qv {

namespace {

constexpr auto kRound = Decimal::Rounding::HalfAwayFromZero;

// Reads past the end of a short row as an empty cell.
QString cell(const QStringList& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

void setCell(QStringList& row, int column, const QString& text)
{
    // Pads a short row with empty cells so any column can be written.
    while (row.size() <= column)
        row.append(QString());
    row[column] = text;
}

// True only when every listed column holds non-blank text.
bool filled(const QStringList& row, std::initializer_list<int> columns)
{
    for (int c : columns)
        if (BillLineCalc::blank(cell(row, c)))
            return false;
    return true;
}

// 10^(4 − decimals): the step of a value rounded to `decimals` in ten-thousandths.
Decimal stepOf(int decimals)
{
    qint64 step = 1;
    // For example, 2 decimals give 100, and 4 or more decimals give 1.
    for (int k = qBound(0, decimals, Decimal::Scale); k < Decimal::Scale; ++k)
        step *= 10;
    return Decimal::fromInt(step);
}

// An exact numerator (in units of 1e-8) divided by `divisor` and rounded once to `decimals`: dividing by
// divisor × step rounds at the fourth decimal of the scaled value, which is the wanted place.
Decimal roundedQuotient(Int128 numeratorRaw8, Decimal divisor, int decimals)
{
    const Decimal step = stepOf(decimals);
    // Example with price 12.345 × discount 0.9 = 11.1105 and 2 decimals: the step is 100, 11.1105
    // ÷ 100 = 0.111105 rounds to 0.1111, and × 100 gives 11.11.
    const Decimal scaled = Decimal::divideExact(numeratorRaw8, divisor.mul(step, kRound), kRound);
    return scaled.mul(step, kRound);
}

int countPlaces(const BillLineCalc::Formats& f)
{
    return NumberFormat::decimals(f.count);
}

int pricePlaces(const BillLineCalc::Formats& f)
{
    return BillLineCalc::priceDecimals(f);
}

// The cell text of amount ÷ divisor in the price format.
QString quotient(Decimal a, Decimal b, const BillLineCalc::Formats& f)
{
    return BillLineCalc::cellText(BillLineCalc::priceFrom(a, b, f), pricePlaces(f));
}

// Quantity and amount summed over the rows whose `required` columns are all filled.
BillLineCalc::Totals sumLines(const BillLineCalc::Cells& rows, std::initializer_list<int> required,
                              int qtyColumn, int amountColumn, const BillLineCalc::Formats& f)
{
    // Totals are formatted with the count and money patterns here, unlike cells, which keep exact
    // digits.
    Decimal qty;
    Decimal money;
    for (const QStringList& row : rows) {
        if (!filled(row, required))
            continue;
        qty += BillLineCalc::number(cell(row, qtyColumn));
        money += BillLineCalc::number(cell(row, amountColumn));
    }
    return {qty.format(f.count), money.format(f.money)};
}

} // namespace

int BillLineCalc::priceDecimals(const Formats& f)
{
    return NumberFormat::decimals(f.price);
}

int BillLineCalc::moneyDecimals(const Formats& f)
{
    return NumberFormat::decimals(f.money);
}

Decimal BillLineCalc::discountedPrice(Decimal price, Decimal discount, const Formats& f)
{
    // Dividing by one leaves only the single rounding to the price decimals.
    return roundedQuotient(Decimal::productRaw8(price, discount), Decimal::fromInt(1), priceDecimals(f));
}

Decimal BillLineCalc::lineAmount(Decimal qty, Decimal unitPrice, const Formats& f)
{
    return roundedQuotient(Decimal::productRaw8(qty, unitPrice), Decimal::fromInt(1), moneyDecimals(f));
}

Decimal BillLineCalc::priceFrom(Decimal amount, Decimal divisor, const Formats& f)
{
    // A zero divisor yields zero instead of dividing.
    if (divisor.isZero())
        return Decimal();
    return roundedQuotient(Decimal::productRaw8(amount, Decimal::fromInt(1)), divisor, priceDecimals(f));
}

Decimal BillLineCalc::costAmount(Decimal qty, Decimal costPrice)
{
    // Not tied to any format: it rounds half to even at the fixed scale.
    return qty.mul(costPrice, Decimal::Rounding::HalfEven);
}

void BillLineCalc::completeLine(BillKind kind, BillLine& l, const Formats& f, bool discPriceGiven,
                                bool amountGiven)
{
    // Stock counts have no price or amount to fill.
    if (kind == BillKind::StockCount)
        return;
    if (BillKindInfo::isBusiness(kind)) {
        // The amount is computed from the price after discount, so that price has to be settled
        // first.
        if (!discPriceGiven)
            l.discPrice = discountedPrice(l.price, l.discount, f);
        if (!amountGiven)
            l.amount = lineAmount(l.qty, l.discPrice, f);
        return;
    }
    if (!amountGiven)
        l.amount = lineAmount(l.qty, l.price, f);
}

QString BillLineCalc::cellText(Decimal value, int decimals)
{
    const QString pattern = NumberFormat::patternForDecimals(decimals);
    // For example, 1.2345 with 2 decimals rounds to 1.23, which differs, so all decimals are
    // written rather than dropping digits.
    if (value.roundTo(qBound(0, decimals, Decimal::Scale), kRound) != value)
        return NumberFormat::format(value, QString()); // more decimals than the pattern: all of them
    return NumberFormat::format(value, pattern);
}

Decimal BillLineCalc::number(const QString& text)
{
    return Decimal::tryParse(text.trimmed()).value_or(Decimal());
}

void BillLineCalc::pricedLines(Cells& rows, int currentRow, int currentColumn, const Formats& f)
{
    for (int r = 0; r < rows.size(); ++r) {
        QStringList& row = rows[r];
        if (!filled(row, {PCode, PQty, PPrice, PDiscount}))
            continue;
        // Typing an amount on the current row reverses the flow. A zero quantity becomes 1, the
        // price after discount is amount ÷ quantity, a zero discount becomes 1, and the list price
        // is that price ÷ discount. For example, amount 90, quantity 10 and discount 0.9 give 9
        // and then 10.
        if (r == currentRow && currentColumn == PAmount && !blank(cell(row, PAmount))) {
            if (number(cell(row, PQty)).isZero())
                setCell(row, PQty, cellText(Decimal::fromInt(1), countPlaces(f)));
            const Decimal discPrice = priceFrom(number(cell(row, PAmount)), number(cell(row, PQty)), f);
            setCell(row, PDiscPrice, cellText(discPrice, pricePlaces(f)));
            if (number(cell(row, PDiscount)).isZero())
                setCell(row, PDiscount, QStringLiteral("1"));
            setCell(row, PPrice, quotient(discPrice, number(cell(row, PDiscount)), f));
            continue;
        }
        BillLine l;
        l.qty = number(cell(row, PQty));
        l.price = number(cell(row, PPrice));
        l.discount = number(cell(row, PDiscount));
        // Every other row takes the forward path, as a stock-in line with nothing given.
        completeLine(BillKind::StockIn, l, f, false, false);
        setCell(row, PDiscPrice, cellText(l.discPrice, pricePlaces(f)));
        setCell(row, PAmount, cellText(l.amount, moneyDecimals(f)));
    }
}

BillLineCalc::Totals BillLineCalc::pricedTotals(const Cells& rows, const Formats& f)
{
    // A row counts once code, quantity, price and amount are filled; the discount is not required
    // here.
    return sumLines(rows, {PCode, PQty, PPrice, PAmount}, PQty, PAmount, f);
}

QString BillLineCalc::amountDue(const QString& totalMoney, const QString& billDiscount, const Formats& f)
{
    return (number(totalMoney) - number(billDiscount)).format(f.money);
}

void BillLineCalc::applyWholeDiscount(Cells& rows, const QString& factor)
{
    const QString text = factor.trimmed();
    for (QStringList& row : rows)
        if (!blank(cell(row, PCode)))
            setCell(row, PDiscount, text);
}

void BillLineCalc::transferLines(Cells& rows, int currentRow, int currentColumn, const Formats& f)
{
    for (int r = 0; r < rows.size(); ++r) {
        QStringList& row = rows[r];
        if (!filled(row, {PCode, TQty, TPrice}))
            continue;
        // Same reversal without a discount: the unit price becomes amount ÷ quantity, with a zero
        // quantity first set to 1.
        if (r == currentRow && currentColumn == TAmount && !blank(cell(row, TAmount))) {
            if (number(cell(row, TQty)).isZero())
                setCell(row, TQty, cellText(Decimal::fromInt(1), countPlaces(f)));
            setCell(row, TPrice, quotient(number(cell(row, TAmount)), number(cell(row, TQty)), f));
            continue;
        }
        BillLine l;
        l.qty = number(cell(row, TQty));
        l.price = number(cell(row, TPrice));
        completeLine(BillKind::Transfer, l, f, false, false);
        setCell(row, TAmount, cellText(l.amount, moneyDecimals(f)));
    }
}

BillLineCalc::Totals BillLineCalc::transferTotals(const Cells& rows, const Formats& f)
{
    return sumLines(rows, {PCode, TQty, TPrice, TAmount}, TQty, TAmount, f);
}

void BillLineCalc::countLines(Cells& rows, const Formats& f)
{
    // Rows missing the code, book or counted value are left unchanged; book 10 and counted 12 give
    // 2.
    for (QStringList& row : rows)
        if (filled(row, {PCode, CBook, CCounted}))
            setCell(row, CDifference,
                    cellText(number(cell(row, CCounted)) - number(cell(row, CBook)), countPlaces(f)));
}

int BillLineCalc::rowOfProduct(const Cells& rows, const QString& productCode)
{
    const QString code = productCode.trimmed();
    if (code.isEmpty())
        return -1;
    // Trimmed codes are compared exactly, so codes differing in case are different products, and
    // the first match wins.
    for (int r = 0; r < rows.size(); ++r)
        if (cell(rows.at(r), PCode).trimmed() == code)
            return r;
    return -1;
}

int BillLineCalc::firstFreeRow(const Cells& rows)
{
    for (int r = 0; r < rows.size(); ++r)
        if (blank(cell(rows.at(r), PCode)))
            return r;
    return -1;
}

int BillLineCalc::mergeScan(Cells& rows, const QString& productCode, const Formats& f, int column)
{
    const int r = rowOfProduct(rows, productCode);
    if (r < 0)
        return -1;
    // A blank quantity reads as 0, so it becomes 1.
    setCell(rows[r], column,
            cellText(number(cell(rows.at(r), column)) + Decimal::fromInt(1), countPlaces(f)));
    return r;
}

void BillLineCalc::deleteRow(Cells& rows, int row)
{
    if (row >= 0 && row < rows.size())
        rows.removeAt(row);
}

void BillLineCalc::clearRows(Cells& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        QStringList& row = rows[r];
        // Rows keep their length; only the texts are emptied before the line number goes into
        // column 0.
        for (QString& text : row)
            text.clear();
        setCell(row, 0, QString::number(r + 1));
    }
}

void BillLineCalc::numberFrom(Cells& rows, int row)
{
    if (row < 0 || row >= rows.size())
        return;
    // If the given row holds "3", the rows below it get 4, 5, and so on; a blank or unreadable
    // number there counts as 0, so the following rows start at 1.
    int next = int(number(cell(rows.at(row), 0)).toDouble()) + 1;
    for (int r = row + 1; r < rows.size(); ++r)
        setCell(rows[r], 0, QString::number(next++));
}

} // namespace qv

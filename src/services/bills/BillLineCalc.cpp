#include "services/bills/BillLineCalc.h"

namespace qv {

namespace {

constexpr auto kRound = Decimal::Rounding::HalfAwayFromZero;

QString cell(const QStringList& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

void setCell(QStringList& row, int column, const QString& text)
{
    while (row.size() <= column)
        row.append(QString());
    row[column] = text;
}

bool filled(const QStringList& row, std::initializer_list<int> columns)
{
    for (int c : columns)
        if (BillLineCalc::blank(cell(row, c)))
            return false;
    return true;
}

// a ÷ b in the pattern; a zero divisor gives 0 rather than stopping the whole calculation.
QString quotient(Decimal a, Decimal b, const QString& pattern)
{
    if (b.isZero())
        return Decimal().format(pattern);
    return a.div(b, kRound).format(pattern);
}

// Quantity and amount summed over the rows whose `required` columns are all filled.
BillLineCalc::Totals sumLines(const BillLineCalc::Cells& rows, std::initializer_list<int> required,
                              int qtyColumn, int amountColumn, const BillLineCalc::Formats& f)
{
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
        if (r == currentRow && currentColumn == PAmount && !blank(cell(row, PAmount))) {
            if (number(cell(row, PQty)).isZero())
                setCell(row, PQty, Decimal::fromInt(1).format(f.count));
            const QString discPrice = quotient(number(cell(row, PAmount)), number(cell(row, PQty)), f.price);
            setCell(row, PDiscPrice, discPrice);
            if (number(cell(row, PDiscount)).isZero())
                setCell(row, PDiscount, QStringLiteral("1"));
            setCell(row, PPrice, quotient(number(discPrice), number(cell(row, PDiscount)), f.price));
            continue;
        }
        const QString discPrice =
            number(cell(row, PPrice)).mul(number(cell(row, PDiscount)), kRound).format(f.price);
        setCell(row, PDiscPrice, discPrice);
        setCell(row, PAmount, number(cell(row, PQty)).mul(number(discPrice), kRound).format(f.money));
    }
}

BillLineCalc::Totals BillLineCalc::pricedTotals(const Cells& rows, const Formats& f)
{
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
        if (r == currentRow && currentColumn == TAmount && !blank(cell(row, TAmount))) {
            if (number(cell(row, TQty)).isZero())
                setCell(row, TQty, Decimal::fromInt(1).format(f.count));
            setCell(row, TPrice, quotient(number(cell(row, TAmount)), number(cell(row, TQty)), f.price));
            continue;
        }
        setCell(row, TAmount, number(cell(row, TPrice)).mul(number(cell(row, TQty)), kRound).format(f.money));
    }
}

BillLineCalc::Totals BillLineCalc::transferTotals(const Cells& rows, const Formats& f)
{
    return sumLines(rows, {PCode, TQty, TPrice, TAmount}, TQty, TAmount, f);
}

void BillLineCalc::countLines(Cells& rows, const Formats& f)
{
    for (QStringList& row : rows)
        if (filled(row, {PCode, CBook, CCounted}))
            setCell(row, CDifference,
                    (number(cell(row, CCounted)) - number(cell(row, CBook))).format(f.count));
}

int BillLineCalc::rowOfProduct(const Cells& rows, const QString& productCode)
{
    const QString code = productCode.trimmed();
    if (code.isEmpty())
        return -1;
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
    setCell(rows[r], column, (number(cell(rows.at(r), column)) + Decimal::fromInt(1)).format(f.count));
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
        for (QString& text : row)
            text.clear();
        setCell(row, 0, QString::number(r + 1));
    }
}

void BillLineCalc::numberFrom(Cells& rows, int row)
{
    if (row < 0 || row >= rows.size())
        return;
    int next = int(number(cell(rows.at(row), 0)).toDouble()) + 1;
    for (int r = row + 1; r < rows.size(); ++r)
        setCell(rows[r], 0, QString::number(next++));
}

} // namespace qv

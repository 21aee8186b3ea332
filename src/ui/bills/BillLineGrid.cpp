/*
 * Holds the line cells of a bill entry form. It creates items with each column's flags, reads and
 * writes the cell texts as lists for BillLineCalc, and formats what a cell shows through its
 * column's display pattern, which the delegate reaches through its displayText hook. m_updating
 * marks changes made by the program. setLineRows and setCells set it and then restore its earlier
 * value, so nested calls leave a caller's flag as it was.
 */
#include "ui/bills/BillLineGrid.h"

#include "core/Decimal.h"
#include "ui/bills/BillGridDelegate.h"

#include <QHeaderView>

namespace qv {

BillLineGrid::BillLineGrid(Columns columns, std::function<void()> onEnter, QWidget* parent)
    : QTableWidget(0, columns.count, parent), m_columns(std::move(columns)),
      m_delegate(new BillGridDelegate(m_columns.numeric, std::move(onEnter), this))
{
    setObjectName(QStringLiteral("strGrid"));
    // The delegate asks the grid for display text, so the patterns live only in m_columns.
    m_delegate->displayText = [this](int column, const QString& text) { return shownText(column, text); };
    setItemDelegate(m_delegate);
}

void BillLineGrid::setLineRows(int count)
{
    // The earlier value is restored rather than cleared, so a caller that already set updating
    // keeps it after this returns.
    const bool was = m_updating;
    m_updating = true;
    setRowCount(count);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < m_columns.count; ++c)
            if (!item(r, c)) {
                auto* cell = new QTableWidgetItem;
                Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                if (m_columns.editable(c))
                    flags |= Qt::ItemIsEditable;
                cell->setFlags(flags);
                setItem(r, c, cell);
            }
    m_updating = was;
}

QString BillLineGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void BillLineGrid::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
}

BillLineCalc::Cells BillLineGrid::cells() const
{
    BillLineCalc::Cells rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QStringList row;
        row.reserve(m_columns.count);
        for (int c = 0; c < m_columns.count; ++c)
            row << cellText(r, c);
        rows << row;
    }
    return rows;
}

void BillLineGrid::setCells(const BillLineCalc::Cells& rows)
{
    const bool was = m_updating;
    m_updating = true;
    // The loop is bounded by both the given data and the grid's size. Extra rows or columns are
    // ignored, and cells with no data stay as they are. Only differing texts are written, so
    // unchanged cells raise no change signal.
    for (int r = 0; r < rows.size() && r < rowCount(); ++r)
        for (int c = 0; c < rows.at(r).size() && c < m_columns.count; ++c)
            if (cellText(r, c) != rows.at(r).at(c))
                setCellText(r, c, rows.at(r).at(c));
    // This runs while updating is still true. An open editor then shows the new text, so closing
    // it does not write the old text back.
    m_delegate->refreshEditor();
    m_updating = was;
}

QString BillLineGrid::shownText(int column, const QString& text) const
{
    const QString pattern = m_columns.displayPattern ? m_columns.displayPattern(column) : QString();
    if (pattern.isEmpty())
        return text;
    // Text that does not parse is shown as it is; for example "abc" stays "abc".
    const std::optional<Decimal> value = Decimal::tryParse(text.trimmed());
    return value ? value->format(pattern) : text;
}

int BillLineGrid::lineCount() const
{
    // Column 1 is the product code: a row counts as a line when that text, trimmed, is not empty.
    int n = 0;
    for (int r = 0; r < rowCount(); ++r)
        if (!cellText(r, 1).trimmed().isEmpty())
            ++n;
    return n;
}

int BillLineGrid::firstFreeRow() const
{
    for (int r = 0; r < rowCount(); ++r)
        if (cellText(r, 1).trimmed().isEmpty())
            return r;
    return -1;
}

bool BillLineGrid::complete(std::initializer_list<int> columns) const
{
    // A grid with no product codes gives false, even though no row lacks a column.
    bool any = false;
    for (int r = 0; r < rowCount(); ++r) {
        if (cellText(r, 1).trimmed().isEmpty())
            continue;
        any = true;
        for (int c : columns)
            if (cellText(r, c).trimmed().isEmpty())
                return false;
    }
    return any;
}

} // namespace qv

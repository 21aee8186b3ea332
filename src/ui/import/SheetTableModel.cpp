/*
 * Presents a SheetTable as a flat, read-only Qt table model. setTable swaps in the whole table
 * inside a model reset, so attached views drop their indexes and ask again for counts, cells and
 * headers.
 */
#include "ui/import/SheetTableModel.h"

namespace qv {

void SheetTableModel::setTable(SheetTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a query for children, and a flat table has none, so the answer is 0.
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int SheetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    // An index outside the row count or the header count gives an empty variant.
    if (!index.isValid() || index.row() >= m_table.rows.size() || index.column() >= m_table.columns.size())
        return {};
    const SheetCell& cell = m_table.rows[index.row()][index.column()];
    if (role == Qt::DisplayRole)
        return cell.text;
    // Only number cells ask for right alignment; every other kind gets the view's default
    // alignment.
    if (role == Qt::TextAlignmentRole && cell.kind == SheetCell::Kind::Number)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_table.columns.size() ? QVariant(m_table.columns[section]) : QVariant();
    // The vertical header numbers rows from 1, so section 0 shows 1.
    return section + 1;
}

} // namespace qv

#pragma once

#include "services/import/SheetTable.h"

#include <QAbstractTableModel>

namespace qv {

// The loaded worksheet as the import window's grid shows it: read-only, one column per worksheet column,
// the row number in the vertical header.
class SheetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SheetTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setTable(SheetTable table);
    const SheetTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SheetTable m_table;
};

} // namespace qv

#pragma once

#include "services/accountsets/LocalAccountSets.h"

#include <QAbstractTableModel>
#include <QList>

namespace qv {

// The account-set list of AccountSetDialog: read-only rows with the columns "账套名称", "建立时间" and
// "账套说明". The password column of the registry never reaches the screen, so it has no column here.
class AccountSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, DateColumn, NoteColumn, ColumnCount };

    explicit AccountSetModel(QObject* parent = nullptr);

    void setSets(const QList<AccountSetInfo>& sets);
    void clear();
    const AccountSetInfo& at(int row) const { return m_sets.at(row); }
    // Row of the account set with that name (trimmed, exact), or -1.
    int rowOf(const QString& name) const;

    static int columnWidth(Column column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<AccountSetInfo> m_sets;
};

} // namespace qv

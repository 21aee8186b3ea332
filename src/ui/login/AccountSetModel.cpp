/*
 * Backs the account-set grid with a flat, read-only table. setSets swaps the whole list inside a
 * model reset, so attached views drop their indexes and read every row again. data gives the same
 * text for display and for tooltips. rowOf maps a name back to a row, for example to pick a row
 * again after a reload.
 */
#include "ui/login/AccountSetModel.h"

namespace qv {

AccountSetModel::AccountSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void AccountSetModel::setSets(const QList<AccountSetInfo>& sets)
{
    // The reset must begin before the list changes, so no view reads the new list through indexes
    // taken from the old one.
    beginResetModel();
    m_sets = sets;
    endResetModel();
}

void AccountSetModel::clear()
{
    setSets({});
}

int AccountSetModel::rowOf(const QString& name) const
{
    // Both sides are trimmed, so a stored " A" matches "A ". When names repeat, the first row
    // wins; no match gives -1.
    const QString wanted = name.trimmed();
    for (int i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].name.trimmed() == wanted)
            return i;
    return -1;
}

int AccountSetModel::columnWidth(Column column)
{
    // Fixed pixel widths: 100 for the name and 110 for the date. The note column and any other
    // value fall through to 230.
    switch (column) {
    case NameColumn:
        return 100;
    case DateColumn:
        return 110;
    case NoteColumn:
    case ColumnCount:
        break;
    }
    return 230;
}

int AccountSetModel::rowCount(const QModelIndex& parent) const
{
    // Only the invalid root has rows. A valid parent would be a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_sets.size());
}

int AccountSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AccountSetModel::data(const QModelIndex& index, int role) const
{
    // Refuses indexes that belong to another model or lie out of range, before m_sets.at is
    // reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AccountSetInfo& set = m_sets.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case NameColumn:
            return set.name;
        case DateColumn:
            // An invalid creation date shows as an empty cell.
            return set.created.isValid() ? set.created.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        case NoteColumn:
            return set.note;
        default:
            break;
        }
    }
    return {};
}

QVariant AccountSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display keep the base class's answer.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("账套名称");
    case DateColumn:
        return QStringLiteral("建立时间");
    case NoteColumn:
        return QStringLiteral("账套说明");
    default:
        return {};
    }
}

Qt::ItemFlags AccountSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemIsEditable is left out, so the grid can select rows but never edit them.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

} // namespace qv

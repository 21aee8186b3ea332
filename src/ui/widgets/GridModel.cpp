/*
 * A table model over db::Rows whose columns are GridColumn entries, each bound to a field name.
 * When columns, rows or the state field change, resolveFields maps each column to a position in
 * the row, and recomputeSums rebuilds the footer sums, inside a model reset. data() formats
 * display text with the count, price and money patterns and returns typed values for the edit
 * role. An optional check column at 0 keeps one flag per row. sort() reorders rows and flags
 * together and moves persistent indexes without a reset.
 */
#include "ui/widgets/GridModel.h"

#include "core/Error.h"
#include "core/NumberFormat.h"
#include "services/session/Settings.h"

#include <QBrush>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace qv {

namespace {

// Header caption of the check column.
const QString kTickCaption = QStringLiteral("选择");

// Orders two values of one column: nulls first, numbers by value, dates by time, the rest as text.
int compareValues(GridColumn::Kind kind, const db::Value& a, const db::Value& b)
{
    // Null sorts before any value: a null against 5 gives 0 - 1 = -1, and two nulls give 0.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    switch (kind) {
    case GridColumn::Kind::Quantity:
    case GridColumn::Kind::Price:
    case GridColumn::Kind::Money:
    case GridColumn::Kind::Integer:
    case GridColumn::Kind::Ratio:
        try {
            const Decimal x = a.toDecimal();
            const Decimal y = b.toDecimal();
            return x < y ? -1 : (y < x ? 1 : 0);
        } catch (const Error&) {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    case GridColumn::Kind::Date: {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (y < x ? 1 : 0);
        // If either date is invalid, the pair is compared as text below.
        break;
    }
    case GridColumn::Kind::Boolean:
        // false sorts before true.
        return int(a.toBool()) - int(b.toBool());
    case GridColumn::Kind::Text:
        break;
    }
    return QString::compare(a.toText(), b.toText());
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    recomputeSums();
    endResetModel();
    // Emitted after the reset has finished, so listeners already see the new column set.
    Q_EMIT columnsReset();
}

const GridColumn* GridModel::gridColumn(int modelColumn) const
{
    // Model columns are shifted by offset(). The result is null for any position outside
    // m_columns.
    const int c = modelColumn - offset();
    return c >= 0 && c < m_columns.size() ? &m_columns.at(c) : nullptr;
}

int GridModel::columnOfField(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c + offset();
    return -1;
}

void GridModel::setColumnWidth(int modelColumn, int width)
{
    const int c = modelColumn - offset();
    // Only stored on the GridColumn: no signal is emitted, and a width of 0 or less is ignored.
    if (c >= 0 && c < m_columns.size() && width > 0)
        m_columns[c].width = width;
}

void GridModel::setColumnVisible(int modelColumn, bool visible)
{
    const int c = modelColumn - offset();
    if (c >= 0 && c < m_columns.size())
        m_columns[c].visible = visible;
}

void GridModel::setFormats(const QString& countPattern, const QString& pricePattern,
                           const QString& moneyPattern)
{
    m_countPattern = countPattern;
    m_pricePattern = pricePattern;
    m_moneyPattern = moneyPattern;
    // Only display text changes, so one dataChanged over all cells is enough. GridFooter repaints
    // on it too, which picks up the new sum formats.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void GridModel::setFormats(const Settings& settings)
{
    setFormats(settings.countSet, settings.priceSet, settings.moneySet);
}

void GridModel::setStateField(const QString& field)
{
    beginResetModel();
    m_stateField = field;
    // Sums are not recomputed, because the state field only decides which rows show as inactive.
    resolveFields();
    endResetModel();
}

void GridModel::setCheckable(bool checkable)
{
    if (checkable == m_checkable)
        return;
    beginResetModel();
    m_checkable = checkable;
    // Adding or removing the check column shifts every data column, so this is a full reset and
    // every check is cleared.
    m_checked.fill(false, m_rows.size());
    endResetModel();
    Q_EMIT columnsReset();
}

QList<int> GridModel::checkedRows() const
{
    QList<int> result;
    for (int r = 0; r < m_checked.size(); ++r)
        if (m_checked.at(r))
            result.append(r);
    return result;
}

void GridModel::setAllChecked(bool checked)
{
    if (!m_checkable || m_rows.isEmpty())
        return;
    m_checked.fill(checked, m_rows.size());
    // Only column 0 carries the check state, so only that column is reported.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void GridModel::setRows(db::Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // New rows start unchecked, which keeps m_checked at one flag per row.
    m_checked.fill(false, m_rows.size());
    resolveFields();
    recomputeSums();
    endResetModel();
}

void GridModel::applyCaptions(const FieldCaptions& captions, const FieldCaptions::Filter& filter)
{
    QStringList fields;
    QStringList current;
    for (const GridColumn& c : std::as_const(m_columns)) {
        fields << c.field;
        current << c.caption;
    }
    // The current captions are passed in with the field names; only as many captions as come back
    // are replaced.
    const QStringList applied = captions.applyTo(fields, current, filter);
    for (int c = 0; c < m_columns.size() && c < applied.size(); ++c)
        m_columns[c].caption = applied.at(c);
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, offset(), columnCount() - 1);
}

std::optional<Decimal> GridModel::footerSum(int modelColumn) const
{
    const int c = modelColumn - offset();
    // nullopt when the column has no footer sum or its sum failed.
    return c >= 0 && c < m_sums.size() ? m_sums.at(c) : std::nullopt;
}

QString GridModel::footerText(int modelColumn) const
{
    const GridColumn* column = gridColumn(modelColumn);
    const std::optional<Decimal> sum = footerSum(modelColumn);
    if (!column || !sum)
        return {};
    // Integer sums show without decimals, for example 12.
    if (column->kind == GridColumn::Kind::Integer)
        return sum->format(QStringLiteral("0"));
    return sum->format(patternFor(*column));
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size()) + offset();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int r = index.row();
    // Odd rows (1, 3, 5 and so on) get the alternate background.
    if (role == Qt::BackgroundRole)
        return r % 2 == 1 ? QBrush(kAlternateBackground) : QBrush(Qt::white);
    if (role == Qt::ForegroundRole)
        return rowInactive(r) ? QVariant(QBrush(kInactiveForeground)) : QVariant();
    // The check column answers only check state and centring; every other role is empty there.
    if (m_checkable && index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return m_checked.at(r) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    const int c = index.column() - offset();
    const GridColumn& column = m_columns.at(c);
    if (role == Qt::TextAlignmentRole)
        return int((column.isNumber() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    // -1 means the field is not in the rows, which shows as an empty cell.
    const int at = m_fieldIndex.value(c, -1);
    if (at < 0 || at >= m_rows.at(r).size())
        return {};
    const db::Value& value = m_rows.at(r).at(at);
    // The edit role gives the typed value that GridExport keeps as a number. Display and tooltip
    // give the formatted text.
    return role == Qt::EditRole ? exactValue(column, value) : QVariant(displayText(column, value));
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_checkable || role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid) ||
        index.column() != 0)
        return false;
    // Qt passes the check state as an int; any value other than Checked unchecks the row.
    m_checked[index.row()] = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const GridColumn* column = gridColumn(section);
        // A section with no GridColumn is the check column.
        return column ? column->caption : kTickCaption;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::InitialSortOrderRole) // the first click on a title sorts ascending on every style
        return int(Qt::AscendingOrder);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    const GridColumn* gc = gridColumn(column);
    // at is -1 when the field is missing. Every pair then compares equal, and the stable sort
    // keeps the current order.
    const int at = gc ? m_fieldIndex.value(column - offset(), -1) : -1;
    // A section with no GridColumn can be sorted only when it is the check column.
    if (!gc && !(m_checkable && column == 0))
        return;
    QList<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    auto key = [&](int a, int b) {
        if (!gc)
            return int(m_checked.at(a)) - int(m_checked.at(b));
        if (at < 0)
            return 0;
        return compareValues(gc->kind, m_rows.at(a).at(at), m_rows.at(b).at(at));
    };
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        const int k = key(a, b);
        // The comparison itself is flipped for descending order, so equal rows keep their previous
        // order in both directions.
        return order == Qt::AscendingOrder ? k < 0 : k > 0;
    });

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // perm[i] is the old row now at position i, and newRowOf inverts it. Example: perm 2, 0, 1
    // gives newRowOf 1, 2, 0, so an index on old row 0 moves to row 1.
    QList<int> newRowOf(perm.size());
    for (int i = 0; i < perm.size(); ++i)
        newRowOf[perm.at(i)] = i;
    db::Rows rows;
    QList<bool> checked;
    rows.reserve(perm.size());
    checked.reserve(perm.size());
    for (int i : std::as_const(perm)) {
        rows.append(m_rows.at(i));
        checked.append(m_checked.at(i));
    }
    m_rows = std::move(rows);
    m_checked = std::move(checked);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before)
        after.append(index(newRowOf.at(idx.row()), idx.column()));
    // Persistent indexes, such as those of the selection, follow their rows to the new positions.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString GridModel::patternFor(const GridColumn& column) const
{
    switch (column.kind) {
    case GridColumn::Kind::Quantity:
        return m_countPattern;
    case GridColumn::Kind::Price:
        return m_pricePattern;
    case GridColumn::Kind::Ratio:
        return QString(); // exact, without trailing zeros
    default:
        return m_moneyPattern;
    }
}

QString GridModel::displayText(const GridColumn& column, const db::Value& value) const
{
    // A null value shows as an empty cell, whatever the kind.
    if (value.isNull())
        return {};
    try {
        switch (column.kind) {
        case GridColumn::Kind::Quantity:
        case GridColumn::Kind::Price:
        case GridColumn::Kind::Money:
        case GridColumn::Kind::Ratio:
            return value.toDecimal().format(patternFor(column));
        case GridColumn::Kind::Integer:
            return QString::number(value.toInteger());
        case GridColumn::Kind::Date: {
            const QDate d = value.toDate();
            // A date that does not parse shows its stored text.
            return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : value.toText();
        }
        case GridColumn::Kind::Boolean:
            // Boolean columns show the column's own texts for true and false.
            return value.toBool() ? column.trueText : column.falseText;
        case GridColumn::Kind::Text:
            break;
        }
    } catch (const Error&) {
        // a value that does not fit the column's kind shows as it came
    }
    return value.toText();
}

QVariant GridModel::exactValue(const GridColumn& column, const db::Value& value) const
{
    if (value.isNull())
        return {};
    try {
        switch (column.kind) {
        case GridColumn::Kind::Quantity:
        case GridColumn::Kind::Price:
        case GridColumn::Kind::Money:
        case GridColumn::Kind::Ratio:
            return QVariant::fromValue(value.toDecimal());
        case GridColumn::Kind::Integer:
            return value.toInteger();
        case GridColumn::Kind::Date:
            return value.toDate();
        case GridColumn::Kind::Boolean:
            return value.toBool();
        case GridColumn::Kind::Text:
            break;
        }
    } catch (const Error&) {
    }
    return value.toText();
}

bool GridModel::rowInactive(int r) const
{
    if (m_stateIndex < 0 || m_stateIndex >= m_rows.at(r).size())
        return false;
    const db::Value& v = m_rows.at(r).at(m_stateIndex);
    // A null state counts as active; only a non-null false value marks the row inactive.
    return !v.isNull() && !v.toBool();
}

void GridModel::resolveFields()
{
    m_fieldIndex.clear();
    m_stateIndex = -1;
    // Without rows every column maps to -1, so m_fieldIndex still has one entry per column.
    if (m_rows.isEmpty()) {
        m_fieldIndex.fill(-1, m_columns.size());
        return;
    }
    // Field positions are taken from the first row only and then used for every row.
    const db::Row& first = m_rows.first();
    for (const GridColumn& c : std::as_const(m_columns))
        m_fieldIndex.append(first.indexOf(c.field));
    if (!m_stateField.isEmpty())
        m_stateIndex = first.indexOf(m_stateField);
}

void GridModel::recomputeSums()
{
    m_sums.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        const int at = m_fieldIndex.value(c, -1);
        if (!m_columns.at(c).footerSum) {
            m_sums.append(std::nullopt);
            continue;
        }
        try {
            Decimal sum;
            const QStringList& oncePer = m_columns.at(c).sumOncePer;
            QSet<QString> seen;
            // A sum column whose field is missing from the rows sums to zero, not nullopt.
            if (at >= 0)
                for (const db::Row& row : std::as_const(m_rows)) {
                    if (!oncePer.isEmpty()) {
                        // A value repeated on the rows of one key counts once.
                        QString key;
                        for (const QString& f : oncePer) {
                            const int i = row.indexOf(f);
                            // Key fields are joined with the 0x1f character, so "ab","c" and
                            // "a","bc" give different keys; a missing key field adds an empty
                            // part. Example: two lines of one order, each carrying freight 5, add
                            // 5 only once.
                            key += (i < 0 ? QString() : row.at(i).toText()) + QChar(0x1f);
                        }
                        if (seen.contains(key))
                            continue;
                        seen.insert(key);
                    }
                    sum += row.at(at).toDecimal();
                }
            m_sums.append(sum);
        } catch (const Error&) {
            m_sums.append(std::nullopt); // beyond the number range: no sum rather than a wrong one
        }
    }
}

} // namespace qv

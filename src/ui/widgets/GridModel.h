#pragma once

#include "core/Decimal.h"
#include "data/Row.h"
#include "services/layout/FieldCaptions.h"
#include "services/query/GridColumn.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <optional>

namespace qv {

struct Settings;

// A read-only table over fetched rows with typed columns. Display text follows the number patterns of the
// settings; the edit role gives the exact value (a qv::Decimal for the number kinds). Sorting is local and
// stable and reorders only the rows already fetched. An optional tick column (model column 0) lets the
// user mark several rows.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static inline const QColor kAlternateBackground = QColor(246, 246, 246);
    static inline const QColor kInactiveForeground = QColor(128, 128, 128);

    explicit GridModel(QObject* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // The grid column behind a model column; nullptr for the tick column or an index out of range.
    const GridColumn* gridColumn(int modelColumn) const;
    // Model column of a field (ignoring case), -1 when absent.
    int columnOfField(const QString& field) const;
    void setColumnWidth(int modelColumn, int width);
    void setColumnVisible(int modelColumn, bool visible);

    // Display patterns for quantities, prices and money (FloatSet of the settings).
    void setFormats(const QString& countPattern, const QString& pricePattern, const QString& moneyPattern);
    void setFormats(const Settings& settings);

    // Rows whose state field is false show in grey; an empty name switches this off.
    void setStateField(const QString& field);
    const QString& stateField() const { return m_stateField; }

    void setCheckable(bool checkable);
    bool isCheckable() const { return m_checkable; }
    // Ticked rows in their present order.
    QList<int> checkedRows() const;
    void setAllChecked(bool checked);

    // Replaces the rows; ticks are cleared.
    void setRows(db::Rows rows);
    const db::Rows& rows() const { return m_rows; }
    const db::Row& row(int r) const { return m_rows.at(r); }

    // Captions chosen by the user for these columns, where any.
    void applyCaptions(const FieldCaptions& captions, const FieldCaptions::Filter& filter);

    // Exact sum of a footer column; nothing for other columns or when the sum leaves the number range.
    std::optional<Decimal> footerSum(int modelColumn) const;
    // The footer sum in the column's display pattern; empty for columns without a sum.
    QString footerText(int modelColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    // The set of columns changed (setColumns, setCheckable): views apply widths and visibility anew.
    void columnsReset();

private:
    QString patternFor(const GridColumn& column) const;
    QString displayText(const GridColumn& column, const db::Value& value) const;
    QVariant exactValue(const GridColumn& column, const db::Value& value) const;
    bool rowInactive(int r) const;
    void resolveFields();
    void recomputeSums();
    int offset() const { return m_checkable ? 1 : 0; }

    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex; // position of each column's field in the rows, -1 when absent
    db::Rows m_rows;
    QList<bool> m_checked;
    QList<std::optional<Decimal>> m_sums;
    QString m_countPattern = QStringLiteral("0.00");
    QString m_pricePattern = QStringLiteral("0.00");
    QString m_moneyPattern = QStringLiteral("0.00");
    QString m_stateField;
    int m_stateIndex = -1;
    bool m_checkable = false;
};

} // namespace qv

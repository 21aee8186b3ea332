#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace qv {

// Paints the rows of a bill header grid whose ISSH field is false in red text, so that bills still
// waiting for their audit stand out. Rows with ISSH true or empty keep the grid's colours.
class UnauditedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static inline const QColor kUnauditedText = QColor(Qt::red);

    explicit UnauditedRowDelegate(QObject* parent = nullptr);

    // True when the row of `index` (in a GridModel) is a bill that is not audited.
    static bool isUnaudited(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace qv

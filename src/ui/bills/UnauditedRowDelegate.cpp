/*
 * Checks for each cell whether its row is an unaudited bill, and if so recolours the text before
 * painting.
 */
#include "ui/bills/UnauditedRowDelegate.h"

#include "ui/widgets/GridModel.h"

namespace qv {

UnauditedRowDelegate::UnauditedRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

bool UnauditedRowDelegate::isUnaudited(const QModelIndex& index)
{
    const auto* model = qobject_cast<const GridModel*>(index.model());
    // Anything outside a GridModel, an invalid index or a row past the model's end counts as
    // audited.
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return false;
    const db::Row& row = model->row(index.row());
    const int i = row.indexOf(QStringLiteral("ISSH"));
    // A missing ISSH column or a null value counts as audited; only an explicit false turns the
    // text red.
    return i >= 0 && !row.at(i).isNull() && !row.at(i).toBool();
}

void UnauditedRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isUnaudited(index))
        option->palette.setColor(QPalette::Text, kUnauditedText);
}

} // namespace qv

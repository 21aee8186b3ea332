/*
 * Copies a grid into an ExportTable and hands it to SpreadsheetExport. The view's header decides
 * which columns are exported and in what order; the model supplies the captions and values. A wait
 * window and a busy cursor are shown during both the copy and the write.
 */
#include "ui/widgets/GridExport.h"

#include "core/Decimal.h"
#include "services/export/SpreadsheetExport.h"
#include "ui/dialogs/WaitWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace qv {

bool GridExport::toXlsx(QTableView* view, const QString& sheetTitle, const QString& fileName, QString* errorText)
{
    // A null view gives a null model, which the main overload rejects with the no-data message.
    return toXlsx(view, view ? view->model() : nullptr, sheetTitle, fileName, errorText);
}

bool GridExport::toXlsx(QTableView* view, QAbstractItemModel* model, const QString& sheetTitle,
                        const QString& fileName, QString* errorText)
{
    if (!view || !model || model->rowCount() == 0 || fileName.trimmed().isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("没有数据可导出。");
        return false;
    }
    WaitGuard wait(QStringLiteral("正在导出数据，请稍等。请不要执行任何操作..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QHeaderView* header = view->horizontalHeader();
    QList<int> columns;
    // Walks visual positions, skipping hidden sections, so a column the user dragged to the front
    // is exported first.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    ExportTable table;
    table.title = sheetTitle;
    for (int c : columns)
        table.headers.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int r = 0; r < model->rowCount(); ++r) {
        QList<QVariant> row;
        for (int c : columns) {
            const QModelIndex idx = model->index(r, c);
            // The edit role is read first because GridModel gives the typed, unformatted value
            // there. Formatted display text would reach the sheet as text.
            const QVariant edit = idx.data(Qt::EditRole);
            // Numbers stay numbers in the sheet; everything else is the text the grid shows.
            if (edit.metaType() == QMetaType::fromType<Decimal>())
                row.append(edit);
            else if (edit.metaType().id() == QMetaType::Int || edit.metaType().id() == QMetaType::LongLong ||
                     edit.metaType().id() == QMetaType::Double)
                row.append(edit);
            else
                row.append(idx.data(Qt::DisplayRole).toString());
        }
        table.rows.append(row);
    }
    const bool ok = SpreadsheetExport::exportXlsx(table, fileName, errorText);
    // Restored on the normal return path. The wait window closes when wait leaves scope.
    QApplication::restoreOverrideCursor();
    return ok;
}

} // namespace qv

/*
 * Lists each titled column of a bill grid except column 0, with a tick for each column that is
 * visible. Saving then hides or shows the grid's columns to match the ticks. List rows are matched
 * back to grid columns by caption text, and the list is built once, in the constructor, from the
 * grid as it is at that moment.
 */
#include "ui/bills/BillColumnsDialog.h"

#include "core/Messenger.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/UiFont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

// A fixed-size dialog with a title bar, a system menu and a close button.
BillColumnsDialog::BillColumnsDialog(Messenger& messenger, QTableView* grid, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_messenger(messenger), m_grid(grid), m_list(new QTableWidget(0, 2, this))
{
    setObjectName(QStringLiteral("frmstrGridColSet"));
    setWindowTitle(QStringLiteral("表格列设置"));
    setFont(programFont(9));

    m_list->setObjectName(QStringLiteral("lvCol"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("是否显示"), QStringLiteral("列名")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->setColumnWidth(0, 80);
    m_list->horizontalHeader()->setStretchLastSection(true);

    auto* save = new QPushButton(QStringLiteral("保存设置"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    FormUtil::setUpDialogButtons({save, close});
    for (QPushButton* b : {save, close})
        b->setCursor(Qt::PointingHandCursor);
    connect(save, &QPushButton::clicked, this, &BillColumnsDialog::saveClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(save);
    bottom->addWidget(close);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 12, 12, 12);
    box->addWidget(m_list, 1);
    box->addLayout(bottom);
    resize(320, 420);

    fill();
}

QString BillColumnsDialog::title(int column) const
{
    // Captions are trimmed header data, so a header made only of spaces counts as untitled and is
    // left out of the list.
    return m_grid->model() ? m_grid->model()->headerData(column, Qt::Horizontal).toString().trimmed()
                           : QString();
}

void BillColumnsDialog::fill()
{
    // Old rows are cleared first; with no grid or no model the list stays empty.
    m_list->setRowCount(0);
    if (!m_grid || !m_grid->model())
        return;
    // Column 0 is never listed, so its visibility cannot be changed here.
    for (int c = 1; c < m_grid->model()->columnCount(); ++c) {
        const QString caption = title(c);
        if (caption.isEmpty())
            continue;
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A grid column that is hidden starts unticked.
        tick->setCheckState(m_grid->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
        m_list->setItem(row, 0, tick);
        m_list->setItem(row, 1, new QTableWidgetItem(caption));
    }
}

void BillColumnsDialog::ShowMe()
{
    // m_grid is a QPointer, so a grid destroyed since construction reads as null and the dialog is
    // not shown.
    if (!m_grid)
        return;
    exec();
}

void BillColumnsDialog::saveClicked()
{
    if (!m_messenger.question(QStringLiteral("确定要设置当前表格列参数吗？")))
        return;
    if (m_grid && m_grid->model()) {
        for (int r = 0; r < m_list->rowCount(); ++r) {
            // Every grid column whose caption equals this row's caption follows its tick, so two
            // columns with the same caption are hidden or shown together.
            const QString caption = m_list->item(r, 1)->text();
            const bool ticked = m_list->item(r, 0)->checkState() == Qt::Checked;
            for (int c = 1; c < m_grid->model()->columnCount(); ++c) {
                if (title(c) != caption)
                    continue;
                // Unticking always hides. Ticking a column that is already visible keeps its
                // width, and only a column that was hidden is shown, at kShownWidth.
                if (!ticked) {
                    m_grid->setColumnHidden(c, true);
                } else if (m_grid->isColumnHidden(c)) {
                    m_grid->setColumnHidden(c, false);
                    m_grid->setColumnWidth(c, kShownWidth);
                }
            }
        }
    }
    // The success message and accept follow even when the grid or its model is gone and nothing
    // was changed.
    m_messenger.information(QStringLiteral("设置成功。"));
    accept();
}

} // namespace qv

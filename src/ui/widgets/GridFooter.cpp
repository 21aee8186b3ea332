/*
 * Paints a footer strip below a QTableView. For each visible section it draws a cell at the same x
 * position and width as the grid column, clipped to the viewport. Cell text comes from
 * GridModel::footerText; the first visible data column shows 合计 when it has no sum of its own and
 * some column does. Header resizes and moves, horizontal scrolling and model changes all trigger a
 * repaint, since the footer keeps no layout of its own.
 */
#include "ui/widgets/GridFooter.h"

#include "ui/widgets/GridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace qv {

GridFooter::GridFooter(QTableView* table, GridModel* model, QWidget* parent)
    : QWidget(parent), m_table(table), m_model(model)
{
    setObjectName(QStringLiteral("gridFooter"));
    setFixedHeight(kHeight);
    auto repaint = [this] { update(); };
    QHeaderView* header = table->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &QAbstractItemModel::layoutChanged, this, repaint);
    connect(model, &QAbstractItemModel::headerDataChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    return {200, kHeight};
}

int GridFooter::firstVisibleColumn() const
{
    const QHeaderView* header = m_table->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        // gridColumn is null for a section with no GridColumn behind it, such as the check column,
        // so the caption never lands there.
        if (!header->isSectionHidden(logical) && m_model->gridColumn(logical))
            return logical;
    }
    return -1;
}

QString GridFooter::cellText(int modelColumn) const
{
    const QString sum = m_model->footerText(modelColumn);
    if (!sum.isEmpty() || modelColumn != firstVisibleColumn())
        return sum;
    // Example: with columns 名称, 数量 and 金额, and sums on 数量 and 金额, the cell under 名称 shows 合计.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->footerSum(c))
            return kTotalCaption;
    return {};
}

QRect GridFooter::cellRect(int modelColumn) const
{
    const QWidget* viewport = m_table->viewport();
    // The footer and the viewport may start at different x positions, for example after the grid's
    // vertical header. The difference of their window positions moves x from viewport to footer
    // coordinates. columnViewportPosition already includes the scroll offset.
    const int left = viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    return {left + m_table->columnViewportPosition(modelColumn), 1, m_table->columnWidth(modelColumn),
            height() - 1};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(236, 236, 236));
    p.setPen(QColor(200, 200, 200));
    p.drawLine(0, 0, width() - 1, 0);

    const QWidget* viewport = m_table->viewport();
    const int left = viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // Clipping to the viewport's span stops scrolled-off columns from painting into the area to
    // its left.
    p.setClipRect(QRect(left, 0, viewport->width(), height()));
    const QHeaderView* header = m_table->horizontalHeader();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const QRect cell = cellRect(logical);
        p.setPen(QColor(210, 210, 210));
        p.drawLine(cell.right(), 1, cell.right(), height() - 1);
        const QString text = cellText(logical);
        if (text.isEmpty())
            continue;
        const GridColumn* column = m_model->gridColumn(logical);
        // The 合计 caption stays left-aligned even under a number column.
        const bool number = column && column->isNumber() && text != kTotalCaption;
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(cell.adjusted(4, 0, -4, 0), (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   text);
    }
}

} // namespace qv

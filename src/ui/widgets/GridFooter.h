#pragma once

#include <QWidget>

class QTableView;

namespace qv {

class GridModel;

// The footer row under a list grid: one cell per visible column, lined up with the grid's columns and
// following its horizontal scrolling, showing the model's footer sums.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 22;
    static inline const QString kTotalCaption = QStringLiteral("合计");

    GridFooter(QTableView* table, GridModel* model, QWidget* parent = nullptr);

    // What the cell under a model column shows.
    QString cellText(int modelColumn) const;
    // Where that cell lies in the footer: under the column's section of the grid, scrolled with it.
    QRect cellRect(int modelColumn) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int firstVisibleColumn() const;

    QTableView* m_table;
    GridModel* m_model;
};

} // namespace qv

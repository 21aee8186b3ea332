#pragma once

#include "services/layout/GridLayoutStore.h"

#include <QWidget>

class QLabel;
class QTableView;

namespace qv {

class GridFooter;
class GridModel;
struct GridColumn;
struct Settings;

// The read-only list grid of the forms: a table over a GridModel with whole-row selection, local sorting
// by a click on a column title, rows 22 pixels high, a footer row with the column sums and the text
// "暂无数据显示" over an empty grid. Users may move and resize columns; the layout (order, width,
// visibility) is kept per form in GridLayoutStore.
class GridView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 22;
    static constexpr int kDefaultWidth = 120; // the width "restore default widths" gives every column
    static inline const QString kEmptyText = QStringLiteral("暂无数据显示");

    explicit GridView(QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    GridModel* model() const { return m_model; }
    GridFooter* footer() const { return m_footer; }

    // Number patterns and font size of the settings.
    void applySettings(const Settings& settings);
    void setFontSize(int pointSize);

    // Shows or hides a column (model column index) and remembers it for the saved layout.
    void setColumnVisible(int modelColumn, bool visible);
    bool isColumnVisible(int modelColumn) const;

    // The data columns in their present display order with their widths and visibility.
    QList<ColumnLayout> columnLayout() const;
    // Puts the named columns in that order, width and visibility; unknown fields are skipped, the other
    // columns follow.
    void applyColumnLayout(const QList<ColumnLayout>& layout);
    // The layout saved for the form, by GridLayoutStore's restore rule.
    void restoreLayout(const QString& programFolder, const QString& formName);
    // Throws qv::Error (Io) when the file cannot be written.
    void saveLayout(const QString& programFolder, const QString& formName) const;
    // Every visible column gets `width`.
    void resetWidths(int width = kDefaultWidth);

    bool isEmptyTextShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The width a column needs to show its sample value whole (bill codes, time stamps); 0 without one.
    int sampleWidth(const GridColumn& column) const;
    void columnsChanged();
    void updateEmptyText();

    QTableView* m_table;
    GridModel* m_model;
    GridFooter* m_footer;
    QLabel* m_emptyText;
};

} // namespace qv

#pragma once

#include "services/bills/BillLineCalc.h"

#include <QTableWidget>
#include <functional>
#include <initializer_list>

namespace qv {

class BillGridDelegate;

// The line grid "strGrid" of the bill entry dialogs: plain text cells, one row per line, column 0 the
// line number and column 1 the product code. Cells hold exact values; the delegate shows them through
// the display pattern of their column. The grid grows to hold every line of the bill it shows.
class BillLineGrid : public QTableWidget
{
    Q_OBJECT

public:
    struct Columns
    {
        int count = 0;
        std::function<bool(int column)> editable;
        std::function<bool(int column)> numeric;
        std::function<QString(int column)> displayPattern; // empty: the text as it is
    };

    BillLineGrid(Columns columns, std::function<void()> onEnter, QWidget* parent);

    BillGridDelegate* delegate() const { return m_delegate; }

    // `count` line rows, each cell an item with its column's flags; rows beyond it go.
    void setLineRows(int count);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // One list of texts per line row.
    BillLineCalc::Cells cells() const;
    // Writes the texts that differ, as one update (the grid's change signal is not acted on meanwhile).
    void setCells(const BillLineCalc::Cells& rows);
    // The text a cell shows for its stored text.
    QString shownText(int column, const QString& text) const;

    // Rows with a product code.
    int lineCount() const;
    // The first row without a product code, or -1.
    int firstFreeRow() const;
    // Every row with a product code has the columns filled, and there is such a row.
    bool complete(std::initializer_list<int> columns) const;

    // While true, changes of cells come from the program, not the user.
    bool updating() const { return m_updating; }
    void setUpdating(bool on) { m_updating = on; }

private:
    Columns m_columns;
    BillGridDelegate* m_delegate;
    bool m_updating = false;
};

} // namespace qv

#pragma once

#include <QDialog>
#include <QPointer>

class QTableView;
class QTableWidget;

namespace qv {

class Messenger;

// "表格列设置" of a bill entry grid: one tick per titled column from the second on. A hidden column is
// what the bill grids call width −1; ticking it again shows it 70 pixels wide.
class BillColumnsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kShownWidth = 70;

    BillColumnsDialog(Messenger& messenger, QTableView* grid, QWidget* parent = nullptr);

    // Shows the dialog modally; does nothing without a grid.
    void ShowMe();

    QTableWidget* list() const { return m_list; }

public Q_SLOTS:
    void saveClicked(); // btnSave "保存设置"

private:
    void fill();
    QString title(int column) const;

    Messenger& m_messenger;
    QPointer<QTableView> m_grid;
    QTableWidget* m_list;
};

} // namespace qv

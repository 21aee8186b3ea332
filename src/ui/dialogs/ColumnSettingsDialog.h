#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTableWidget;

namespace qv {

class GridView;
class Messenger;
class Session;

// "表格列设置": which columns of a list grid show, and (in editing mode) the captions the user gives them.
// The captions are stored for `table` in SYSFIELDINFO with the flag of the calling form and take effect
// the next time a form applies them; the visibility applies to the grid at once.
class ColumnSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kShowColumn = 0;  // "是否显示"
    static constexpr int kNameColumn = 1;  // "列名"
    static constexpr int kFieldColumn = 2; // "系统字段", hidden

    ColumnSettingsDialog(Session& session, Messenger& messenger, GridView* grid, bool editing, const QString& formName,
               const QString& table, QWidget* parent = nullptr);

    // Shows the dialog modally; does nothing without a grid.
    void ShowMe();

    QTableWidget* list() const { return m_list; }
    QString flag() const { return m_flag; }

public Q_SLOTS:
    void selectAllClicked(); // btnSelectAll "全选"
    void cleanClicked();     // btnClean "全不选"
    void editNameClicked();  // btnEditName "更改名称"
    void saveClicked();      // btnSave "保存设置(&S)"

private:
    void fill();
    void setAllTicked(bool ticked);

    Session& m_session;
    Messenger& m_messenger;
    QPointer<GridView> m_grid;
    bool m_editing;
    QString m_table;
    QString m_flag;
    QTableWidget* m_list;
    QPushButton* m_btnEditName;
};

} // namespace qv

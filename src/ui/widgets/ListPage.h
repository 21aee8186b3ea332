#pragma once

#include "data/Row.h"
#include "services/query/ListFilter.h"
#include "ui/shell/ModulePage.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace qv {

class GridView;
class Messenger;
class PagedQuery;

// Base of the base-data lists shown in a tab of the main window: the toolbar "ttBar", the paging bar
// "pnlPage" and the read-only grid "DBGrid" over one paged select. The record operations are virtual and
// do nothing here; each concrete list overrides those it supports. Shortcuts, popup entries and the
// grid's double-click act only while the toolbar button behind them is enabled and visible, so module
// rights and hidden buttons block them too.
class ListPage : public ModulePage
{
    Q_OBJECT

public:
    static inline const QString kPageSizeTitle = QStringLiteral("修改页记录");
    static inline const QString kPageSizePrompt = QStringLiteral(
        "请输入每页显示的行数,视个人电脑网络环境而定\n\r建议取值500以下，大于此数值容易造成加载过慢或死机等");

    ListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);
    ~ListPage() override;

    Messenger& messenger() const { return m_messenger; }
    GridView* grid() const { return m_grid; }
    QToolButton* button(const QString& objectName) const;

    // Export of what a grid shows; the sheet takes `sheetName`.
    virtual void ToExcel(GridView* grid, const QString& sheetName);
    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    // Shows the first page of what `filter` selects through the list's source; an empty filter shows the
    // whole list. A list without a source shows nothing.
    virtual void RefreshRecord(const ListFilter& filter = {});
    // "刷新" of the tool bar: the whole list again (a list with a class tree reloads the tree as well).
    virtual void refreshClicked() { RefreshRecord(); }
    virtual void PrintRecord() {}
    // The table whose stored column captions this list applies; the column settings store them under it.
    virtual QString captionTableName() const { return {}; }
    // "表格列设置" of the more menu: the column dialog on this list's grid, captions editable.
    void openColumnSettings();

    // Paging: iPageIndex counted from 0.
    int pageIndex() const;
    int pageSize() const;
    bool isQueryOpen() const { return m_query != nullptr; }
    void previousPage();
    void nextPage();
    void changePageSize();

    // The row under the grid's cursor, in the rows of the page shown.
    std::optional<db::Row> currentRow() const;
    int rowCount() const;
    // Puts a stored row into the page shown without fetching it again (after an insert or change).
    void appendRow(const db::Row& row);
    void replaceCurrentRow(const db::Row& row);
    void removeCurrentRow();
    // Closes and reopens the select on the page shown.
    void reopenQuery();

protected:
    // Lays out the bands top to bottom; `searchBar` goes between toolbar and paging bar when given, and
    // `body` (which holds the grid) takes the grid's place when given.
    void arrangeBands(QWidget* searchBar = nullptr, QWidget* body = nullptr);
    // Runs a service's statement (with its filter and ordering) from page 1. When it fails, the rows
    // shown stay and the error is thrown.
    void openQuery(const ListStatement& statement);
    // openQuery behind the "下载数据" wait window and the busy cursor.
    void openQueryWaiting(const ListStatement& statement);

    // The current row, or a warning with `message` when the list shows none.
    std::optional<db::Row> currentRowOrWarn(const QString& message);
    // Runs `open`; a qv::Error from it shows as "打开窗体失败。" with the reason.
    void openGuarded(const std::function<void()>& open);
    // Builds this list's edit dialog and runs AddRecord, or EditRecord on `keyField` of the current row.
    template <class Dialog, class List> void openEditDialog(List* list, bool adding, const QString& keyField)
    {
        openGuarded([&] {
            Dialog dialog(session(), messenger(), list, list);
            if (adding)
                dialog.AddRecord();
            else
                dialog.EditRecord(currentRow()->text(keyField).trimmed());
        });
    }
    // Appends a stored row or puts it in place of the current row; nothing when the row is gone.
    void showStoredRow(const std::optional<db::Row>& row, bool appended);

public:
    // Fetches the stored row of `key` through the list's source and shows it: appended, or in place of
    // the current row (after an insert or change in an edit dialog).
    void showStored(const QString& key, bool appended);

protected:
    // Where the rows come from; the concrete lists set it once.
    void setSource(ListSource source) { m_source = std::move(source); }

    // The file the export writes; the base asks with a save dialog. Empty: cancelled.
    virtual QString exportFileName();
    // Opens an exported file with the desktop's handler.
    virtual void openExportedFile(const QString& fileName);
    // The form's name for its saved grid layout.
    QString layoutName() const { return objectName(); }
    void restoreGridLayout();

    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& caption);
    QAction* addEntry(QMenu* menu, const QString& name, const QString& caption, const QString& buttonName,
                      const QKeySequence& shortcut = {});
    bool isUsable(const QString& buttonName) const;
    // Fetches page `index` of `query` and shows it; throws and keeps what was shown when it fails.
    void showPage(PagedQuery& query, int index);
    void updateLabels();
    void resetWidths();

    Messenger& m_messenger;
    QFrame* m_toolBar;
    QFrame* m_pageBar;
    GridView* m_grid;
    QMenu* m_popup;
    QMenu* m_moreMenu;
    QLabel* m_lbPage;
    QLabel* m_lbTotal;
    QLabel* m_lbCount;
    std::unique_ptr<PagedQuery> m_query;
    ListSource m_source;
    int m_pageIndex = 0;
    bool m_arranged = false;
};

} // namespace qv

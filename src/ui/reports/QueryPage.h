#pragma once

#include "services/reports/ReportDefinition.h"
#include "services/reports/ReportRunner.h"
#include "ui/shell/ModulePage.h"

#include <QList>
#include <functional>

class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace qv {

class GridView;
class Messenger;
class TemplateManagerDialog;
namespace print {
enum class PrintKind;
}

// Base of the report windows shown in a tab of the main window: the tool bar "ttBar" (查看, 刷新, 导出,
// 打印, 更多, 退出), the paging bar "pnlPage" and the read-only grid "DBGrid" with its footer of page
// sums, and under it the totals of the whole result. The rows come from one report definition through
// ReportRunner; the window keeps the filter of its last refresh and pages through it.
class QueryPage : public ModulePage
{
    Q_OBJECT

public:
    static inline const QString kNothingToView = QStringLiteral("没有数据可查看。");
    static inline const QString kNothingToExport = QStringLiteral("没有数据可导出。");
    static inline const QString kNothingToPrint = QStringLiteral("没有数据可打印。");
    static inline const QString kTotalsCaption = QStringLiteral("全部合计：");

    QueryPage(Session& session, Messenger& messenger, const ReportDefinition& report, QWidget* parent = nullptr);
    ~QueryPage() override;

    Messenger& messenger() const { return m_messenger; }
    const ReportDefinition& report() const { return m_report; }
    GridView* grid() const { return m_grid; }
    QToolButton* button(const QString& objectName) const;
    QMenu* moreMenu() const { return m_moreMenu; }
    QString moduleMenuName() const override { return m_report.moduleName; }

    // The report's operations; the base views and prints nothing and refreshes with filter().
    virtual void ViewRecord() {}
    virtual void RefreshRecord();
    // Prints every row of the shown filter through the print template manager of the report's kind.
    virtual void PrintRecord();
    // Exports every row of the last refresh (not only the page) to an .xlsx file.
    virtual void ToExcel();

    // The filter a refresh uses; the windows build it from their controls.
    virtual ReportFilter currentFilter() const { return m_filter; }
    // The filter of the rows shown.
    const ReportFilter& shownFilter() const { return m_filter; }

    // Runs the report from page 1 with `filter` behind the wait window; on failure the rows shown stay
    // and the report's error text is shown with the reason. True when it ran.
    bool runReport(const ReportFilter& filter, const QString& waitText = QString());

    // Paging: counted from 0.
    int pageIndex() const { return m_pageIndex; }
    int pageSize() const;
    void previousPage();
    void nextPage();
    void changePageSize();
    bool isOpen() const { return m_open; }
    int rowCount() const;
    std::optional<db::Row> currentRow() const;
    // The rows of the page shown.
    const db::Rows& pageRows() const;
    // The totals over the whole result of the last refresh.
    const ReportTotals& totals() const { return m_totals; }
    QLabel* totalsLabel() const { return m_totalsLabel; }

    // "表格列设置" and "恢复默认表格列宽度" of the more menu.
    void openColumnSettings();
    void resetWidths();

protected:
    // Shows the print template manager (tests replace the modal part).
    virtual void showPrintManager(TemplateManagerDialog& manager, print::PrintKind kind);
    // Lays out the bands; `left` (the left panel) beside the paging bar and grid, `top` above them and
    // `side` to the right of the grid.
    void arrangeBands(QWidget* left = nullptr, QWidget* top = nullptr, QWidget* side = nullptr);
    // The tool button's click runs `action` behind the error guard.
    void onClick(QToolButton* button, const std::function<void()>& action);
    QToolButton* addToolButton(const QString& name, const QString& caption, QToolButton* before = nullptr);
    // Called after each fetch of a page (a refresh or a page change).
    virtual void pageShown() {}
    // Called after a refresh ran with `runner`, before pageShown().
    virtual void reportRefreshed(const ReportRunner& runner) { Q_UNUSED(runner); }
    // The file the export writes; the base asks with a save dialog. Empty: cancelled.
    virtual QString exportFileName();
    virtual void openExportedFile(const QString& fileName);
    void restoreGridLayout();
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage(int index);
    void updateLabels();
    void showTotals();
    bool isUsable(const QString& buttonName) const;

    Messenger& m_messenger;
    const ReportDefinition& m_report;
    QFrame* m_toolBar;
    QFrame* m_pageBar;
    GridView* m_grid;
    QMenu* m_moreMenu;
    QLabel* m_lbPage;
    QLabel* m_lbTotal;
    QLabel* m_lbCount;
    QLabel* m_totalsLabel;
    ReportFilter m_filter;
    ReportTotals m_totals;
    QList<GridColumn> m_columns;
    int m_pageIndex = 0;
    bool m_open = false;
    bool m_arranged = false;
};

} // namespace qv

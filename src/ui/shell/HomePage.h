#pragma once

#include "ui/shell/HomeIcons.h"
#include "ui/shell/ModulePage.h"

class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTabBar;

namespace qv {

class PictureButton;
class MainWindow;

// The home page "软件首页": a banner, four pages of picture buttons chosen by the tabs "navPage", and on
// the "库存管理" page the report list "tvSXCH". Every button, pop-up entry and report runs a main menu
// entry through MainWindow::runMenuEntry(), so module rights apply unchanged. It refuses every close
// request; it goes with the main window.
class HomePage : public ModulePage
{
    Q_OBJECT

public:
    static constexpr int ReportListWidth = 241;
    static constexpr int ReportRowHeight = 25;
    static constexpr int ReportListMinPageWidth = 1200;
    static constexpr int PanelShift = 100; // the button panels and tabs sit this far left of the centre
    static constexpr int PanelTop = 50;

    explicit HomePage(MainWindow& main, QWidget* parent = nullptr);

    QTabBar* navPage() const { return m_nav; }
    QStackedWidget* uiPage() const { return m_pages; }
    QListWidget* reportList() const { return m_reports; }
    QMenu* typeMenu() const { return m_typeMenu; }
    QMenu* reportMenu() const { return m_reportMenu; }
    QMenu* salePop() const { return m_salePop; }

    // The report list's entry at `position` (0..17): its menu entry, or the SalePop choice for the three
    // period entries (6, 7, 8).
    void openReport(int position);
    // The period reports: 0 daily, 1 monthly, 2 yearly; byProduct picks "按商品统计" over "按整单统计".
    void openPeriodReport(int period, bool byProduct);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildQuickPage();
    QWidget* buildGridPage(const QString& name, const QList<PictureButton*>& buttons, int columns);
    PictureButton* entryButton(const QString& objectName, const QString& caption, HomeIcons::Kind picture,
                               const QString& entry);
    void buildMenus();
    void buildReportList(QWidget* page);
    void choosePeriod(int period);
    void layoutPages();
    void run(const QString& entry);

    MainWindow& m_main;
    QWidget* m_strip;
    QTabBar* m_nav;
    QStackedWidget* m_pages;
    QList<QWidget*> m_panels;
    QListWidget* m_reports = nullptr;
    QMenu* m_typeMenu = nullptr;
    QMenu* m_reportMenu = nullptr;
    QMenu* m_salePop = nullptr;
    int m_salePeriod = 0;
};

} // namespace qv

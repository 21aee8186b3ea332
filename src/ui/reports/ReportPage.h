#pragma once

#include "ui/reports/QueryPage.h"

#include <QHash>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

class PopupComboBox;

// A report window with the search panel on the left ("pgLeft", tab "查询信息"): the date range
// "dDate1"–"dDate2", the report's filter pairs (a check box that enables a combo box filled by a picker),
// for the statistics the grouping "cbbType", the audit-state choice "状态选项" and "生成报表". Rows of
// unaudited bills show in red where the report says so; 查看 opens the bill behind a row read-only.
class ReportPage : public QueryPage
{
    Q_OBJECT

public:
    static inline const QString kInitFailed = QStringLiteral("初始化失败。");

    ReportPage(Session& session, Messenger& messenger, const ReportDefinition& report, QWidget* parent = nullptr);

    ReportFilter currentFilter() const override;
    void ViewRecord() override;

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QCheckBox* filterCheck(ReportField field) const;
    PopupComboBox* filterCombo(ReportField field) const;
    PopupComboBox* groupingBox() const { return m_grouping; }
    QRadioButton* stateButton(AuditState state) const;
    QPushButton* countButton() const { return m_count; }
    // The month or year quick-range box; nullptr for other reports.
    PopupComboBox* quickRangeBox() const { return m_quick; }
    void chooseQuickRange(const QString& item);
    // The chart beside the grid; nullptr for reports without one.
    class ReportChartPanel* chartPanel() const { return m_chart; }
    void setChartVisible(bool visible);
    // The date range a new window starts with for `today`.
    std::pair<QDate, QDate> defaultRange(const QDate& today) const;

protected:
    void pageShown() override;
    void reportRefreshed(const ReportRunner& runner) override;

private:
    QWidget* buildPanel();
    void addFilterPair(QWidget* panel, class QGridLayout* grid, int row, const ReportFilterSpec& spec);
    void pick(const ReportFilterSpec& spec, PopupComboBox* box);
    void applyCaptions();
    void initialise();

    QTabWidget* m_left = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    PopupComboBox* m_grouping = nullptr;
    PopupComboBox* m_quick = nullptr;
    class ReportChartPanel* m_chart = nullptr;
    QButtonGroup* m_states = nullptr;
    QPushButton* m_count = nullptr;
    QHash<int, QCheckBox*> m_checks;
    QHash<int, PopupComboBox*> m_combos;
};

} // namespace qv

#pragma once

#include "services/reports/ReportChartData.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;

class QChart;
class QChartView;

namespace qv {

class Messenger;

// The chart beside a report's grid: bars over the whole result of the report's last refresh, one group
// per period or product (switchable), one bar per series; "导出图片" saves it as PNG.
class ReportChartPanel : public QWidget
{
    Q_OBJECT

public:
    ReportChartPanel(const ReportChart& chart, Messenger& messenger, QWidget* parent = nullptr);

    // Draws the rows of a refresh.
    void setRows(const db::Rows& rows);
    // The figures drawn now.
    const ChartData& data() const { return m_data; }
    QComboBox* categoryBox() const { return m_by; }
    QChartView* view() const { return m_view; }
    // Where "导出图片" writes; a save dialog unless a chooser is set (tests).
    void setFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }
    // Saves the chart as PNG; false when it could not be written.
    bool savePng(const QString& fileName);
    void exportPng();

private:
    void redraw();

    ReportChart m_chart;
    Messenger& m_messenger;
    db::Rows m_rows;
    ChartData m_data;
    QComboBox* m_by;
    QPushButton* m_export;
    QChartView* m_view;
    std::function<QString()> m_chooser;
};

} // namespace qv

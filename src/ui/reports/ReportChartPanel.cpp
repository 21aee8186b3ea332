/*
 * Turns a report's rows into a bar chart and saves it as an image. setRows stores the rows, and
 * redraw rebuilds the chart figures from them through ReportChartData::build, using the category
 * chosen in the combo box. redraw then replaces the whole QChart in the view rather than updating
 * it. Changing the combo box also redraws from the stored rows. exportPng asks for a file name,
 * from a set chooser or a save dialog, adds ".png" when it is missing and grabs the view's pixels,
 * so the image is what the view shows at that moment.
 */
#include "ui/reports/ReportChartPanel.h"

#include "core/Messenger.h"
#include "ui/dialogs/ErrorReport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

// Ends with redraw, so the view holds an empty chart titled 暂无数据显示 before any rows arrive.
ReportChartPanel::ReportChartPanel(const ReportChart& chart, Messenger& messenger, QWidget* parent)
    : QWidget(parent), m_chart(chart), m_messenger(messenger), m_by(new QComboBox(this)),
      m_export(new QPushButton(QStringLiteral("导出图片"), this)), m_view(new QChartView(this))
{
    setObjectName(QStringLiteral("pnlChart"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("图表分组"), this));
    m_by->setObjectName(QStringLiteral("cbbChartBy"));
    for (const ReportChartCategory& c : chart.categories)
        m_by->addItem(c.caption);
    // With one category, or none, there is nothing to switch between, so the box stays disabled.
    m_by->setEnabled(chart.categories.size() > 1);
    bar->addWidget(m_by, 1);
    m_export->setObjectName(QStringLiteral("btnChartPng"));
    bar->addWidget(m_export);
    box->addLayout(bar);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumWidth(320);
    box->addWidget(m_view, 1);
    connect(m_by, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    // Any error thrown by the export is reported through the messenger instead of leaving the
    // slot.
    connect(m_export, &QPushButton::clicked, this, [this] { guarded(m_messenger, {}, [this] { exportPng(); }); });
    redraw();
}

void ReportChartPanel::setRows(const db::Rows& rows)
{
    m_rows = rows;
    redraw();
}

void ReportChartPanel::redraw()
{
    m_data = ReportChartData::build(m_chart, m_by->currentIndex(), m_rows);
    auto* chart = new QChart;
    chart->setFont(font());
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* series = new QBarSeries(chart);
    double low = 0;
    double high = 0;
    for (int s = 0; s < m_data.seriesCaptions.size(); ++s) {
        auto* set = new QBarSet(m_data.seriesCaptions.at(s), series);
        for (const Decimal& v : m_data.values.value(s)) {
            // The chart takes doubles, so each Decimal is converted through its text.
            const double d = v.toString().toDouble();
            *set << d;
            // low and high start at 0, so the axis always includes zero: values 12 and 30 give
            // 0..30, and values -5 and 8 give -5..8.
            low = qMin(low, d);
            high = qMax(high, d);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    categories->append(m_data.categories);
    // More than three group captions are tilted by 45 degrees. Three or fewer are drawn level.
    categories->setLabelsAngle(m_data.categories.size() > 3 ? -45 : 0);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis(chart);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // The axis runs from zero (or the lowest value) to the highest on round steps: 0/10/20/30/40, not
    // 0/9/19/28/38; with nothing to show it is 0..1, never an empty (not-a-number) range.
    if (high <= low)
        high = low + 1;
    values->setRange(low, high);
    values->applyNiceNumbers();
    // The step is the span between two ticks. For example, 0..40 with 5 ticks gives 40 / 4 = 10.
    // The qMax keeps a single-tick axis from dividing by zero.
    const double step = (values->max() - values->min()) / qMax(1, values->tickCount() - 1);
    // Steps of 1 or more show no decimals. Smaller steps show as many decimals as the step needs,
    // up to 4. A step of 0.05 gives ceil(1.30) = 2. The 1e-9 keeps an exact 0.1 at 1 decimal
    // instead of 2.
    const int decimals = step >= 1 ? 0 : qMin(4, int(std::ceil(-std::log10(step) - 1e-9)));
    values->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
    if (m_data.categories.isEmpty())
        chart->setTitle(QStringLiteral("暂无数据显示"));
    // QChartView::setChart releases its previous chart without deleting it. The old chart is taken
    // first and deleted after the swap.
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

bool ReportChartPanel::savePng(const QString& fileName)
{
    return m_view->grab().save(fileName, "PNG");
}

void ReportChartPanel::exportPng()
{
    // With no categories there is nothing drawn, so only a warning is shown.
    if (m_data.categories.isEmpty()) {
        m_messenger.warning(QStringLiteral("没有数据可导出。"));
        return;
    }
    QString file = m_chooser ? m_chooser()
                             : QFileDialog::getSaveFileName(this, QStringLiteral("导出图片"), QString(),
                                                            QStringLiteral("PNG图片 (*.png)"));
    // An empty or blank name means the dialog was cancelled, and nothing is written.
    if (file.trimmed().isEmpty())
        return;
    // The test ignores case, so "a.PNG" keeps its name and "a" becomes "a.png".
    if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        file += QStringLiteral(".png");
    if (!savePng(file)) {
        m_messenger.error(QStringLiteral("导出图片失败：") + file);
        return;
    }
    m_messenger.information(QStringLiteral("图片已经成功导出。"));
}

} // namespace qv

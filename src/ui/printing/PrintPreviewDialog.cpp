/*
 * Shows a prepared report one page at a time in a scroll area and offers zoom, paging, printing
 * and export. PreviewPageView draws the current page through ReportPainter at the dialog's zoom.
 * The dialog keeps m_page and m_zoom, and showPage re-applies both to the view after every change,
 * so paging and zooming both pass through showPage. The engine's warnings are listed in a strip
 * above the pages. Printing goes through ReportPrinter and emits printed() only when it ran.
 * Export picks PDF, image or spreadsheet output from the file suffix.
 */
#include "ui/printing/PrintPreviewDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/export/SpreadsheetExport.h"
#include "services/printing/engine/ReportPainter.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/printing/ReportPrinter.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>

namespace qv {

// One page drawn at the dialog's zoom, on a grey desk with a shadow.
class PreviewPageView : public QWidget
{
public:
    explicit PreviewPageView(QWidget* parent) : QWidget(parent) {}
    // The widget's fixed size is the page scaled by the zoom, plus a 16-pixel desk on each side,
    // so the scroll area knows how far it can scroll. With no page, it reserves a 100 by 100 area.
    void setPage(const print::PreparedPage* page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        const QSizeF s = page ? QSizeF(page->widthUnits(), page->heightUnits()) * zoom : QSizeF(100, 100);
        setFixedSize(int(s.width()) + 2 * kDesk, int(s.height()) + 2 * kDesk);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x9a, 0x9a, 0x9a));
        if (!m_page)
            return;
        const QRectF paper(kDesk, kDesk, m_page->widthUnits() * m_zoom, m_page->heightUnits() * m_zoom);
        // The shadow is the paper rectangle shifted 4 pixels right and down, filled before the
        // paper so that only its edges show.
        p.fillRect(paper.translated(4, 4), QColor(0x60, 0x60, 0x60));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(paper.topLeft());
        // The engine's unit is a pixel at 96 per inch, a screen's logical pixel: only the zoom scales.
        p.scale(m_zoom, m_zoom);
        print::ReportPainter::paintPage(p, *m_page);
    }

private:
    static constexpr int kDesk = 16;
    const print::PreparedPage* m_page = nullptr;
    double m_zoom = 1.0;
};

PrintPreviewDialog::PrintPreviewDialog(const print::PreparedReport& report, const QString& title,
                                       const QString& printerName, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_report(report), m_title(title), m_printer(printerName), m_messenger(messenger)
{
    setObjectName(QStringLiteral("frxPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + title);
    resize(1000, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    // Each tool button runs its slot through guarded with no prefix, so an exception from
    // printing, exporting or paging shows as a message.
    auto button = [&](const char* name, const QString& text, auto slot) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumHeight(28);
        connect(b, &QToolButton::clicked, this,
                [this, slot] { guarded(m_messenger, QString(), [&] { slot(); }); });
        bar->addWidget(b);
        return b;
    };
    button("btnPrint", QStringLiteral("打印"), [this] { printReport(); });
    button("btnExport", QStringLiteral("导出"), [this] { exportClicked(); });
    bar->addSpacing(12);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbbZoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoomBox->addItem(QStringLiteral("页宽"), -1.0);
    m_zoomBox->addItem(QStringLiteral("整页"), -2.0);
    // Index 2 is the 100% item, which matches the starting m_zoom of 1.0.
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        double z = m_zoomBox->itemData(i).toDouble();
        // A negative value asks for a fit to the current page, leaving 40 pixels of room. Example:
        // a viewport 840 wide and 600 high with a page 794 by 1123 units gives byWidth 800/794 ≈
        // 1.01 and byHeight 560/1123 ≈ 0.50. Page width (-1) takes 1.01, while whole page (-2)
        // takes the smaller, 0.50. With no pages, the negative value goes to setZoom and is
        // clamped to 0.1.
        if (z < 0 && !m_report.pages.isEmpty()) {
            const auto& page = m_report.pages[m_page];
            const double byWidth = (m_scroll->viewport()->width() - 40) / page.widthUnits();
            const double byHeight = (m_scroll->viewport()->height() - 40) / page.heightUnits();
            z = z == -1.0 ? byWidth : std::min(byWidth, byHeight);
        }
        setZoom(z);
    });
    bar->addWidget(m_zoomBox);
    bar->addSpacing(12);
    button("btnFirst", QStringLiteral("首页"), [this] { showPage(0); });
    button("btnPrior", QStringLiteral("上一页"), [this] { showPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lbPage"));
    bar->addWidget(m_pageLabel);
    button("btnNext", QStringLiteral("下一页"), [this] { showPage(m_page + 1); });
    button("btnLast", QStringLiteral("末页"), [this] { showPage(pageCount() - 1); });
    bar->addStretch(1);
    button("btnClose", QStringLiteral("关闭"), [this] { reject(); });
    layout->addLayout(bar);

    // What the engine could not print as the template asks (a blank page, a barcode too narrow to scan,
    // a template read in another encoding) shows above the pages, so that it is seen before printing.
    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("lbWarnings"));
    m_warnings->setWordWrap(true);
    m_warnings->setTextFormat(Qt::PlainText);
    m_warnings->setContentsMargins(8, 4, 8, 4);
    m_warnings->setAutoFillBackground(true);
    QPalette strip = m_warnings->palette();
    strip.setColor(QPalette::Window, QColor(0xff, 0xf3, 0xcd));
    strip.setColor(QPalette::WindowText, QColor(0x66, 0x4d, 0x03));
    m_warnings->setPalette(strip);
    QStringList lines;
    // Each warning becomes one line, so warningLines can split the text back on newlines.
    for (const QString& w : m_report.warnings)
        lines << QStringLiteral("警告：") + w;
    m_warnings->setText(lines.join(QLatin1Char('\n')));
    m_warnings->setVisible(!lines.isEmpty());
    layout->addWidget(m_warnings);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PreviewPageView(m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    showPage(0);
}

void PrintPreviewDialog::showPage(int index)
{
    if (m_report.pages.isEmpty()) {
        m_view->setPage(nullptr, m_zoom);
        updateLabels();
        return;
    }
    // Out-of-range requests are clamped rather than refused. For example, on a 3-page report
    // "next" from page 2 asks for 3 and stays on 2, and "previous" from 0 stays on 0.
    m_page = std::clamp(index, 0, pageCount() - 1);
    m_view->setPage(&m_report.pages[m_page], m_zoom);
    updateLabels();
}

QStringList PrintPreviewDialog::warningLines() const
{
    // The text is split only when the strip is shown, so a report without warnings gives an empty
    // list instead of one empty line.
    return m_warnings->isHidden() ? QStringList() : m_warnings->text().split(QLatin1Char('\n'));
}

void PrintPreviewDialog::setZoom(double zoom)
{
    // The zoom is kept between 0.1 and 8.0, and the current page is redrawn at the new factor.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    showPage(m_page);
}

void PrintPreviewDialog::updateLabels()
{
    // The display is one-based. For example, index 1 of 4 reads 2 / 4, and an empty report reads 0
    // / 0.
    m_pageLabel->setText(
        QStringLiteral(" 第 %1 / %2 页 ").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
}

void PrintPreviewDialog::printReport()
{
    // askPrinter is passed through, so when the printer name is not installed, an assigned hook is
    // used instead of the print dialog.
    if (ReportPrinter::print(m_report, m_printer, this, askPrinter))
        Q_EMIT printed();
}

bool PrintPreviewDialog::exportTo(const QString& path)
{
    return guarded(m_messenger, QStringLiteral("导出失败："), [&] {
        // The suffix is compared in lower case, so "Report.PDF" writes a PDF. Any other suffix
        // throws, and guarded turns that into the export-failed message and a false result.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QStringLiteral("pdf"))
            print::ReportPainter::writePdf(m_report, path, m_title);
        else if (suffix == QStringLiteral("png") || suffix == QStringLiteral("jpg") ||
                 suffix == QStringLiteral("jpeg"))
            print::ReportPainter::writeImages(m_report, path, 150);
        else if (suffix == QStringLiteral("xlsx")) {
            ExportTable table;
            table.title = m_title;
            // The column headers come from the first data row's names. With no rows set, the sheet
            // gets only its title.
            if (!m_data.isEmpty())
                table.headers = m_data.first().names();
            for (const db::Row& r : m_data) {
                QList<QVariant> cells;
                for (const db::Value& v : r.values()) {
                    const auto& st = v.storage();
                    // Each cell keeps its kind: null stays empty, Scaled and double become
                    // decimals, qint64 becomes an integer, and everything else becomes text.
                    if (v.isNull())
                        cells << QVariant();
                    else if (std::holds_alternative<db::Scaled>(st) || std::holds_alternative<double>(st))
                        cells << QVariant::fromValue(v.toDecimal());
                    else if (std::holds_alternative<qint64>(st))
                        cells << QVariant(v.toInteger());
                    else
                        cells << v.toText();
                }
                table.rows << cells;
            }
            QString problem;
            // A failed spreadsheet write is rethrown with the exporter's own problem text, so the
            // message says why it failed.
            if (!SpreadsheetExport::exportXlsx(table, path, &problem))
                throw Error(problem, Error::Kind::Io);
        } else
            throw Error(QStringLiteral("不支持的文件类型：%1").arg(suffix), Error::Kind::Invalid);
    });
}

void PrintPreviewDialog::exportClicked()
{
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出"), m_title,
        QStringLiteral("PDF 文件 (*.pdf);;PNG 图片 (*.png);;JPEG 图片 (*.jpg);;Excel 数据 (*.xlsx)"),
        &filter);
    if (path.isEmpty())
        return;
    // When the typed name has no suffix, one is taken from the chosen filter. For example,
    // "report" with the Excel filter becomes "report.xlsx", and any filter that matches none of
    // the checks gives ".pdf".
    if (QFileInfo(path).suffix().isEmpty())
        path += filter.contains(QStringLiteral("xlsx"))  ? QStringLiteral(".xlsx")
                : filter.contains(QStringLiteral("png")) ? QStringLiteral(".png")
                : filter.contains(QStringLiteral("jpg")) ? QStringLiteral(".jpg")
                                                         : QStringLiteral(".pdf");
    if (exportTo(path))
        m_messenger.information(QStringLiteral("已成功导出到：") + path);
}

} // namespace qv

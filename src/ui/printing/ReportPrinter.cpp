/*
 * Sends a prepared report's pages to a QPrinter. Each page is printed at its own size in
 * millimetres, with no margins. print resolves the printer name against the installed printers and
 * asks for one when the name is not found; paint then draws every page.
 */
#include "ui/printing/ReportPrinter.h"

#include "core/Error.h"
#include "services/printing/engine/ReportPainter.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace qv {

QStringList ReportPrinter::installedPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

void ReportPrinter::paint(const print::PreparedReport& report, QPrinter& printer)
{
    // An empty report returns before the painter begins, so no job is started.
    if (report.pages.isEmpty())
        return;
    auto sizeOf = [](const print::PreparedPage& p) {
        return QPageSize(QSizeF(p.widthMm, p.heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    };
    // Full page and zero margins make the page's origin the paper's corner, matching the units the
    // pages were laid out in.
    printer.setFullPage(true);
    printer.setPageSize(sizeOf(report.pages.first()));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("打印机不能开始打印。"), Error::Kind::Io);
    for (int i = 0; i < report.pages.size(); ++i) {
        // The next page's size is set before newPage, so the new sheet takes that size. The first
        // page's size was set before begin.
        if (i > 0) {
            printer.setPageSize(sizeOf(report.pages[i]));
            printer.newPage();
        }
        // Saving and restoring around each page stops any painter state set for one page from
        // carrying into the next.
        painter.save();
        print::ReportPainter::beginPage(painter);
        print::ReportPainter::paintPage(painter, report.pages[i]);
        painter.restore();
    }
    painter.end();
}

bool ReportPrinter::print(const print::PreparedReport& report, const QString& printerName, QWidget* parent,
                          const std::function<bool(QPrinter&)>& askPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString name = printerName.trimmed();
    // The trimmed name must exactly match an installed printer. Any other name, including an empty
    // one, leads to the hook or the print dialog, and a cancel returns false without printing.
    if (installedPrinters().contains(name)) {
        printer.setPrinterName(name);
    } else {
        const bool chosen = askPrinter ? askPrinter(printer) : [&] {
            QPrintDialog dialog(&printer, parent);
            return dialog.exec() == QDialog::Accepted;
        }();
        if (!chosen)
            return false;
    }
    paint(report, printer);
    return true;
}

} // namespace qv

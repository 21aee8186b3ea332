#pragma once

#include "services/printing/engine/PreparedReport.h"

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

namespace qv {

// Prints prepared reports through Qt PrintSupport.
class ReportPrinter
{
public:
    // The printers installed on this machine (empty when there are none).
    static QStringList installedPrinters();
    // Prints on the printer named `printerName`. When that is not an installed printer the print dialog
    // asks for one (`askPrinter`, by default QPrintDialog); returns false when it was cancelled.
    static bool print(const print::PreparedReport& report, const QString& printerName, QWidget* parent,
                      const std::function<bool(QPrinter&)>& askPrinter = {});
    // Draws every page on an already set-up printer (page size follows each page).
    static void paint(const print::PreparedReport& report, QPrinter& printer);
};

} // namespace qv

#pragma once

#include "services/printing/engine/PreparedReport.h"

#include <QStringList>

class QPainter;

namespace qv::print {

// Draws prepared pages and writes them out: PDF through QPdfWriter, PNG and JPEG pages through QImage.
class ReportPainter
{
public:
    // Draws one page; the painter's coordinates must be the page's units (96 per inch), as set up by
    // beginPage() for a device.
    static void paintPage(QPainter& painter, const PreparedPage& page);
    // Scales the painter so that one unit is 1/96 inch on its device.
    static void beginPage(QPainter& painter);

    // Every page into one PDF; throws qv::Error (kind Io) when the file cannot be written.
    static void writePdf(const PreparedReport& report, const QString& path, const QString& title = QString());
    // One image per page: the path itself for a single page, "name_1.png", "name_2.png" … for several.
    // `format` is "PNG" or "JPEG" (taken from the file's extension when empty). Returns the files written.
    static QStringList writeImages(const PreparedReport& report, const QString& path, int dpi = 150,
                                   const QString& format = QString());
    // One page as an image at `dpi`.
    static QImage renderPage(const PreparedPage& page, int dpi);
};

} // namespace qv::print

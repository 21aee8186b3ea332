#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace qv::print {

// Barcodes drawn through libzint's vector output.
class Barcode
{
public:
    // The zint symbology for a template's BarType ("bcCode128", "bcCodeEAN13", "bcCodeQR" …); 0 when the
    // engine does not know it.
    static int symbologyFor(const QString& barType);
    // Empty when zint encodes `data` in that symbology, else zint's reason.
    static QString check(int symbology, const QString& data);
    // Draws the symbol scaled into `rect` (keeping the modules' proportions for 2D codes) with the
    // human-readable text under linear codes when `showText`.
    static void draw(QPainter& painter, const QRectF& rect, int symbology, const QString& data, bool showText,
                     const QString& fontFamily);
};

} // namespace qv::print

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
    // Empty when zint encodes `data` in that symbology, else the reason in the user's words.
    static QString check(int symbology, const QString& data);
    // The narrowest bar of a linear symbol drawn `widthUnits` wide (1/96 inch), in millimetres; 0 for a
    // matrix or stacked symbol and when it cannot be encoded.
    // A bar narrower than two dots of a 300-dpi printer does not scan reliably.
    static double narrowestBarMm(int symbology, const QString& data, double widthUnits);
    static constexpr double kNarrowestPrintableMm = 25.4 * 2 / 300;
    // Draws the symbol scaled into `rect` (keeping the modules' proportions for 2D codes) with the
    // human-readable text under linear codes when `showText`.
    static void draw(QPainter& painter, const QRectF& rect, int symbology, const QString& data, bool showText,
                     const QString& fontFamily);
};

} // namespace qv::print

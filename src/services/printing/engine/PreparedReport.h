#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace qv::print {

// One drawn thing on a prepared page, in page coordinates of the format's units (96 per inch) measured
// from the paper's top left corner. Text is final: expressions are evaluated and numbers formatted.
struct PreparedItem
{
    enum class Kind { Text, Line, Shape, Barcode, Picture };
    Kind kind = Kind::Text;
    QRectF rect;

    // text
    QString text;
    QString fontFamily;
    double fontPoints = 10;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QColor textColor = Qt::black;
    QColor fill;    // invalid: transparent
    int hAlign = 0; // 0 left, 1 right, 2 centre, 3 block
    int vAlign = 0; // 0 top, 1 centre, 2 bottom
    bool wordWrap = true;
    double gapX = 2, gapY = 1;
    int rotation = 0;

    // frame (text and shapes) and lines
    int frameSides = 0; // 1 left, 2 right, 4 top, 8 bottom
    double frameWidth = 1;
    QColor frameColor = Qt::black;
    Qt::PenStyle frameStyle = Qt::SolidLine;

    // lines: from the rect's top left to its bottom right
    bool diagonal = false;
    // shapes
    int shape = 0; // 0 rectangle, 1 rounded, 2 ellipse

    // barcodes
    int symbology = 0; // zint symbology
    bool showText = true;

    QImage picture;
};

struct PreparedPage
{
    double widthMm = 210;
    double heightMm = 297;
    QList<PreparedItem> items;

    double widthUnits() const { return widthMm * 96.0 / 25.4; }
    double heightUnits() const { return heightMm * 96.0 / 25.4; }
};

// A report after layout: the pages as they print.
struct PreparedReport
{
    QList<PreparedPage> pages;
    QStringList warnings; // objects that could not be drawn (a barcode value its symbology refuses …)
};

} // namespace qv::print

/*
 * Turns a designer's barcode type name into a zint symbology id, checks whether data can be
 * encoded, measures the narrowest bar, and paints a barcode with QPainter from zint's vector
 * output. symbologyFor matches a normalised key first against a fixed alias table and then against
 * the names zint reports for its own ids; 0 means no match, and every other function treats 0 as
 * unsupported. Each call builds its own zint_symbol through Symbol, which deletes it when it
 * leaves scope.
 */
#include "services/printing/engine/Barcode.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <zint.h>

namespace qv::print {

namespace {

// A type name compared without case, blanks, '_' or '-', and without the "bc" of the designer's names.
QString typeKey(const QString& name)
{
    // E.g. " bcCode_128" becomes "bccode128" and then "code128".
    QString k = name.trimmed().toLower();
    k.remove(QLatin1Char('_')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    // The "bc" is stripped only at the start of the key.
    if (k.startsWith(QStringLiteral("bc")))
        k.remove(0, 2);
    return k;
}

} // namespace

int Barcode::symbologyFor(const QString& barType)
{
    // The report designer's names (TfrxBarcodeType) and a few common ones, by key.
    static const QHash<QString, int> aliases{
        {QStringLiteral("code25interleaved"), BARCODE_C25INTER},
        {QStringLiteral("code25industrial"), BARCODE_C25IND},
        {QStringLiteral("code25matrix"), BARCODE_C25STANDARD},
        {QStringLiteral("itf"), BARCODE_C25INTER},
        {QStringLiteral("interleaved2of5"), BARCODE_C25INTER},
        {QStringLiteral("code39"), BARCODE_CODE39},
        {QStringLiteral("code39extended"), BARCODE_EXCODE39},
        {QStringLiteral("code93"), BARCODE_CODE93},
        {QStringLiteral("code93extended"), BARCODE_CODE93},
        {QStringLiteral("code128"), BARCODE_CODE128},
        {QStringLiteral("code128a"), BARCODE_CODE128},
        {QStringLiteral("code128b"), BARCODE_CODE128B},
        {QStringLiteral("code128c"), BARCODE_CODE128},
        {QStringLiteral("codeean128"), BARCODE_GS1_128},
        {QStringLiteral("codeean128a"), BARCODE_GS1_128},
        {QStringLiteral("codeean128b"), BARCODE_GS1_128},
        {QStringLiteral("codeean128c"), BARCODE_GS1_128},
        {QStringLiteral("codemsi"), BARCODE_MSI_PLESSEY},
        {QStringLiteral("codepostnet"), BARCODE_POSTNET},
        {QStringLiteral("codecodabar"), BARCODE_CODABAR},
        {QStringLiteral("codeean8"), BARCODE_EANX},
        {QStringLiteral("codeean13"), BARCODE_EANX},
        {QStringLiteral("ean8"), BARCODE_EANX},
        {QStringLiteral("ean13"), BARCODE_EANX},
        {QStringLiteral("codeupca"), BARCODE_UPCA},
        {QStringLiteral("codeupce"), BARCODE_UPCE},
        {QStringLiteral("codeupce0"), BARCODE_UPCE},
        {QStringLiteral("codeupce1"), BARCODE_UPCE},
        {QStringLiteral("codeupcsupp2"), BARCODE_EANX},
        {QStringLiteral("codeupcsupp5"), BARCODE_EANX},
        {QStringLiteral("qr"), BARCODE_QRCODE},
        {QStringLiteral("codeqr"), BARCODE_QRCODE},
        {QStringLiteral("codedatamatrix"), BARCODE_DATAMATRIX},
        {QStringLiteral("codepdf417"), BARCODE_PDF417},
        {QStringLiteral("codeaztec"), BARCODE_AZTEC},
    };
    // Every symbology this zint draws, by its own name: "BARCODE_C25INTER" answers to "C25INTER".
    static const QHash<QString, int> zintNames = [] {
        QHash<QString, int> names;
        // Built once on first use; ids that zint does not accept or cannot name are skipped.
        for (int id = 1; id <= BARCODE_LAST; ++id) {
            char name[32] = {};
            if (!ZBarcode_ValidID(id) || ZBarcode_BarcodeName(id, name) != 0)
                continue;
            QString n = QString::fromLatin1(name);
            // The prefix is removed and the rest keyed like a designer name, so "BARCODE_C25INTER"
            // is stored as "c25inter".
            if (n.startsWith(QStringLiteral("BARCODE_")))
                n.remove(0, 8);
            names.insert(typeKey(n), id);
        }
        return names;
    }();
    const QString key = typeKey(barType);
    // An empty or blank type name gives 0.
    if (key.isEmpty())
        return 0;
    // Tries the full key and, for a key starting with "code", the key without it; for each
    // candidate the alias table wins over zint's names, e.g. "bcCode128" is found as "code128" on
    // the first try.
    for (const QString& k : {key, key.startsWith(QStringLiteral("code")) ? key.mid(4) : QString()}) {
        if (k.isEmpty())
            continue;
        if (const auto it = aliases.constFind(k); it != aliases.cend())
            return *it;
        if (const auto it = zintNames.constFind(k); it != zintNames.cend())
            return *it;
    }
    return 0;
}

namespace {
struct Symbol
{
    // Each Symbol owns one zint_symbol for its lifetime and frees it on destruction.
    zint_symbol* s = ZBarcode_Create();
    ~Symbol() { ZBarcode_Delete(s); }
};

int encode(Symbol& sym, int symbology, const QString& data, bool showText)
{
    sym.s->symbology = symbology;
    // The input is passed as UTF-8 in Unicode mode; show_hrt decides whether zint emits the
    // human-readable text strings.
    sym.s->input_mode = UNICODE_MODE;
    sym.s->show_hrt = showText ? 1 : 0;
    const QByteArray bytes = data.toUtf8();
    // Returns zint's status: values below ZINT_ERROR are success or warnings, values at or above
    // it are failures.
    return ZBarcode_Encode(sym.s, reinterpret_cast<const unsigned char*>(bytes.constData()),
                           int(bytes.size()));
}
} // namespace

QString Barcode::check(int symbology, const QString& data)
{
    // An empty string means the data encodes; otherwise the message names the first problem found.
    if (symbology == 0)
        return QStringLiteral("不支持的条码类型");
    if (data.isEmpty())
        return QStringLiteral("条码内容为空");
    Symbol sym;
    const int rc = encode(sym, symbology, data, false);
    switch (rc) {
    case ZINT_ERROR_TOO_LONG:
        return QStringLiteral("条码内容太长");
    case ZINT_ERROR_INVALID_DATA:
        return QStringLiteral("条码内容含有这种条码不能表示的字符");
    case ZINT_ERROR_INVALID_CHECK:
        return QStringLiteral("条码的校验位不对");
    default:
        // Warnings below ZINT_ERROR count as success and give an empty message.
        return rc >= ZINT_ERROR ? QStringLiteral("条码内容不能用这种条码表示") : QString();
    }
}

double Barcode::narrowestBarMm(int symbology, const QString& data, double widthUnits)
{
    Symbol sym;
    // Gives 0 for an unsupported type, empty data, a failed encoding, a symbol of more than one
    // row, or a vector without width.
    if (symbology == 0 || data.isEmpty() || encode(sym, symbology, data, false) >= ZINT_ERROR ||
        sym.s->rows > 1 || ZBarcode_Buffer_Vector(sym.s, 0) >= ZINT_ERROR || !sym.s->vector ||
        sym.s->vector->width <= 0)
        return 0;
    const zint_vector* v = sym.s->vector;
    double narrowest = 0;
    // The narrowest dark rectangle wins, the first one setting the start value; e.g. a bar 2 units
    // wide in a vector 200 units wide, drawn 300 units wide, is 3 units or about 0.79 mm.
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        if ((r->colour <= 0 || r->colour == 7) && (narrowest == 0 || r->width < narrowest))
            narrowest = r->width;
    // units are 1/96 inch
    return narrowest * widthUnits / v->width * 25.4 / 96.0;
}

void Barcode::draw(QPainter& painter, const QRectF& rect, int symbology, const QString& data, bool showText,
                   const QString& fontFamily)
{
    Symbol sym;
    // Any failure draws a red frame with an error text instead of a barcode, with the painter
    // state saved and restored around it.
    if (symbology == 0 || data.isEmpty() || encode(sym, symbology, data, showText) >= ZINT_ERROR ||
        ZBarcode_Buffer_Vector(sym.s, 0) >= ZINT_ERROR || !sym.s->vector) {
        painter.save();
        painter.setPen(Qt::red);
        painter.drawRect(rect);
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("条码错误"));
        painter.restore();
        return;
    }
    const zint_vector* v = sym.s->vector;
    // A vector with no width or height draws nothing.
    if (v->width <= 0 || v->height <= 0)
        return;
    // Linear symbols stretch to fill the rect on each axis. QR and DataMatrix use the smaller
    // scale on both axes and are centred, so a 20 by 20 vector in a 100 by 60 rect is drawn at
    // scale 3, 60 wide and 20 in from the left.
    double sx = rect.width() / v->width;
    double sy = rect.height() / v->height;
    const bool twoD = symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX;
    QPointF origin = rect.topLeft();
    if (twoD) { // square modules, centred
        sx = sy = std::min(sx, sy);
        origin += QPointF((rect.width() - v->width * sx) / 2, (rect.height() - v->height * sy) / 2);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // A white ground covers the symbol's whole area before the dark parts are drawn.
    painter.drawRect(QRectF(origin, QSizeF(v->width * sx, v->height * sy)));
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) // white or coloured fill: skip (7 is black)
            continue;
        painter.drawRect(
            QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy));
    }
    // Hexagons are drawn as ellipses of their diameter, scaled on each axis.
    for (const zint_vector_hexagon* h = v->hexagons; h; h = h->next)
        painter.drawEllipse(QPointF(origin.x() + h->x * sx, origin.y() + h->y * sy), h->diameter * sx / 2,
                            h->diameter * sy / 2);
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        QFont font(fontFamily);
        // The text size follows the vertical scale, never below one pixel.
        font.setPixelSize(std::max(1, int(s->fsize * sy)));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double cx = origin.x() + s->x * sx;
        const double baseline = origin.y() + s->y * sy;
        const double w = painter.fontMetrics().horizontalAdvance(text);
        // Text is centred on the string's x by default; halign 1 puts its left edge there and 2
        // its right edge.
        double x = cx - w / 2;
        if (s->halign == 1)
            x = cx;
        else if (s->halign == 2)
            x = cx - w;
        painter.drawText(QPointF(x, baseline), text);
    }
    // Restores the pen, brush and font changed above.
    painter.restore();
}

} // namespace qv::print

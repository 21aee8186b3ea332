#include "services/printing/engine/Barcode.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <zint.h>

namespace qv::print {

int Barcode::symbologyFor(const QString& barType)
{
    static const QHash<QString, int> types{
        {QStringLiteral("bccode128"), BARCODE_CODE128},
        {QStringLiteral("bccode128a"), BARCODE_CODE128},
        {QStringLiteral("bccode128b"), BARCODE_CODE128B},
        {QStringLiteral("bccode128c"), BARCODE_CODE128},
        {QStringLiteral("bccodeean13"), BARCODE_EANX},
        {QStringLiteral("bccodeean8"), BARCODE_EANX},
        {QStringLiteral("bccode39"), BARCODE_CODE39},
        {QStringLiteral("bccode39extended"), BARCODE_EXCODE39},
        {QStringLiteral("bccode93"), BARCODE_CODE93},
        {QStringLiteral("bccodeupc_a"), BARCODE_UPCA},
        {QStringLiteral("bccodeitf"), BARCODE_C25INTER},
        {QStringLiteral("bccode2_5interleaved"), BARCODE_C25INTER},
        {QStringLiteral("bccodeqr"), BARCODE_QRCODE},
        {QStringLiteral("bcqr"), BARCODE_QRCODE},
        {QStringLiteral("bccodedatamatrix"), BARCODE_DATAMATRIX},
        {QStringLiteral("bccodepdf417"), BARCODE_PDF417},
    };
    return types.value(barType.trimmed().toLower(), 0);
}

namespace {
struct Symbol
{
    zint_symbol* s = ZBarcode_Create();
    ~Symbol() { ZBarcode_Delete(s); }
};

int encode(Symbol& sym, int symbology, const QString& data, bool showText)
{
    sym.s->symbology = symbology;
    sym.s->input_mode = UNICODE_MODE;
    sym.s->show_hrt = showText ? 1 : 0;
    const QByteArray bytes = data.toUtf8();
    return ZBarcode_Encode(sym.s, reinterpret_cast<const unsigned char*>(bytes.constData()),
                           int(bytes.size()));
}
} // namespace

QString Barcode::check(int symbology, const QString& data)
{
    if (symbology == 0)
        return QStringLiteral("不支持的条码类型");
    if (data.isEmpty())
        return QStringLiteral("条码内容为空");
    Symbol sym;
    const int rc = encode(sym, symbology, data, false);
    if (rc >= ZINT_ERROR)
        return QString::fromLatin1(sym.s->errtxt);
    return QString();
}

void Barcode::draw(QPainter& painter, const QRectF& rect, int symbology, const QString& data, bool showText,
                   const QString& fontFamily)
{
    Symbol sym;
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
    if (v->width <= 0 || v->height <= 0)
        return;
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
    painter.drawRect(QRectF(origin, QSizeF(v->width * sx, v->height * sy)));
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) // white or coloured fill: skip (7 is black)
            continue;
        painter.drawRect(
            QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy));
    }
    for (const zint_vector_hexagon* h = v->hexagons; h; h = h->next)
        painter.drawEllipse(QPointF(origin.x() + h->x * sx, origin.y() + h->y * sy), h->diameter * sx / 2,
                            h->diameter * sy / 2);
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        QFont font(fontFamily);
        font.setPixelSize(std::max(1, int(s->fsize * sy)));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double cx = origin.x() + s->x * sx;
        const double baseline = origin.y() + s->y * sy;
        const double w = painter.fontMetrics().horizontalAdvance(text);
        double x = cx - w / 2;
        if (s->halign == 1)
            x = cx;
        else if (s->halign == 2)
            x = cx - w;
        painter.drawText(QPointF(x, baseline), text);
    }
    painter.restore();
}

} // namespace qv::print

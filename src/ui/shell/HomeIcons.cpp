/*
 * Draws every home page picture at run time. pixmap fills a rounded tile with a vertical gradient
 * made from tileColor and adds a translucent highlight over the upper half. It then scales the
 * painter so drawSymbol can draw on a fixed 100 x 100 grid, whatever size was requested. The brush
 * is cleared before drawSymbol, so symbols are outlines drawn with a white, round-capped pen whose
 * width scales with the grid. Several kinds share a tile colour, and several symbols reuse the
 * helper shapes such as document, arrow and person.
 */
#include "ui/shell/HomeIcons.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qv {

namespace {

// Symbols are drawn on a 100 x 100 grid.
void box(QPainter& p)
{
    // The top face is a rhombus; the lines after it add the side edges, the middle edge and the
    // two bottom edges of the box.
    QPainterPath top;
    top.moveTo(50, 22);
    top.lineTo(78, 34);
    top.lineTo(50, 46);
    top.lineTo(22, 34);
    top.closeSubpath();
    p.drawPath(top);
    p.drawLine(QPointF(22, 34), QPointF(22, 66));
    p.drawLine(QPointF(78, 34), QPointF(78, 66));
    p.drawLine(QPointF(50, 46), QPointF(50, 80));
    p.drawLine(QPointF(22, 66), QPointF(50, 80));
    p.drawLine(QPointF(78, 66), QPointF(50, 80));
}

// Draws a head and shoulders centred on cx, starting at top, with every size multiplied by scale.
// At scale 1 the head has radius 9, and the shoulders span 34 units and end 44 below top.
void person(QPainter& p, qreal cx, qreal top, qreal scale)
{
    p.drawEllipse(QPointF(cx, top + 10 * scale), 9 * scale, 9 * scale);
    QPainterPath body;
    body.moveTo(cx - 17 * scale, top + 44 * scale);
    body.cubicTo(cx - 17 * scale, top + 24 * scale, cx + 17 * scale, top + 24 * scale, cx + 17 * scale,
                 top + 44 * scale);
    p.drawPath(body);
}

void document(QPainter& p)
{
    QPainterPath d;
    // The outline has its top-right corner cut off between (60, 18) and (72, 30).
    d.moveTo(28, 18);
    d.lineTo(60, 18);
    d.lineTo(72, 30);
    d.lineTo(72, 82);
    d.lineTo(28, 82);
    d.closeSubpath();
    p.drawPath(d);
}

void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // Computes the unit direction from start to end, so from and to must differ. Each head stroke
    // goes back 10 units along that direction and 8 units to one side along the normal.
    const QPointF dir = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-dir.y(), dir.x());
    p.drawLine(to, to - dir * 10 + normal * 8);
    p.drawLine(to, to - dir * 10 - normal * 8);
}

void bars(QPainter& p)
{
    p.drawLine(QPointF(22, 80), QPointF(80, 80));
    p.drawLine(QPointF(32, 78), QPointF(32, 56));
    p.drawLine(QPointF(47, 78), QPointF(47, 36));
    p.drawLine(QPointF(62, 78), QPointF(62, 48));
    p.drawLine(QPointF(76, 78), QPointF(76, 24));
}

void gear(QPainter& p)
{
    p.drawEllipse(QPointF(50, 50), 12, 12);
    p.drawEllipse(QPointF(50, 50), 24, 24);
    // Eight teeth, one every 45 degrees, each a radial stroke from radius 25 to radius 33, just
    // outside the outer ring of radius 24.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(50, 50);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -25), QPointF(0, -33));
        p.restore();
    }
}

// dx and dy move the whole key; the only call here uses the defaults.
void key(QPainter& p, qreal dx = 0, qreal dy = 0)
{
    p.drawEllipse(QPointF(36 + dx, 40 + dy), 12, 12);
    p.drawLine(QPointF(45 + dx, 49 + dy), QPointF(74 + dx, 78 + dy));
    p.drawLine(QPointF(64 + dx, 68 + dy), QPointF(56 + dx, 76 + dy));
    p.drawLine(QPointF(71 + dx, 75 + dy), QPointF(64 + dx, 82 + dy));
}

void coin(QPainter& p)
{
    p.drawEllipse(QPointF(50, 50), 28, 28);
    p.drawLine(QPointF(40, 34), QPointF(50, 48));
    p.drawLine(QPointF(60, 34), QPointF(50, 48));
    p.drawLine(QPointF(50, 48), QPointF(50, 68));
    p.drawLine(QPointF(40, 52), QPointF(60, 52));
    p.drawLine(QPointF(40, 60), QPointF(60, 60));
}

void lines(QPainter& p)
{
    for (int i = 0; i < 4; ++i) {
        // The rows are 14 units apart from y = 30, so the four lines sit at 30, 44, 58 and 72,
        // each with a dot in front at x = 28.
        const qreal y = 30 + i * 14;
        p.drawPoint(QPointF(28, y));
        p.drawLine(QPointF(38, y), QPointF(74, y));
    }
}

void drawSymbol(QPainter& p, HomeIcons::Kind kind)
{
    using K = HomeIcons::Kind;
    switch (kind) {
    case K::Product:
        box(p);
        break;
    case K::Customer:
        // Two figures side by side, the second one smaller and lower.
        person(p, 38, 24, 0.95);
        person(p, 64, 30, 0.8);
        break;
    case K::Employee:
        person(p, 50, 20, 1.25);
        p.drawLine(QPointF(50, 58), QPointF(50, 74));
        break;
    // The braces give the QPainterPath its own scope, which a declaration inside a case label
    // needs.
    case K::Warehouse: {
        QPainterPath roof;
        roof.moveTo(18, 46);
        roof.lineTo(50, 22);
        roof.lineTo(82, 46);
        p.drawPath(roof);
        p.drawRect(QRectF(26, 46, 48, 34));
        p.drawRect(QRectF(40, 58, 20, 22));
        break;
    }
    case K::StockIn:
        document(p);
        arrow(p, QPointF(50, 30), QPointF(50, 68));
        break;
    case K::StockOut:
        document(p);
        arrow(p, QPointF(50, 70), QPointF(50, 32));
        break;
    case K::ViewStock:
        p.drawEllipse(QPointF(44, 44), 18, 18);
        p.drawLine(QPointF(57, 57), QPointF(78, 78));
        break;
    case K::Report:
        bars(p);
        break;
    case K::Transfer:
        arrow(p, QPointF(22, 38), QPointF(76, 38));
        arrow(p, QPointF(78, 62), QPointF(24, 62));
        break;
    case K::StockCount:
        p.drawRect(QRectF(26, 22, 48, 60));
        p.drawLine(QPointF(40, 20), QPointF(60, 20));
        p.drawLine(QPointF(36, 54), QPointF(46, 64));
        p.drawLine(QPointF(46, 64), QPointF(66, 40));
        break;
    case K::Settings:
        gear(p);
        break;
    case K::Operator:
        person(p, 42, 22, 1.0);
        p.drawEllipse(QPointF(68, 66), 8, 8);
        p.drawLine(QPointF(68, 74), QPointF(68, 84));
        break;
    case K::Password:
        key(p);
        break;
    case K::Clean:
        p.drawLine(QPointF(26, 30), QPointF(74, 30));
        p.drawLine(QPointF(42, 30), QPointF(44, 22));
        p.drawLine(QPointF(44, 22), QPointF(56, 22));
        p.drawLine(QPointF(56, 22), QPointF(58, 30));
        p.drawLine(QPointF(32, 30), QPointF(36, 80));
        p.drawLine(QPointF(36, 80), QPointF(64, 80));
        p.drawLine(QPointF(64, 80), QPointF(68, 30));
        p.drawLine(QPointF(45, 42), QPointF(46, 70));
        p.drawLine(QPointF(55, 42), QPointF(54, 70));
        break;
    case K::Restore:
        // QPainter arc angles are in sixteenths of a degree. This draws 280 degrees
        // counter-clockwise from 100, which leaves a gap between 20 and 100 degrees.
        p.drawArc(QRectF(24, 24, 52, 52), 100 * 16, 280 * 16);
        arrow(p, QPointF(30, 30), QPointF(44, 24));
        p.drawLine(QPointF(50, 36), QPointF(50, 52));
        p.drawLine(QPointF(50, 52), QPointF(62, 58));
        break;
    case K::Backup:
        p.drawRoundedRect(QRectF(24, 22, 52, 58), 4, 4);
        p.drawRect(QRectF(34, 22, 32, 18));
        p.drawRect(QRectF(34, 56, 32, 24));
        break;
    case K::Types:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 24 + i * 20;
            p.drawRoundedRect(QRectF(24, y, 52, 12), 3, 3);
        }
        break;
    case K::Receivable:
        coin(p);
        break;
    case K::Payable:
        p.drawRect(QRectF(20, 32, 60, 40));
        p.drawEllipse(QPointF(50, 52), 10, 10);
        p.drawLine(QPointF(20, 42), QPointF(80, 42));
        break;
    // This case also declares a path, so it needs its own braces.
    case K::Profit: {
        p.drawLine(QPointF(22, 80), QPointF(80, 80));
        QPainterPath up;
        up.moveTo(24, 70);
        up.lineTo(42, 52);
        up.lineTo(54, 62);
        up.lineTo(74, 34);
        p.drawPath(up);
        arrow(p, QPointF(64, 48), QPointF(76, 31));
        break;
    }
    case K::DetailList:
        lines(p);
        break;
    case K::Exit:
        // Draws 300 degrees from 120, which leaves a 60-degree gap centred on the top, where the
        // vertical stroke stands.
        p.drawArc(QRectF(24, 26, 52, 52), 120 * 16, 300 * 16);
        p.drawLine(QPointF(50, 18), QPointF(50, 50));
        break;
    }
}

} // namespace

QColor HomeIcons::tileColor(Kind kind)
{
    // Kinds that belong together share a tile colour, so the switch groups them.
    switch (kind) {
    case Product:
    case Types:
        return QColor(0x2f, 0x80, 0xd0);
    case Customer:
    case Employee:
        return QColor(0x1f, 0xa0, 0x8a);
    case Warehouse:
    case Transfer:
        return QColor(0x6a, 0x5a, 0xcd);
    case StockIn:
    case ViewStock:
        return QColor(0x26, 0x9b, 0x4e);
    case StockOut:
    case Profit:
        return QColor(0xe0, 0x7b, 0x1f);
    case Report:
    case DetailList:
    case StockCount:
        return QColor(0x3b, 0x6e, 0xb5);
    case Receivable:
    case Payable:
        return QColor(0xc9, 0x9a, 0x12);
    case Settings:
    case Operator:
    case Password:
        return QColor(0x4f, 0x64, 0x7a);
    case Clean:
    case Exit:
        return QColor(0xc8, 0x44, 0x3c);
    case Restore:
    case Backup:
        return QColor(0x13, 0x8d, 0xb8);
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return QColor(0x3b, 0x6e, 0xb5);
}

QPixmap HomeIcons::pixmap(Kind kind, int size)
{
    // Without an application object, the ratio falls back to 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap holds size times the ratio in real pixels, and setting the ratio makes it report
    // size in device-independent pixels. For example, a 64 request at ratio 2 gives 128 x 128
    // pixels that display as 64 x 64.
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);

    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = tileColor(kind);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(1, base.darker(110));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The corner radius is a fifth of the size, for example 12.8 for a 64 tile.
    const qreal radius = size * 0.2;
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), radius, radius);
    // A soft highlight across the upper half.
    p.setBrush(QColor(255, 255, 255, 34));
    // The highlight is inset by 2 pixels and covers 45 percent of the height, with slightly
    // tighter corners.
    p.drawRoundedRect(QRectF(2, 2, size - 4, size * 0.45), radius * 0.8, radius * 0.8);

    // From here on, 100 symbol units span the whole tile. For size 64, one unit is 0.64 pixels, so
    // the 6.5-unit pen is about 4.2 pixels wide.
    p.scale(size / 100.0, size / 100.0);
    QPen pen(Qt::white, 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    drawSymbol(p, kind);
    return pm;
}

} // namespace qv

/*
 * Paints the home page banner entirely in paintEvent. It draws a horizontal three-stop gradient
 * and a translucent wave over the lower part. At the left go the logo tile with the program name
 * and subtitle. At the right goes a translucent shelf of boxes, but only when the banner is wide
 * enough. The height is fixed to BannerHeight; the width follows the layout.
 */
#include "ui/shell/HomeBanner.h"

#include "ui/shell/HomeIcons.h"
#include "ui/widgets/UiFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

const QColor kDeep(0x0d, 0x3c, 0x73);
const QColor kMid(0x1b, 0x6a, 0xb8);
const QColor kLight(0x49, 0x9b, 0xdf);

void drawLeft(QPainter& p, int height)
{
    // Centres the 52-pixel tile vertically; at the banner height of 86 it starts at y = 17.
    p.drawPixmap(24, (height - 52) / 2, HomeIcons::pixmap(HomeIcons::Warehouse, 52));
    p.setPen(Qt::white);
    QFont title = programFont(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(92, 12, 420, 38), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quorvane库存管理软件"));
    p.setPen(QColor(0xd6, 0xe8, 0xfa));
    p.setFont(programFont(10));
    p.drawText(QRect(94, 50, 420, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("商品 · 出入库单据 · 库存 · 统计报表"));
}

void drawRight(QPainter& p, int width, int height)
{
    // Stacked boxes on a shelf line, in translucent white.
    p.save();
    // Everything on the right is drawn in a 250-pixel band that ends at the right edge, using
    // coordinates local to that band.
    p.translate(width - 250, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawEllipse(QPointF(170, 20), 90, 90);
    p.setBrush(QColor(255, 255, 255, 18));
    // This circle's centre lies 10 pixels below the bottom edge, so only its upper part shows.
    p.drawEllipse(QPointF(60, height + 10), 70, 70);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.setBrush(QColor(255, 255, 255, 40));
    const int base = height - 16;
    p.drawLine(40, base, 220, base);
    const QList<QRect> boxes = {
        {70, base - 30, 40, 30}, {112, base - 30, 40, 30}, {91, base - 58, 40, 28}, {160, base - 22, 28, 22}};
    for (const QRect& b : boxes) {
        p.drawRect(b);
        // Each box gets two short vertical strokes, 10 pixels apart, centred on its top edge.
        p.drawLine(b.left() + b.width() / 2 - 5, b.top(), b.left() + b.width() / 2 - 5, b.top() + 8);
        p.drawLine(b.left() + b.width() / 2 + 5, b.top(), b.left() + b.width() / 2 + 5, b.top() + 8);
    }
    p.restore();
}

} // namespace

HomeBanner::HomeBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel14"));
    setFixedHeight(BannerHeight);
}

void HomeBanner::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, kDeep);
    g.setColorAt(0.45, kMid);
    g.setColorAt(1, kLight);
    p.fillRect(rect(), g);
    // A faint wave through the middle part.
    QPainterPath wave;
    wave.moveTo(0, height() * 0.75);
    // The curve runs from 0.75 of the height on the left to 0.6 on the right, with control points
    // at 0.45 and 1.05. Closing the path along the bottom edge makes the fill cover everything
    // below the curve.
    wave.cubicTo(width() * 0.3, height() * 0.45, width() * 0.6, height() * 1.05, width(), height() * 0.6);
    wave.lineTo(width(), height());
    wave.lineTo(0, height());
    wave.closeSubpath();
    p.fillPath(wave, QColor(255, 255, 255, 22));
    drawLeft(p, height());
    // The right picture is drawn only when the banner is wider than 760 pixels, so its band starts
    // at x = 511 or later.
    if (width() > 760)
        drawRight(p, width(), height());
}

} // namespace qv

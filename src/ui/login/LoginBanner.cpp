/*
 * Draws the login banner entirely in code. paintEvent fills a vertical gradient, lays a faint
 * curved highlight over the right half, asks paintParcels for a stack of three parcels in a square
 * at the left, and writes a bold title and a lighter subtitle to the right of that square. The
 * height is fixed at BannerHeight and the width follows the layout, so every position is worked
 * out from height() and width() on each paint.
 */
#include "ui/login/LoginBanner.h"

#include "ui/widgets/UiFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

const QColor kTop(0x1e, 0x5f, 0xb4);
const QColor kBottom(0x12, 0x3f, 0x80);
const QColor kParcel(0xf2, 0xc0, 0x6b);
const QColor kParcelSide(0xd1, 0x96, 0x3f);
const QColor kTape(0xfb, 0xe7, 0xbf);

} // namespace

LoginBanner::LoginBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgBanner"));
    // A fixed height with an expanding horizontal policy lets the banner stretch across the dialog
    // without ever growing taller.
    setFixedHeight(BannerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LoginBanner::sizeHint() const
{
    return {420, BannerHeight};
}

void LoginBanner::paintParcels(QPainter& painter, const QRectF& area) const
{
    // Three parcels: two side by side and one on top, each a front face with a strip of tape.
    const qreal s = area.height() / 2.0;
    // The two lower boxes sit on the bottom half with a 4 px gap. The top box is shifted by half a
    // box plus half the gap so it centres over that gap, and it is lowered 2 px and shortened 4
    // px.
    const QRectF boxes[] = {
        QRectF(area.left(), area.top() + s, s, s),
        QRectF(area.left() + s + 4, area.top() + s, s, s),
        QRectF(area.left() + s / 2 + 2, area.top() + 2, s, s - 4),
    };
    for (const QRectF& b : boxes) {
        QPainterPath path;
        // The 1 px inset keeps the antialiased rounded edge inside b.
        path.addRoundedRect(b.adjusted(1, 1, -1, -1), 3, 3);
        painter.fillPath(path, kParcel);
        // Over the face go a darker strip along the top 18% and a tape strip 18% wide centred on
        // the box.
        painter.fillRect(QRectF(b.left() + 1, b.top() + 1, b.width() - 2, b.height() * 0.18), kParcelSide);
        painter.fillRect(
            QRectF(b.center().x() - b.width() * 0.09, b.top() + 1, b.width() * 0.18, b.height() - 2), kTape);
    }
}

void LoginBanner::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, kTop);
    g.setColorAt(1, kBottom);
    painter.fillRect(rect(), g);

    // A faint band of light across the right half.
    QPainterPath band;
    // The highlight starts at 55% of the width on the bottom edge and curves up to 10% of the
    // height at the right edge. It then runs down that edge and closes along the bottom.
    band.moveTo(width() * 0.55, height());
    band.cubicTo(width() * 0.7, height() * 0.3, width() * 0.85, height() * 0.2, width(), height() * 0.1);
    band.lineTo(width(), height());
    band.closeSubpath();
    painter.fillPath(band, QColor(255, 255, 255, 22));

    // This leaves an 18 px margin above and below the icon; at a height of 96 the icon is 60 px.
    const int iconSize = height() - 36;
    paintParcels(painter, QRectF(24, 18, iconSize, iconSize));

    // The text starts 22 px after the icon, at 24 + 60 + 22 = 106 for the default height.
    const int textLeft = 24 + iconSize + 22;
    QFont title = programFont(17);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // Subtracting textLeft and 12 keeps a 12 px right margin. The title band covers y 16–52 and
    // the subtitle band y 54–76.
    painter.drawText(QRect(textLeft, 16, width() - textLeft - 12, 36), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Quorvane库存管理软件"));
    painter.setFont(programFont(9));
    painter.setPen(QColor(0xd6, 0xe4, 0xf7));
    painter.drawText(QRect(textLeft, 54, width() - textLeft - 12, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("进货 · 销售 · 库存  一目了然"));
}

} // namespace qv

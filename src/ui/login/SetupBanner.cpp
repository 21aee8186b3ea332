/*
 * Paints a banner for setup screens: a diagonal gradient, two translucent circles at the right, a
 * database symbol at the left, the program name, and a subtitle given by the caller. The subtitle
 * is stored at construction and drawn on every paint. The height is fixed at Height and the width
 * follows the layout; paintDatabaseSymbol draws into the box that paintEvent hands it.
 */
#include "ui/login/SetupBanner.h"

#include "ui/widgets/UiFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

const QColor kDeep(0x16, 0x4a, 0x86);
const QColor kLight(0x3a, 0x8e, 0xd8);
const QColor kGlow(255, 255, 255, 28);
const QString kProgramName = QStringLiteral("Quorvane库存管理软件");

} // namespace

SetupBanner::SetupBanner(const QString& subtitle, QWidget* parent) : QWidget(parent), m_subtitle(subtitle)
{
    setObjectName(QStringLiteral("imgBanner"));
    setFixedHeight(Height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SetupBanner::sizeHint() const
{
    return {480, Height};
}

void SetupBanner::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The gradient runs from the top-left corner to the bottom-right corner, so it is diagonal.
    QLinearGradient band(0, 0, width(), height());
    band.setColorAt(0, kDeep);
    band.setColorAt(1, kLight);
    painter.fillRect(rect(), band);

    // Two soft rings at the right end give the band some depth.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlow);
    // Both circles are centred partly outside the widget, so only parts of them show; the second
    // is centred below the bottom edge.
    painter.drawEllipse(QPointF(width() - 40, 10), 70, 70);
    painter.drawEllipse(QPointF(width() - 130, height() + 20), 55, 55);

    // The symbol's box ends at x 52, and the text starts at 66 to its right.
    paintDatabaseSymbol(painter, QRectF(18, 14, 34, 44));

    painter.setPen(Qt::white);
    QFont title = programFont(15);
    title.setBold(true);
    painter.setFont(title);
    // The title fills y 8–40 and the subtitle y 40–64, which is indented 2 px more.
    painter.drawText(QRectF(66, 8, width() - 80, 32), Qt::AlignLeft | Qt::AlignVCenter, kProgramName);

    painter.setPen(QColor(0xdc, 0xea, 0xf8));
    painter.setFont(programFont(10));
    painter.drawText(QRectF(68, 40, width() - 80, 24), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
}

void SetupBanner::paintDatabaseSymbol(QPainter& painter, const QRectF& box) const
{
    // A stack of three discs: the usual picture of a database.
    const qreal discHeight = box.height() / 4;
    const qreal step = (box.height() - discHeight) / 3;
    painter.setPen(QPen(kDeep, 1.2));
    // Discs are drawn bottom-up so each higher disc's body covers the top face of the one below.
    for (int i = 2; i >= 0; --i) {
        const QRectF top(box.left(), box.top() + i * step, box.width(), discHeight);
        QPainterPath body;
        body.moveTo(top.left(), top.center().y());
        body.lineTo(top.left(), top.center().y() + step);
        // An arc starting at 180° and sweeping 180° traces the lower half of the ellipse one step
        // down, which forms the body's rounded bottom.
        body.arcTo(QRectF(top.left(), top.top() + step, top.width(), discHeight), 180, 180);
        body.lineTo(top.right(), top.center().y());
        body.closeSubpath();
        painter.setBrush(QColor(0xe8, 0xf1, 0xfb));
        painter.drawPath(body);
        painter.setBrush(Qt::white);
        // The top face is drawn white after the body, so it sits on top as the visible lid.
        painter.drawEllipse(top);
    }
}

} // namespace qv

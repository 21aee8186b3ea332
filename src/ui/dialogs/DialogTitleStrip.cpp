/*
 * Draws the title band of a borderless dialog and lets it move its window: a left press records
 * the cursor's offset from the top-level window, each move with the left button held puts the
 * window at cursor minus that offset, and release ends the drag. setAlert switches between the
 * grey and the red look, and applyLook recolours the band, the title label and the close button
 * together. The close button's click is only passed on as closeClicked, so the owning dialog
 * decides what closing means.
 */
#include "ui/dialogs/DialogTitleStrip.h"

#include "ui/widgets/FlatPanelButton.h"

#include <QLabel>
#include <QMouseEvent>

namespace qv {

namespace {

// The first three colours form the normal look and the last three the alert look; applyLook picks
// one whole set, so band, hover and text always match.
const QColor kStrip(0xe3, 0xe5, 0xe8);
const QColor kStripHover(0xcc, 0xcf, 0xd3);
const QColor kStripText(0x33, 0x33, 0x33);
const QColor kAlertStrip(0xd9, 0x3b, 0x36);
const QColor kAlertHover(0xb5, 0x2a, 0x26);
const QColor kAlertText(0xfa, 0xfa, 0xfa);
constexpr int kTitleLeft = 10;

} // namespace

DialogTitleStrip::DialogTitleStrip(QWidget* parent)
    : QFrame(parent), m_title(new QLabel(this)), m_close(new FlatPanelButton(QStringLiteral("X"), this))
{
    setObjectName(QStringLiteral("Panel1"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setFixedHeight(Height);

    m_title->setObjectName(QStringLiteral("lbTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_close->setObjectName(QStringLiteral("SpeedButton1"));
    // The close button is 5 pixels wider than it is high, and the strip's height is fixed, so the
    // button always fills the band vertically.
    m_close->setFixedSize(Height + 5, Height);
    connect(m_close, &FlatPanelButton::clicked, this, &DialogTitleStrip::closeClicked);

    // The colours are set once here, because applyLook otherwise runs only when setAlert is
    // called.
    applyLook();
}

void DialogTitleStrip::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString DialogTitleStrip::title() const
{
    return m_title->text();
}

void DialogTitleStrip::setAlert(bool alert)
{
    m_alert = alert;
    applyLook();
}

QColor DialogTitleStrip::stripColor() const
{
    return m_alert ? kAlertStrip : kStrip;
}

void DialogTitleStrip::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The close button stays at the right edge and the title's width shrinks with it, so the
    // layout is redone at every size change.
    layoutChildren();
}

void DialogTitleStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // The offset is taken against the window's position, not the strip's, so the whole window
    // follows the cursor without jumping at the first move.
    m_grabOffset = event->globalPosition().toPoint() - window()->pos();
    event->accept();
}

void DialogTitleStrip::mouseMoveEvent(QMouseEvent* event)
{
    // m_dragging blocks moves that began outside the strip; the button check stops the drag if the
    // release happened elsewhere and the strip never saw it.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    window()->move(event->globalPosition().toPoint() - m_grabOffset);
    event->accept();
}

void DialogTitleStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

void DialogTitleStrip::applyLook()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, stripColor());
    setPalette(pal);

    QPalette titlePal = m_title->palette();
    titlePal.setColor(QPalette::WindowText, m_alert ? kAlertText : kStripText);
    m_title->setPalette(titlePal);

    if (m_alert)
        m_close->setColors(kAlertStrip, kAlertHover, kAlertText);
    else
        m_close->setColors(kStrip, kStripHover, kStripText);
}

void DialogTitleStrip::layoutChildren()
{
    m_close->move(width() - m_close->width(), 0);
    // With a width of 300 and a 34-pixel button, the button sits at x 266 and the title is 256
    // wide; qMax keeps the width from going negative on a narrow strip.
    m_title->setGeometry(kTitleLeft, 0, qMax(0, m_close->x() - kTitleLeft), height());
}

} // namespace qv

/*
 * Implements one shared, borderless wait window that is held in file-level state. g_shared points
 * at the window and g_depth counts the beginWait() calls that are still open. beginWait() creates
 * the window on first use, raises the count and forces a paint. endWait() lowers the count and
 * frees the window once it reaches zero. WaitGuard wraps that pair in its constructor and
 * destructor, and remembers the text it replaced so that an inner guard gives the outer one its
 * text back.
 */
#include "ui/dialogs/WaitWindow.h"

#include "ui/widgets/UiFont.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace qv {

namespace {

const QColor kFace(0xfb, 0xfb, 0xfc);
const QColor kFrame(0xa9, 0xad, 0xb2);
const QColor kText(0x1e, 0x5a, 0x9c);

// A QPointer becomes null when the window it points at is destroyed, for example together with its
// parent, so the next beginWait() then builds a new window.
QPointer<WaitWindow> g_shared;
int g_depth = 0;

} // namespace

WaitWindow::WaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_label(new QLabel(defaultText(), this))
{
    setObjectName(QStringLiteral("TfrmProcess"));
    setWindowTitle(QStringLiteral("下载数据"));
    setFixedSize(WindowWidth, WindowHeight);
    setFont(programFont(11));

    m_label->setObjectName(QStringLiteral("lbWait"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    // The label is inset by one pixel on every side so that the frame drawn in paintEvent stays
    // visible: a 513 x 68 window gives a 511 x 66 label at (1, 1).
    m_label->setGeometry(1, 1, WindowWidth - 2, WindowHeight - 2);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, kText);
    m_label->setPalette(pal);
}

QString WaitWindow::defaultText()
{
    return QStringLiteral("正在处理，请稍后......");
}

void WaitWindow::setWaitText(const QString& text)
{
    m_label->setText(text);
}

QString WaitWindow::waitText() const
{
    return m_label->text();
}

void WaitWindow::centreOn(QWidget* anchor)
{
    QRect area;
    if (anchor)
        area = anchor->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Without an anchor and without a primary screen the area stays invalid, and the window keeps
    // the position Qt gave it.
    if (!area.isValid())
        return;
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

WaitWindow* WaitWindow::beginWait(const QString& waitText)
{
    if (!g_shared) {
        QWidget* anchor = QApplication::activeWindow();
        g_shared = new WaitWindow(anchor);
        g_shared->centreOn(anchor);
        // A freshly created window restarts the count, so a count left over from a window
        // destroyed elsewhere does not keep the new one open.
        g_depth = 0;
    }
    ++g_depth;
    if (!waitText.trimmed().isEmpty())
        g_shared->setWaitText(waitText);
    if (g_shared->isVisible())
        g_shared->raise(); // a nested call brings it back to the front
    else
        g_shared->show();
    // repaint() paints synchronously, and processEvents lets the window actually appear before the
    // caller starts blocking work; user input is excluded from this processing.
    g_shared->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return g_shared;
}

void WaitWindow::endWait()
{
    if (g_depth > 0)
        --g_depth;
    // A surplus endWait() cannot push the count below zero; the window is only freed when the
    // count is zero and a window exists.
    if (g_depth > 0 || !g_shared)
        return;
    WaitWindow* window = g_shared;
    // The global is cleared before close() and delete, so current() already reports null while the
    // window is being torn down.
    g_shared = nullptr;
    window->close();
    delete window;
}

WaitWindow* WaitWindow::current()
{
    return g_shared;
}

void WaitWindow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), kFace);
    painter.setPen(kFrame);
    // The rectangle is shrunk by one pixel on the right and bottom so that the outline's right and
    // bottom edges fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

WaitGuard::WaitGuard(const QString& waitText)
{
    if (WaitWindow* shown = WaitWindow::current()) {
        m_nested = true;
        m_previousText = shown->waitText();
    }
    WaitWindow::beginWait(waitText);
}

WaitGuard::~WaitGuard()
{
    WaitWindow::endWait();
    // Only a nested guard restores text. The outer guard's count keeps the same window alive, so
    // it gets back the text it showed before the inner guard replaced it.
    if (m_nested) {
        if (WaitWindow* shown = WaitWindow::current())
            shown->setWaitText(m_previousText);
    }
}

} // namespace qv

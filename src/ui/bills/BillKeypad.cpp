/*
 * Builds the floating keypad and turns each button click into a synthetic key press and release,
 * sent to whichever widget holds the application focus. No button takes the focus, so a click
 * never pulls the focus away from the editor being typed into. Dragging uses the press offset kept
 * in m_dragOffset, which mouseMoveEvent applies to move the frame, clamped inside its parent.
 */
#include "ui/bills/BillKeypad.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

BillKeypad::BillKeypad(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlKeyBorad"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(
        QStringLiteral("#pnlKeyBorad { background: #EEF3F8; border: 6px solid #9DB6CF; }"
                       "QToolButton { background: white; border: 1px solid #C9D4DF; font-size: 14pt; }"
                       "QToolButton:pressed { background: #D6E4F2; }"));
    setCursor(Qt::SizeAllCursor);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 10);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("btnCloseKeyBorad"));
    closeButton->setText(QStringLiteral("X"));
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setFixedSize(26, 22);
    // Closing only hides the keypad, so it can be shown again; closed() lets the form react.
    connect(closeButton, &QToolButton::clicked, this, [this] {
        hide();
        Q_EMIT closed();
    });
    top->addWidget(closeButton);
    outer->addLayout(top);

    auto* pad = new QWidget(this);
    pad->setObjectName(QStringLiteral("MyKeyBorad"));
    auto* keys = new QGridLayout(pad);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(4);
    struct Key
    {
        const char* text;
        int key;
        int row, column, rowSpan;
    };
    // Each entry gives the key's grid row, column and row span. "Enter" spans rows 2 and 3 of
    // column 3, and "0" gets a column span of 2 further down, so "." sits in column 2 of row 3.
    const Key layout[] = {
        {"7", Qt::Key_7, 0, 0, 1},         {"8", Qt::Key_8, 0, 1, 1},     {"9", Qt::Key_9, 0, 2, 1},
        {"←", Qt::Key_Backspace, 0, 3, 1}, {"4", Qt::Key_4, 1, 0, 1},     {"5", Qt::Key_5, 1, 1, 1},
        {"6", Qt::Key_6, 1, 2, 1},         {"-", Qt::Key_Minus, 1, 3, 1}, {"1", Qt::Key_1, 2, 0, 1},
        {"2", Qt::Key_2, 2, 1, 1},         {"3", Qt::Key_3, 2, 2, 1},     {"Enter", Qt::Key_Return, 2, 3, 2},
        {"0", Qt::Key_0, 3, 0, 1},         {".", Qt::Key_Period, 3, 2, 1}};
    for (const Key& k : layout) {
        auto* b = new QToolButton(pad);
        const QString label = QString::fromUtf8(k.text);
        b->setText(label);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(48, 40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Single-character labels other than the backspace arrow carry their own text; for example
        // "7" sends Key_7 with text "7". Enter carries "\r" and backspace carries no text, so
        // editors treat them as editing keys rather than typed characters.
        const bool typed = label.size() == 1 && label != QStringLiteral("←");
        const QString text = typed ? label : (k.key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        const int key = k.key;
        connect(b, &QToolButton::clicked, this, [this, key, text] { sendKey(key, text); });
        // "0" spans two columns, which fills column 1 of row 3.
        keys->addWidget(b, k.row, k.column, k.rowSpan, k.key == Qt::Key_0 ? 2 : 1);
    }
    outer->addWidget(pad, 1);
    resize(240, 230);
}

void BillKeypad::sendKey(int key, const QString& text)
{
    // With no focus widget there is nothing to type into, so the click is dropped.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    // The press can move the focus, for example when Enter is handed to the form. The release
    // therefore goes to the widget focused after the press, and is skipped if there is none.
    if (QWidget* after = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(after, &release);
    }
}

void BillKeypad::mousePressEvent(QMouseEvent* event)
{
    // The pointer's offset inside the frame, so the frame keeps the same position under the
    // pointer while it is dragged.
    m_dragOffset = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void BillKeypad::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // Keeps the keypad inside its parent. qMax(0, …) stops the bound from going negative when
        // the keypad is larger than the parent: a 200-wide parent and a 240-wide keypad give a
        // bound of 0, which pins x to 0.
        QPoint to = mapToParent(event->position().toPoint() - m_dragOffset);
        if (parentWidget()) {
            to.setX(qBound(0, to.x(), qMax(0, parentWidget()->width() - width())));
            to.setY(qBound(0, to.y(), qMax(0, parentWidget()->height() - height())));
        }
        move(to);
    }
    QFrame::mouseMoveEvent(event);
}

} // namespace qv

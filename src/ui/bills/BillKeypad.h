#pragma once

#include <QFrame>

namespace qv {

// The floating numeric keypad of the bill entry forms ("pnlKeyBorad"): digits in the numeric-pad
// layout, point, minus, backspace and Enter. Each key is sent to the widget that has the focus, so the
// keypad never takes the focus itself. It is dragged by its border; "X" hides it and emits closed().
class BillKeypad : public QFrame
{
    Q_OBJECT

public:
    explicit BillKeypad(QWidget* parent = nullptr);

Q_SIGNALS:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void sendKey(int key, const QString& text);

    QPoint m_dragOffset;
};

} // namespace qv

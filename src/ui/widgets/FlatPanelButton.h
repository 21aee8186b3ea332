#pragma once

#include <QColor>
#include <QLabel>

namespace qv {

// A flat coloured panel with a centred caption that acts as a button: it turns to its hover colour while
// the mouse is over it and emits clicked() when the left button is released inside it.
class FlatPanelButton : public QLabel
{
    Q_OBJECT

public:
    explicit FlatPanelButton(const QString& caption, QWidget* parent = nullptr);

    void setColors(const QColor& normal, const QColor& hover, const QColor& text);
    QColor normalColor() const { return m_normal; }
    QColor hoverColor() const { return m_hover; }
    // The colour the panel is painted with right now.
    QColor currentColor() const { return m_hot ? m_hover : m_normal; }
    bool isHot() const { return m_hot; }

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHot(bool hot);
    void applyPalette();

    QColor m_normal{0x1e, 0x78, 0xd7};
    QColor m_hover{0x15, 0x5d, 0xa8};
    QColor m_text{Qt::white};
    bool m_hot = false;
    bool m_pressed = false;
};

} // namespace qv

#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;

namespace qv {

class FlatPanelButton;

// The title strip of the program's borderless dialogs (object name "Panel1"): a light grey band with the
// title on the left ("lbTitle") and a flat "X" ("SpeedButton1") at the right end. Dragging the band with
// the left mouse button moves the window it belongs to. The alert look paints the band red with
// near-white text, as error boxes use it.
class DialogTitleStrip : public QFrame
{
    Q_OBJECT

public:
    static constexpr int Height = 29;

    explicit DialogTitleStrip(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    void setAlert(bool alert);
    bool isAlert() const { return m_alert; }
    QColor stripColor() const;

    QLabel* titleLabel() const { return m_title; }
    FlatPanelButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void closeClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook();
    void layoutChildren();

    QLabel* m_title;
    FlatPanelButton* m_close;
    bool m_alert = false;
    bool m_dragging = false;
    QPoint m_grabOffset; // cursor position minus window position at the press
};

} // namespace qv

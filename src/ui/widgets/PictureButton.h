#pragma once

#include "ui/shell/HomeIcons.h"

#include <QAbstractButton>

namespace qv {

// A flat button with a picture above its caption, as the home page and the exit dialog use them. With
// redOnHover the caption turns red while the mouse is over the button and back to black when it leaves;
// keyboard focus draws a light frame.
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    PictureButton(const QString& caption, HomeIcons::Kind picture, int pictureSize,
                  QWidget* parent = nullptr);

    void setRedOnHover(bool on) { m_redOnHover = on; }
    bool isHot() const { return m_hot; }
    QColor captionColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_picture;
    int m_pictureSize;
    bool m_redOnHover = false;
    bool m_hot = false;
};

} // namespace qv

#pragma once

#include <QWidget>

class QPainter;

namespace qv {

// The picture across the top of the login dialog: a blue gradient with a stack of parcels and the
// program's name, drawn here rather than loaded from an image.
class LoginBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BannerHeight = 96;

    explicit LoginBanner(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintParcels(QPainter& painter, const QRectF& area) const;
};

} // namespace qv

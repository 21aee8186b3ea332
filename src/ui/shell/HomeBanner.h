#pragma once

#include <QWidget>

namespace qv {

// The home page's banner strip ("Panel14"): a picture at the left with the program's name, a stretching
// middle and a picture at the right, all drawn here.
class HomeBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BannerHeight = 86;

    explicit HomeBanner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv

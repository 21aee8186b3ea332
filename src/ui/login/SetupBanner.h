#pragma once

#include <QWidget>

namespace qv {

// The picture band across the top of the start-up dialogs (account sets, server settings): a blue
// gradient with a drawn database symbol, the program name and a line naming the dialog.
class SetupBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Height = 72;

    explicit SetupBanner(const QString& subtitle, QWidget* parent = nullptr);

    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintDatabaseSymbol(QPainter& painter, const QRectF& box) const;

    QString m_subtitle;
};

} // namespace qv

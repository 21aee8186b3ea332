#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace qv {

// Gives Enter (Return or the keypad's Enter) in one widget its own action: moving to the next field or
// pressing a button. The key is consumed, so the dialog's default button does not see it as well.
class EnterKeyFilter : public QObject
{
    Q_OBJECT

public:
    // Installs a filter owned by `widget`.
    static EnterKeyFilter* install(QWidget* widget, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EnterKeyFilter(QWidget* widget, std::function<void()> action);

    std::function<void()> m_action;
};

} // namespace qv

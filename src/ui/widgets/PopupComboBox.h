#pragma once

#include <QComboBox>
#include <functional>

namespace qv {

// A combo box that announces each opening of its list (so the owner can refill it first) and that can
// refuse typing: its line then shows only what the program or the list puts there, and a key that would
// type something opens the list instead. Navigation keys, Tab and Escape keep their usual meaning.
class PopupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PopupComboBox(QWidget* parent = nullptr);

    // Makes the box editable with a read-only line and discards typing (true), or lets it be typed in.
    void setTypingRefused(bool refused);
    bool typingRefused() const { return m_refuseTyping; }

    // Emits aboutToShowPopup() before the list opens; with a picker set, runs the picker instead of
    // opening the list (the picker puts its choice into the box).
    void showPopup() override;
    void setPicker(std::function<void()> picker) { m_picker = std::move(picker); }

Q_SIGNALS:
    void aboutToShowPopup();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    static bool wouldType(const QKeyEvent* event);

    bool m_refuseTyping = false;
    std::function<void()> m_picker;
};

} // namespace qv

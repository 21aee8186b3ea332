#pragma once

#include <QComboBox>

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

    // Emits aboutToShowPopup() before the list opens.
    void showPopup() override;

Q_SIGNALS:
    void aboutToShowPopup();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    static bool wouldType(const QKeyEvent* event);

    bool m_refuseTyping = false;
};

} // namespace qv

#pragma once

#include "ui/dialogs/FramedDialog.h"

class QLabel;
class QLineEdit;

namespace qv {

// Text input box in the look of the message box: title strip, prompt ("lbPrompt"), one line edit
// ("edValue") and the buttons "确定" / "取消". Enter confirms, Escape cancels; password mode masks the text.
class InputBox : public FramedDialog
{
    Q_OBJECT

public:
    static constexpr int MinWidth = 399;

    explicit InputBox(QWidget* parent = nullptr);

    // Fills the box and sizes it, without showing it.
    void setup(const QString& title, const QString& prompt, const QString& value, bool password);
    QString value() const;

    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* editor() const { return m_edit; }

    // Shows a fresh box modally over the active window. Returns false when cancelled; otherwise `value`
    // receives the text typed. `value` is also the text the box starts with.
    static bool getText(const QString& title, const QString& prompt, QString& value, bool password = false);

protected:
    void layoutContent() override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};

} // namespace qv

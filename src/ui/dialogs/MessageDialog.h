#pragma once

#include "ui/dialogs/FramedDialog.h"

class QLabel;

namespace qv {

// The program's message box; it replaces the system's one everywhere. The message label ("lbMsg") decides
// the size: its natural size plus 120 pixels wide and 100 pixels high, never below 399 x 187.
//
// Variants: information, warning and error show one button "关闭" at the right (the error box with a red
// title strip); question and plain show "是" and "否". Each static helper creates a fresh dialog, sounds
// the system beep, shows it modally over the active window and frees it.
class MessageDialog : public FramedDialog
{
    Q_OBJECT

public:
    enum class Kind { Information, Warning, Error, Question, Plain };

    static constexpr int MinWidth = 399;
    static constexpr int MinHeight = 187;
    static constexpr int ExtraWidth = 120;
    static constexpr int ExtraHeight = 100;

    explicit MessageDialog(Kind kind = Kind::Question, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QLabel* messageLabel() const { return m_msg; }

    // Puts title and text in place and sizes the dialog, without showing it.
    void setMessage(const QString& title, const QString& message);
    // setMessage(), beep, modal run; returns the answer (true only for "是"/"关闭" or Enter).
    bool showMessage(const QString& title, const QString& message);
    // Moves the box to the middle of its owner's window, or of the screen without a visible owner.
    void centre();

    static void information(const QString& message, const QString& title = QStringLiteral("友情提示"));
    static void warning(const QString& message, const QString& title = QStringLiteral("系统警告"));
    static void error(const QString& message, const QString& title = QStringLiteral("错误提示"));
    static bool question(const QString& message, const QString& title = QStringLiteral("系统询问"));
    static void plain(const QString& message, const QString& title = QStringLiteral("友情提示"));

protected:
    void layoutContent() override;

private:
    static bool run(Kind kind, const QString& message, const QString& title);

    Kind m_kind;
    QLabel* m_msg;
};

} // namespace qv

#pragma once

#include <QWidget>

class QLabel;

namespace qv {

// The wait window shown during long operations: borderless, 513 x 68, caption "下载数据", one centred
// label ("lbWait") that reads "正在处理，请稍后......" unless the caller says otherwise.
//
// The program keeps one shared window: beginWait() shows it (creating it over the active window, or
// centred on the screen without one), endWait() closes and frees it. Calls nest: the window goes when
// the outermost beginWait() has its endWait(). Prefer WaitGuard, which pairs the two for you. Callers
// that want the window for themselves construct one, set its text and show it.
class WaitWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 513;
    static constexpr int WindowHeight = 68;

    explicit WaitWindow(QWidget* parent = nullptr);

    static QString defaultText();

    void setWaitText(const QString& text);
    QString waitText() const;
    QLabel* waitLabel() const { return m_label; }

    // Centres the window on `anchor`'s window, or on the screen when it is null.
    void centreOn(QWidget* anchor);

    // Shows the shared window; a text that is not blank after trimming replaces the label. Pending
    // events (user input excepted) are processed so that the window paints at once.
    static WaitWindow* beginWait(const QString& waitText = QString());
    // Closes and frees the shared window once every beginWait() has been matched.
    static void endWait();
    // The shared window, or null when none shows.
    static WaitWindow* current();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

// Shows the shared wait window for the lifetime of the object; the previous text comes back when a
// nested guard ends.
class WaitGuard
{
public:
    explicit WaitGuard(const QString& waitText = QString());
    ~WaitGuard();
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

private:
    QString m_previousText;
    bool m_nested = false;
};

} // namespace qv

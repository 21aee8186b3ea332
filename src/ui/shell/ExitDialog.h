#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

namespace qv {

class DialogTitleStrip;
class PictureButton;

// The exit dialog: borderless, 505 x 292, white with a thin grey frame, a title strip with a flat "X"
// and two large picture buttons "直接退出" and "备份退出". isClose() is true at creation; "X", Escape and
// any other rejection make it false, so the program stays. "备份退出" runs the exit backup (set by the
// application) while the dialog is still up, then ends the dialog with isClose() true whatever the backup
// did; the backup reports through its own messages. The label and progress bar along the bottom stay hidden
// unless the backup shows them.
class ExitDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DialogWidth = 505;
    static constexpr int DialogHeight = 292;

    explicit ExitDialog(QWidget* parent = nullptr);

    bool isClose() const { return m_isClose; }
    void setBackupAction(std::function<void(ExitDialog&)> action) { m_backup = std::move(action); }

    PictureButton* exitButton() const { return m_exit; }
    PictureButton* backupExitButton() const { return m_backupExit; }
    DialogTitleStrip* titleStrip() const { return m_strip; }
    QLabel* backupLabel() const { return m_backupLabel; }
    QProgressBar* progressBar() const { return m_progress; }

public Q_SLOTS:
    void closeOnly();      // "X"
    void exitDirectly();   // "直接退出"
    void exitWithBackup(); // "备份退出"

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DialogTitleStrip* m_strip;
    PictureButton* m_exit;
    PictureButton* m_backupExit;
    QLabel* m_backupLabel;
    QProgressBar* m_progress;
    std::function<void(ExitDialog&)> m_backup;
    bool m_isClose = true;
    bool m_backingUp = false;
};

} // namespace qv

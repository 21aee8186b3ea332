#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

namespace qv {

class Messenger;

// The start tip "提示": the four steps of daily work, a panel "点击查看使用教程" (tutorialRequested(), which
// the main window answers with its "操作说明" entry) and the check box "以后不再提示这个窗口". When the box
// is ticked as the dialog closes, HelpTip=0 is written to SysSet.ini so later starts skip the tip.
class StartTipDialog : public QDialog
{
    Q_OBJECT

public:
    StartTipDialog(Messenger& messenger, const QString& programFolder, QWidget* parent = nullptr);

    QCheckBox* noMoreTip() const { return m_noMore; }
    QLabel* tutorialPanel() const { return m_tutorial; }

    // The four steps: caption and explanation.
    static QList<QPair<QString, QString>> steps();

    void done(int result) override;

Q_SIGNALS:
    void tutorialRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Messenger& m_messenger;
    QString m_folder;
    QCheckBox* m_noMore;
    QLabel* m_tutorial;
    bool m_done = false;
};

} // namespace qv

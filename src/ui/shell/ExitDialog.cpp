/*
 * Implements the borderless exit dialog. It paints its own white background and frame. On each
 * resize it places the title strip, the two picture buttons and the hidden backup label and
 * progress bar by hand. m_isClose records which way the dialog was left. All three slots return at
 * once while m_backingUp is set, so clicks or Escape during the backup cannot end the dialog.
 * reject is routed through closeOnly, which calls the base reject directly.
 */
#include "ui/shell/ExitDialog.h"

#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/UiFont.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace qv {

namespace {

constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 150;
constexpr int kPicture = 88;
const QColor kFrame(0xa9, 0xad, 0xb2);

} // namespace

ExitDialog::ExitDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_strip(new DialogTitleStrip(this)),
      m_exit(new PictureButton(QStringLiteral("直接退出"), HomeIcons::Exit, kPicture, this)),
      m_backupExit(new PictureButton(QStringLiteral("备份退出"), HomeIcons::Backup, kPicture, this)),
      m_backupLabel(new QLabel(QStringLiteral("正在备份...请不要执行任何操作"), this)),
      m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("TfrmClose"));
    setWindowTitle(QStringLiteral("退出系统"));
    setModal(true);
    setFont(programFont(9));
    setFixedSize(DialogWidth, DialogHeight);

    m_strip->setTitle(QStringLiteral("退出系统"));
    m_exit->setObjectName(QStringLiteral("btnExit"));
    m_exit->setFont(programFont(11));
    m_exit->setRedOnHover(true);
    m_backupExit->setObjectName(QStringLiteral("btnBackupExit"));
    m_backupExit->setFont(programFont(11));
    m_backupExit->setRedOnHover(true);
    m_backupLabel->setObjectName(QStringLiteral("lbBackup"));
    m_backupLabel->setStyleSheet(QStringLiteral("color: #c0392b;"));
    // Both bottom widgets start hidden; nothing in this file shows them, so only the backup action
    // can.
    m_backupLabel->hide();
    m_progress->setObjectName(QStringLiteral("pbBackup"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    m_progress->hide();

    connect(m_strip, &DialogTitleStrip::closeClicked, this, &ExitDialog::closeOnly);
    connect(m_exit, &PictureButton::clicked, this, &ExitDialog::exitDirectly);
    connect(m_backupExit, &PictureButton::clicked, this, &ExitDialog::exitWithBackup);
    m_exit->setFocus();
}

void ExitDialog::closeOnly()
{
    if (m_backingUp)
        return;
    m_isClose = false;
    // This calls QDialog::reject rather than reject(), because the override sends reject() back
    // into this slot.
    QDialog::reject();
}

void ExitDialog::exitDirectly()
{
    if (m_backingUp)
        return;
    m_isClose = true;
    accept();
}

void ExitDialog::exitWithBackup()
{
    if (m_backingUp)
        return;
    m_isClose = true;
    // The flag is set before the action runs, so every slot ignores input until it is cleared.
    m_backingUp = true;
    if (m_backup) {
        try {
            m_backup(*this);
        } catch (...) {
            // The backup reports its own failures; the program ends regardless.
        }
    }
    // The flag is cleared before accept. accept runs whether the backup finished, threw, or no
    // action was set.
    m_backingUp = false;
    accept();
}

void ExitDialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(kFrame);
    // The rectangle is shrunk by one pixel so the one-pixel frame lies inside the widget; drawRect
    // on the full rect would place the right and bottom edges outside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ExitDialog::reject()
{
    closeOnly();
}

void ExitDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The strip sits one pixel in on each side, so the painted frame stays visible around it.
    m_strip->setGeometry(1, 1, width() - 2, DialogTitleStrip::Height);
    const int gap = 60;
    // Centres the two 150-pixel buttons with a 60-pixel gap between them. At the fixed width of
    // 505, left is (505 - 300 - 60) / 2 = 72, so the second button starts at 282.
    const int left = (width() - 2 * kButtonWidth - gap) / 2;
    const int top = DialogTitleStrip::Height + 42;
    m_exit->setGeometry(left, top, kButtonWidth, kButtonHeight);
    m_backupExit->setGeometry(left + kButtonWidth + gap, top, kButtonWidth, kButtonHeight);
    m_backupLabel->setGeometry(12, height() - 40, width() - 24, 20);
    m_progress->setGeometry(1, height() - 12, width() - 2, 10);
}

} // namespace qv

/*
 * Shows a fixed-size modal notice that a menu entry has no dialog yet: the caption in the title
 * strip and the window title, NotBuiltPage's statement, and the entry's name in grey below it.
 * Only "OK", relabelled "关闭", stays visible.
 */
#include "ui/dialogs/NotBuiltDialog.h"

#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/widgets/FlatPanelButton.h"
#include "ui/shell/NotBuiltPage.h"
#include "ui/widgets/UiFont.h"

#include <QLabel>
#include <QPointer>

namespace qv {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 190;

} // namespace

NotBuiltDialog::NotBuiltDialog(const QString& caption, const QString& entryName, QWidget* parent)
    : FramedDialog(parent), m_text(new QLabel(NotBuiltPage::statement(), this)),
      m_name(new QLabel(QStringLiteral("功能：%1").arg(entryName), this))
{
    setObjectName(QStringLiteral("TfrmNotBuiltDialog"));
    setWindowTitle(caption);
    titleStrip()->setTitle(caption);
    okButton()->setText(QStringLiteral("关闭"));
    // With "Cancel" hidden, relayout moves "关闭" to the right edge.
    cancelButton()->hide();

    m_text->setObjectName(QStringLiteral("lbStatement"));
    m_text->setFont(programFont(10));
    m_text->setAlignment(Qt::AlignCenter);
    m_name->setObjectName(QStringLiteral("lbModule"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setStyleSheet(QStringLiteral("color: #7a7f87;"));

    // The size is fixed at 420 x 190 and does not follow the text, so a long statement or entry
    // name is clipped by its label.
    resize(kWidth, kHeight);
    relayout();
}

void NotBuiltDialog::run(const QString& caption, const QString& entryName, QWidget* parent)
{
    // The dialog may be destroyed with its parent during the modal run; the guard makes the
    // following delete a no-op then.
    QPointer<NotBuiltDialog> dialog = new NotBuiltDialog(caption, entryName, parent);
    dialog->runModal();
    delete dialog.data();
}

void NotBuiltDialog::layoutContent()
{
    const int top = DialogTitleStrip::Height + 24;
    // Both labels keep 20 pixels of margin on each side and are centred in that width; the entry's
    // name sits 4 pixels below the 30-pixel statement.
    m_text->setGeometry(20, top, width() - 40, 30);
    m_name->setGeometry(20, top + 34, width() - 40, 22);
}

} // namespace qv

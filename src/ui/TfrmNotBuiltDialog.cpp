/*
 * Shows a modal box with the fixed statement from TfrmNotBuilt and the name of the entry it was
 * opened for. run builds the dialog, runs it modally and deletes it, and layoutContent places the
 * two centred labels under the title strip.
 */
#include "TfrmNotBuiltDialog.h"

#include "DialogTitleStrip.h"
#include "FlatPanelButton.h"
#include "TfrmNotBuilt.h"
#include "UiFont.h"

#include <QLabel>
#include <QPointer>

namespace qv {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 190;

} // namespace

TfrmNotBuiltDialog::TfrmNotBuiltDialog(const QString& caption, const QString& entryName, QWidget* parent)
    : FramedDialog(parent), m_text(new QLabel(TfrmNotBuilt::statement(), this)),
      m_name(new QLabel(QStringLiteral("功能：%1").arg(entryName), this))
{
    setObjectName(QStringLiteral("TfrmNotBuiltDialog"));
    setWindowTitle(caption);
    titleStrip()->setTitle(caption);
    okButton()->setText(QStringLiteral("关闭"));
    cancelButton()->hide();

    m_text->setObjectName(QStringLiteral("lbStatement"));
    m_text->setFont(programFont(10));
    m_text->setAlignment(Qt::AlignCenter);
    m_name->setObjectName(QStringLiteral("lbModule"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setStyleSheet(QStringLiteral("color: #7a7f87;"));

    resize(kWidth, kHeight);
    relayout();
}

// The QPointer turns to null if the dialog is destroyed while it runs, so the delete then does
// nothing.
void TfrmNotBuiltDialog::run(const QString& caption, const QString& entryName, QWidget* parent)
{
    QPointer<TfrmNotBuiltDialog> dialog = new TfrmNotBuiltDialog(caption, entryName, parent);
    dialog->runModal();
    delete dialog.data();
}

// At the 420-pixel default width both labels are 380 pixels wide, leaving 20 on each side; the
// name label sits 34 pixels below the top of the statement.
void TfrmNotBuiltDialog::layoutContent()
{
    const int top = DialogTitleStrip::Height + 24;
    m_text->setGeometry(20, top, width() - 40, 30);
    m_name->setGeometry(20, top + 34, width() - 40, 22);
}

} // namespace qv

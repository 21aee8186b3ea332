/*
 * Builds the support contact box on FramedDialog: one word-wrapped, plain-text label with the help
 * steps and a single close button, with the cancel button hidden.
 */
#include "ui/shell/ContactDialog.h"

#include "ui/dialogs/DialogTitleStrip.h"
#include "ui/widgets/FlatPanelButton.h"
#include "ui/widgets/UiFont.h"

#include <QLabel>

namespace qv {

ContactDialog::ContactDialog(QWidget* parent) : FramedDialog(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("TfrmContact"));
    setWindowTitle(QStringLiteral("联系咨询"));
    titleStrip()->setTitle(QStringLiteral("联系咨询"));
    okButton()->setText(QStringLiteral("关闭"));
    cancelButton()->hide();

    m_text->setObjectName(QStringLiteral("lbContact"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(programFont(10));
    m_text->setText(QStringLiteral("使用中遇到问题时：\n"
                                   "1. 先看菜单“系统帮助 - 操作说明”，其中有日常操作的步骤；\n"
                                   "2. 仍未解决的，请与为您安装本软件的服务人员联系，\n"
                                   "    并告诉对方状态栏中的程序版本和连接方式。"));
    resize(440, 210);
    relayout();
}

void ContactDialog::layoutContent()
{
    // The label stretches with the dialog, with 28-pixel side margins. At the width of 440 it is
    // 384 wide, and it leaves 80 pixels free at the bottom.
    m_text->setGeometry(28, DialogTitleStrip::Height + 18, width() - 56,
                        height() - DialogTitleStrip::Height - 80);
}

} // namespace qv

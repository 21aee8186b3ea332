/*
 * Shows the built-in manual as HTML in a text browser above a single close button. manualHtml is
 * static, so the text can be read without building the dialog.
 */
#include "ui/shell/HelpDialog.h"

#include "ui/widgets/UiFont.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qv {

QString HelpDialog::manualHtml()
{
    return QStringLiteral(
        "<h2 style='color:#1f4e79'>Quorvane库存管理软件 操作说明</h2>"
        "<h3>一、建立基础资料</h3>"
        "<p>先在“基础资料”菜单（或首页的“基础信息”页）中录入商品资料、往来单位资料、员工资料，并设置好仓库。"
        "商品的颜色、品牌、规格型号、计量单位、结算方式以及出入库类型在“类型设置”中维护，录入商品和单据时可直"
        "接选用。</p>"
        "<h3>二、开出入库单据</h3>"
        "<p>进货或其它入库用“入库单据管理”，销售或其它出库用“出库单据管理”。单据保存并审核后才计入库存。"
        "仓库之间移货用“仓库调货管理”，实物盘点后用“仓库盘点管理”调整账面库存。</p>"
        "<h3>三、查询统计数据</h3>"
        "<p>“查看商品库存”显示各仓库的当前库存；“明细报表”和“统计报表”菜单列出出入库明细、进出存汇总、"
        "应收应付款、商品利润以及按日、月、年的出库统计。各报表可导出为电子表格或打印。</p>"
        "<h3>四、系统管理</h3>"
        "<p>"
        "“系统参数设置”调整数量与金额的显示格式和一些控制选项；“操作员管理”新增操作员并分配各功能的操作权限；"
        "请定期使用“备份当前账套”保存数据，需要时用“恢复旧的账套”还原。离开电脑时可用“锁定系统”。</p>"
        "<h3>五、窗口与页面</h3>"
        "<p>每个功能在主窗口上方的页面标签中打开，同一功能只打开一次；双击页面标签关闭该页面，"
        "“关闭所有页面”一次关闭全部功能页面，软件首页始终保留。</p>");
}

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("TfrmHelp"));
    setWindowTitle(QStringLiteral("操作说明"));
    setModal(true);
    setFont(programFont(10));
    resize(720, 560);

    m_browser->setObjectName(QStringLiteral("tbManual"));
    // Link following is off, so clicking inside the manual cannot navigate the browser away from
    // it.
    m_browser->setOpenLinks(false);
    m_browser->setHtml(manualHtml());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button has the reject role, so it emits rejected and closes the dialog the same
    // way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // A stretch factor of 1 gives all the spare height to the browser.
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
}

} // namespace qv

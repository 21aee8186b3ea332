/*
 * Builds the start tip: a heading, then one red caption and one wrapped grey note for each pair
 * that steps() returns, a blue tutorial panel, the check box and a default close button. A QLabel
 * has no click signal, so the dialog filters the panel's mouse events and turns a left release
 * into tutorialRequested(). Every way of closing ends in done(), and that is where a ticked box
 * becomes the HelpTip setting.
 */
#include "ui/shell/StartTipDialog.h"

#include "ui/widgets/UiFont.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Settings.h"
#include "ui/dialogs/ErrorReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// Fixed content, in display order. The constructor numbers its labels from this list, so a fifth
// pair would get lbStep5 and lbNote5 with no other change.
QList<QPair<QString, QString>> StartTipDialog::steps()
{
    return {
        {QStringLiteral("第一步：设置好 基础资料"),
         QStringLiteral(
             "（点击主页面的基础资料选项卡，设置好 商品资料、客户供应商资料、职员仓库等基础数据即可。）")},
        {QStringLiteral("第二步：录出入库单据"),
         QStringLiteral("（建好以上的基础资料后就可以点击进货管理、销售管理、仓库管理等选项卡进行进货单、销售"
                        "单或其它出入"
                        "库单的录入了）")},
        {QStringLiteral("第三步：自动生成统计表"),
         QStringLiteral("（软件会自动根据录好的出入库单据生成库存报表、进出明细报表、汇总表等相关的明细表与汇"
                        "总统计表，不需"
                        "要手工计算）")},
        {QStringLiteral("第四步：其它项设置"),
         QStringLiteral(
             "（点击 系统管理选项卡 可以对软件的全局设置，如操作中权限、打印参数设置、一些控制选项等）")},
    };
}

// The window stays on top while shown. The check box and the panel are created in the initializer
// list because done() and eventFilter() read them.
StartTipDialog::StartTipDialog(Messenger& messenger, const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_messenger(messenger), m_folder(programFolder),
      m_noMore(new QCheckBox(QStringLiteral("以后不再提示这个窗口"), this)),
      m_tutorial(new QLabel(QStringLiteral("点击查看使用教程"), this))
{
    setObjectName(QStringLiteral("TfrmStartTip"));
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);
    setFont(programFont(9));
    setStyleSheet(QStringLiteral("TfrmStartTip { background: #ffffff; }"));
    setFixedWidth(560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 16);
    layout->setSpacing(4);

    auto* heading = new QLabel(QStringLiteral("操作流程："), this);
    heading->setObjectName(QStringLiteral("lbHeading"));
    heading->setFont(programFont(12));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e79;"));
    layout->addWidget(heading);
    layout->addSpacing(6);

    // n is incremented before use, so the first pair gives lbStep1, and its note reuses the same
    // number as lbNote1.
    int n = 0;
    for (const auto& [caption, explanation] : steps()) {
        auto* step = new QLabel(caption, this);
        step->setObjectName(QStringLiteral("lbStep%1").arg(++n));
        step->setFont(programFont(10));
        step->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        auto* note = new QLabel(explanation, this);
        note->setObjectName(QStringLiteral("lbNote%1").arg(n));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #444444;"));
        layout->addWidget(step);
        layout->addWidget(note);
        layout->addSpacing(8);
    }

    m_tutorial->setObjectName(QStringLiteral("pnlTutorial"));
    m_tutorial->setAlignment(Qt::AlignCenter);
    m_tutorial->setFixedHeight(34);
    m_tutorial->setCursor(Qt::PointingHandCursor);
    m_tutorial->setFont(programFont(11));
    m_tutorial->setStyleSheet(
        QStringLiteral("QLabel { background: #1e78d7; color: white; font-weight: bold; border-radius: 3px; }"
                       "QLabel:hover { background: #155da8; }"));
    // The filter installed here is what lets eventFilter() see the panel's mouse releases.
    m_tutorial->installEventFilter(this);
    layout->addWidget(m_tutorial);
    layout->addSpacing(6);

    m_noMore->setObjectName(QStringLiteral("cbNoTip"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Enter presses 关闭, which accepts the dialog and so also passes through done().
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_noMore);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

void StartTipDialog::done(int result)
{
    // The close box, Escape and 关闭 all reach done(). m_done keeps the setting from being written
    // more than once if done() runs again. An unticked box writes nothing, so HelpTip keeps its
    // value.
    if (!m_done && m_noMore->isChecked()) {
        m_done = true;
        // The write runs through guarded with the messenger and the error box style, so a failure
        // to write SysSet.ini is reported there.
        guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
            Settings::writeValue(m_folder, QStringLiteral("SysSet"), QStringLiteral("HelpTip"),
                                 QStringLiteral("0"));
        });
    }
    QDialog::done(result);
}

bool StartTipDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left release on the panel counts, and it is consumed. Every other event goes on to
    // the base class.
    if (watched == m_tutorial && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Q_EMIT tutorialRequested();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv

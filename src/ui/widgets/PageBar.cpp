/*
 * Builds the paging bar that lists and pickers share, and handles the page-size prompt. build()
 * creates the three buttons inside the caller's frame, connects them to the caller's callbacks and
 * appends the caller's labels, so the caller keeps the labels and later passes them to
 * showCounts(). askPageSize() only asks and checks; storePageSize() saves the value. Both take the
 * Messenger for their message boxes. storePageSize() changes the session's page size only after
 * the settings file has been written, so the file and the session agree.
 */
#include "ui/widgets/PageBar.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/widgets/ListPage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace qv {

void PageBar::build(QFrame* bar, QLabel* lbPage, QLabel* lbTotal, QLabel* lbCount,
                    const std::function<void()>& previous, const std::function<void()>& next,
                    const std::function<void()>& modify)
{
    bar->setObjectName(QStringLiteral("pnlPage"));
    // The layout is created with `bar` as its parent, so the frame owns it and lays out the
    // buttons and labels added below.
    auto* paging = new QHBoxLayout(bar);
    paging->setContentsMargins(6, 2, 6, 2);
    paging->setSpacing(8);
    auto pageButton = [&](const char* name, const QString& caption, const std::function<void()>& run) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        paging->addWidget(b);
        // `run` is captured by value, so each connection keeps its own copy of the function after
        // build() returns. Using `bar` as the context object ends the connection when the frame is
        // destroyed.
        QObject::connect(b, &QToolButton::clicked, bar, [run] { run(); });
    };
    pageButton("btnUpPage", QStringLiteral("<<上一页"), previous);
    pageButton("btnNextPage", QStringLiteral("下一页>>"), next);
    pageButton("btnModPage", QStringLiteral("修改每页行数"), modify);
    lbPage->setObjectName(QStringLiteral("lbPage"));
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    lbCount->setObjectName(QStringLiteral("lbCount"));
    // The labels follow the three buttons in the row, and the stretch after them keeps the whole
    // group at the left edge.
    for (QLabel* l : {lbPage, lbTotal, lbCount})
        paging->addWidget(l);
    paging->addStretch(1);
}

void PageBar::showCounts(QLabel* lbPage, QLabel* lbTotal, QLabel* lbCount, int pageIndex, int pageSize,
                         int rows)
{
    // `pageIndex` counts from 0, so index 0 is shown as 第1页.
    lbPage->setText(QStringLiteral("第%1页").arg(pageIndex + 1));
    lbTotal->setText(QStringLiteral("每页%1条").arg(pageSize));
    lbCount->setText(QStringLiteral("当前%1条").arg(rows));
}

std::optional<int> PageBar::askPageSize(Messenger& messenger, int current)
{
    // The prompt starts out showing the current size, so confirming it unchanged returns the same
    // number.
    QString value = QString::number(current);
    if (!messenger.input(ListPage::kPageSizeTitle, ListPage::kPageSizePrompt, value))
        return std::nullopt;
    value = value.trimmed();
    // A blank answer is handled like a cancel: empty result and no message.
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    // toInt fails on text such as "12a" and on numbers too large for an int. The error box quotes
    // the trimmed text.
    const int size = value.toInt(&ok);
    if (!ok) {
        messenger.error(QStringLiteral("设置错误：") + QStringLiteral("“%1”不是有效的整数。").arg(value));
        return std::nullopt;
    }
    // Zero and negative values are refused with an information box. Any positive value, 1
    // included, is returned.
    if (size <= 0) {
        messenger.information(QStringLiteral("请输入一个大于1的整数"));
        return std::nullopt;
    }
    return size;
}

bool PageBar::storePageSize(Session& session, Messenger& messenger, int size)
{
    try {
        // The value goes under the "SysSet" section, key "iPageSize", in the settings kept in the
        // program folder. A qv::Error from the write becomes an error box and the session keeps
        // its old size.
        Settings::writeValue(session.programFolder(), QStringLiteral("SysSet"), QStringLiteral("iPageSize"),
                             QString::number(size));
    } catch (const Error& e) {
        messenger.error(QStringLiteral("设置错误：") + e.message());
        return false;
    }
    // Reached only after a successful write.
    session.settings().iPageSize = size;
    return true;
}

} // namespace qv

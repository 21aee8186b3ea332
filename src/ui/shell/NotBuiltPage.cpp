/*
 * Builds a placeholder tab form from a form class, caption and menu name. The object name carries
 * the form class and the window title the caption, which PageHost reads for the tab text. Three
 * centred labels show the caption, the not-available statement and the module's caption with its
 * form class. Rights still apply through the stored menu name.
 */
#include "ui/shell/NotBuiltPage.h"

#include "ui/widgets/UiFont.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace qv {

QString NotBuiltPage::statement()
{
    return QStringLiteral("该模块尚未完成，将在后续版本中提供。");
}

NotBuiltPage::NotBuiltPage(Session& session, const QString& formClass, const QString& caption,
                           const QString& menuName, QWidget* parent)
    : ModulePage(session, parent), m_menuName(menuName)
{
    // The object name doubles as formClass(), so it must be the same string the form is keyed
    // under in the page host.
    setObjectName(formClass);
    setWindowTitle(caption);
    setFont(programFont(9));

    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("lbCaption"));
    title->setFont(programFont(16));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #1f4e79;"));

    auto* text = new QLabel(statement(), this);
    text->setObjectName(QStringLiteral("lbStatement"));
    text->setFont(programFont(11));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #333333;"));

    auto* module = new QLabel(QStringLiteral("模块：%1（%2）").arg(caption, formClass), this);
    module->setObjectName(QStringLiteral("lbModule"));
    module->setAlignment(Qt::AlignCenter);
    module->setStyleSheet(QStringLiteral("color: #7a7f87;"));

    // Stretch factors of 3 above and 4 below put the text block a little above the vertical
    // centre.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(3);
    layout->addWidget(title);
    layout->addSpacing(14);
    layout->addWidget(text);
    layout->addSpacing(6);
    layout->addWidget(module);
    layout->addStretch(4);
}

void NotBuiltPage::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // Only fills the background; the labels paint themselves on top of it.
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf7, 0xf9, 0xfb));
}

} // namespace qv

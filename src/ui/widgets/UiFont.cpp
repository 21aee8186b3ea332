/*
 * Builds the program font from an ordered list of CJK families at a given point size and installs
 * it as the application default.
 */
#include "ui/widgets/UiFont.h"

#include <QApplication>
#include <QStringList>

namespace qv {

QFont programFont(int pointSize)
{
    QFont font;
    // Qt tries these families in order, so the first one installed wins.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Microsoft YaHei")});
    font.setPointSize(pointSize);
    return font;
}

void applyProgramFont(QApplication& app)
{
    app.setFont(programFont());
}

} // namespace qv

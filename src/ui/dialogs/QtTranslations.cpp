/*
 * Loads Qt's own "qtbase" translation for Chinese (China) from Qt's translations folder and
 * installs it for the whole application. The translator is deleted when loading fails.
 */
#include "ui/dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv {

bool installQtTranslations(QCoreApplication& app)
{
    auto* texts = new QTranslator(&app);
    if (!texts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}

} // namespace qv

#pragma once

class QCoreApplication;

namespace qv {

// Puts Qt's own texts (colour and file choosers, standard buttons, context menus of text boxes) into
// Simplified Chinese like the rest of the program, from the system's Qt translation files
// (qt6-translations-l10n). Returns false, leaving them in English, when the files are not there.
bool installQtTranslations(QCoreApplication& app);

} // namespace qv

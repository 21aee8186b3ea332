#pragma once

#include <QFont>

class QApplication;

namespace qv {

// The program's typeface. Chinese text is set in "Noto Sans CJK SC" so that it shows Simplified glyph
// shapes whatever the system's locale; other CJK faces follow as fallbacks.
QFont programFont(int pointSize = 9);

// Makes programFont() the application font. When the face is missing the next family of the list, or
// finally the system default, takes its place without a message.
void applyProgramFont(QApplication& app);

} // namespace qv

#pragma once

#include <QString>

namespace qv::print {

// Fonts for PDF output whose text layer carries the characters printed.
//
// The PDF writer derives each embedded font's ToUnicode map from the glyphs it used, taking for a glyph the
// lowest code point the font maps to it. Noto Sans/Serif CJK map a Kangxi radical (U+2F00–U+2FDF,
// U+2E80–U+2EFF) and the ideograph it looks like to one glyph, and a few traditional forms share the glyph
// of their simplified character (戶 and 户), so 金 would be copied out of a printed page as ⾦ and 户 as ⼾.
// The cure is a copy of the face whose character map leaves out every code point below the one that should
// be read back for the same glyph (a character of GB2312 first, then a unified ideograph); the copy is
// registered under its own family name once per process. The shapes and metrics are the original's.
class SearchableFont
{
public:
    // The family to draw with on a PDF device instead of `family`: the derived copy for the CJK families
    // that need one, `family` itself for any other family or when no copy can be made.
    static QString familyFor(const QString& family);
    // The name the derived copy of `family` is registered under.
    static QString derivedName(const QString& family);
};

} // namespace qv::print

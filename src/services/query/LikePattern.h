#pragma once

#include <QString>

namespace qv {

// Search text for "contains" comparisons. The typed text travels as a parameter of
// "col LIKE ? ESCAPE '\'", wrapped in '%'; '%', '_' and '\' typed by the user are escaped so that they
// match themselves and the search keeps meaning "contains exactly what was typed".
//
// A search value takes the place of kParameter rather than a bare "?": a bare parameter is given the
// width of the column it is compared with, and a longer text would fail as a string truncation instead of
// finding nothing. No column is wider than kMaxTyped characters, so longer search text is refused with
// kTooLong (it could not match anything).
class LikePattern
{
public:
    static inline const QString kEscapeClause = QStringLiteral(" ESCAPE '\\'");
    static constexpr int kMaxTyped = 1000;
    static inline const QString kParameter = QStringLiteral("CAST(? AS VARCHAR(2010))");
    static inline const QString kTooLong = QStringLiteral("查询内容太长，最多 %1 个字符。").arg(kMaxTyped);

    // `typed` itself; throws qv::Error (Invalid, kTooLong) beyond kMaxTyped characters.
    static const QString& checked(const QString& typed);

    static QString escape(const QString& typed);   // '%' -> "\%", '_' -> "\_", '\' -> "\\"
    static QString contains(const QString& typed); // "%" + escape(typed) + "%"; checked() first
};

} // namespace qv

#pragma once

#include <QString>

namespace qv {

// Search text for "contains" comparisons. The typed text travels as a parameter of
// "col LIKE ? ESCAPE '\'", wrapped in '%'; '%', '_' and '\' typed by the user are escaped so that they
// match themselves and the search keeps meaning "contains exactly what was typed".
class LikePattern
{
public:
    static inline const QString kEscapeClause = QStringLiteral(" ESCAPE '\\'");

    static QString escape(const QString& typed);   // '%' -> "\%", '_' -> "\_", '\' -> "\\"
    static QString contains(const QString& typed); // "%" + escape(typed) + "%"
};

} // namespace qv

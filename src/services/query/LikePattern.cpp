/*
 * Escapes typed search text for LIKE comparisons that use a backslash as the escape character, and
 * refuses text longer than kMaxTyped before any pattern is built.
 */
#include "services/query/LikePattern.h"

#include "core/Error.h"

namespace qv {

QString LikePattern::escape(const QString& typed)
{
    QString out;
    out.reserve(typed.size() + 4);
    for (const QChar c : typed) {
        // The backslash is escaped as well, since it is the escape character itself: typed "a%b"
        // becomes "a\%b".
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

const QString& LikePattern::checked(const QString& typed)
{
    if (typed.size() > kMaxTyped)
        throw Error(kTooLong, Error::Kind::Invalid);
    return typed;
}

QString LikePattern::contains(const QString& typed)
{
    checked(typed);
    return QLatin1Char('%') + escape(typed) + QLatin1Char('%');
}

} // namespace qv

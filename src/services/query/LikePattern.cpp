#include "services/query/LikePattern.h"

namespace qv {

QString LikePattern::escape(const QString& typed)
{
    QString out;
    out.reserve(typed.size() + 4);
    for (const QChar c : typed) {
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

QString LikePattern::contains(const QString& typed)
{
    return QLatin1Char('%') + escape(typed) + QLatin1Char('%');
}

} // namespace qv

/*
 * Builds placeholder text and parameter lists for IN conditions, cutting long lists into slices of
 * at most kSliceSize, or a given size, so that no single list grows past the database's limit.
 */
#include "services/query/InList.h"

#include <algorithm>

namespace qv {

QString InList::marks(qsizetype n)
{
    QStringList m;
    m.fill(QStringLiteral("?"), n);
    return m.join(QLatin1Char(','));
}

QString InList::condition(const QString& column, const QList<qint64>& ids, db::Params& params)
{
    QStringList lists;
    // With 1,203 ids and slices of 500, n is 500, 500, then 203, giving three IN lists joined by
    // OR, and the ids go into params in the same order as their marks.
    for (qsizetype from = 0; from < ids.size(); from += kSliceSize) {
        const qsizetype n = std::min(kSliceSize, ids.size() - from);
        lists.append(QStringLiteral("%1 IN (%2)").arg(column, marks(n)));
        for (qsizetype i = from; i < from + n; ++i)
            params.append(ids.at(i));
    }
    return QLatin1Char('(') + lists.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QList<db::Params> InList::slices(const QStringList& codes, qsizetype size)
{
    QList<db::Params> out;
    for (qsizetype from = 0; from < codes.size(); from += size) {
        db::Params slice;
        // Codes keep their order across slices; only surrounding spaces are removed.
        for (qsizetype i = from; i < std::min(codes.size(), from + size); ++i)
            slice.append(codes.at(i).trimmed());
        out.append(slice);
    }
    return out;
}

} // namespace qv

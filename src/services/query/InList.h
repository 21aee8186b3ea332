#pragma once

#include "data/Value.h"

#include <QList>
#include <QStringList>

namespace qv {

// Values for "column IN (?,…)" lists. Firebird refuses more than 1,500 values in one list, and a page of
// a list may hold any number of rows, so long lists of codes go through in slices, all inside the
// caller's one transaction.
class InList
{
public:
    static constexpr qsizetype kSliceSize = 500;

    // "?,?,…" for `n` parameters.
    static QString marks(qsizetype n);

    // "(column IN (?,…) OR column IN (?,…) …)" for `ids`, one list a slice, with the ids appended to
    // `params`. `column` is the caller's own constant.
    static QString condition(const QString& column, const QList<qint64>& ids, db::Params& params);

    // The trimmed codes in slices of at most `size` values, in their order.
    static QList<db::Params> slices(const QStringList& codes, qsizetype size = kSliceSize);
};

} // namespace qv

#pragma once

#include "data/Connection.h"
#include "services/basedata/ClassTreeService.h"

#include <QStringList>
#include <optional>

namespace qv {

// What the product, partner and employee stores share: the filter of their lists (one search column,
// a class with its descendants), one page of rows, and regenerating quick codes. Table and column names
// are the stores' own constants; every value is a parameter.
class BaseDataQuery
{
public:
    // "?,?,…" for `n` parameters.
    static QString marks(qsizetype n);

    struct Where
    {
        QString text = QStringLiteral(" WHERE 1=1");
        db::Params params;
    };
    // Adds "column contains value" (or "= value" when exact) for one of `searchFields`; a blank value adds
    // nothing, a field outside the list is refused.
    static void addSearch(Where& where, const QString& table, const QStringList& searchFields,
                          const QString& field, const QString& value, bool exact);
    // Adds "CLASSID is the class or one below it"; no class or class 0 adds nothing.
    static void addClass(Where& where, db::Connection& con, ClassTreeService::Tree tree,
                         const std::optional<qint64>& classId);

    // One page of `sql` and whether another row follows it, in a read-only transaction.
    static std::pair<db::Rows, bool> page(db::Connection& con, const QString& sql, const db::Params& params,
                                          int pageIndex, int pageSize);

    // Recomputes IMCODE from the name column for the given codes; returns the rows changed.
    static int regenerateQuickCodes(db::Connection& con, const QString& table, const QString& codeColumn,
                                    const QString& nameColumn, const QStringList& codes);
};

} // namespace qv

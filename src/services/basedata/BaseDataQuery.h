#pragma once

#include "data/Connection.h"
#include "services/basedata/ClassTreeService.h"
#include "services/query/ListFilter.h"

#include <QStringList>
#include <optional>

namespace qv {

// What the product, partner and employee stores share: the filter of their lists (one search column,
// a class with its descendants), one page of rows, and regenerating quick codes. Table and column names
// are the stores' own constants; every value is a parameter.
class BaseDataQuery
{
public:
    static inline const QString kBadDate = QStringLiteral("日期非法，请重新输入。格式如：2011-01-01");

    // A base-data table as its list page shows it. Names are the stores' own constants.
    struct ListTable
    {
        QString table;
        QString keyColumn;
        QStringList searchFields; // upper case
        QString inUseColumn;      // empty: the list has no in-use filter
        QString orderBy;          // empty: the database's order
    };

    struct Where
    {
        QString text = QStringLiteral(" WHERE 1=1");
        db::Params params;
    };
    // Adds "column contains value" (or "= value" when exact) for one of `searchFields`; a blank value adds
    // nothing, a field outside the list is refused.
    static void addSearch(Where& where, const QString& table, const QStringList& searchFields,
                          const QString& field, const QString& value, bool exact);
    // The class and every class below it; empty for no class or class 0.
    static QList<qint64> classScope(db::Connection& con, ClassTreeService::Tree tree,
                                    const std::optional<qint64>& classId);
    // Adds "CLASSID is one of `ids`"; none adds nothing.
    static void addClassIds(Where& where, const QList<qint64>& ids);

    // "SELECT * FROM table" with the filter's conditions and the list's order. A field outside the list's
    // search fields and a day that is not a date are refused (Invalid); a long class list is split into
    // several IN groups.
    static ListStatement listStatement(const ListTable& list, const ListFilter& filter);
    // The source of a list page showing `list`.
    static ListSource source(const ListTable& list);
    // The stored row of one key, as the list shows it; nullopt when it is gone.
    static std::optional<db::Row> storedRow(db::Connection& con, const ListTable& list, const QString& key);

    // One page of `sql` and whether another row follows it, in a read-only transaction.
    static std::pair<db::Rows, bool> page(db::Connection& con, const QString& sql, const db::Params& params,
                                          int pageIndex, int pageSize);

    // Recomputes IMCODE from the name column for the given codes; returns the rows changed.
    static int regenerateQuickCodes(db::Connection& con, const QString& table, const QString& codeColumn,
                                    const QString& nameColumn, const QStringList& codes);
};

} // namespace qv

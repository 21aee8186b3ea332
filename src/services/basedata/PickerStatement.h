#pragma once

#include "data/Connection.h"
#include "services/basedata/PickerCondition.h"

#include <QStringList>

namespace qv {

// The select shared by the pickers: the base statement, the in-use condition, then either the key
// (contained in any of `keyColumns`) or the class list, and a fixed order so that pages do not overlap.
// Column names come from the pickers' own constants.
class PickerStatement
{
public:
    static QString build(const QString& base, const QString& inUse, const QStringList& keyColumns,
                         const QString& orderBy, const PickerCondition& condition, db::Params& params);
    static db::Rows page(db::Connection& con, const QString& sql, const db::Params& params, int pageIndex,
                         int pageSize);
};

} // namespace qv

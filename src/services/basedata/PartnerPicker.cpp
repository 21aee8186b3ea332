/*
 * Turns a PickerCondition into the partner select through PickerStatement, then fetches one page
 * of it with the same helper.
 */
#include "services/basedata/PartnerPicker.h"

#include "services/basedata/PickerStatement.h"

namespace qv {

QString PartnerPicker::statement(const PickerCondition& condition, db::Params& params)
{
    // Each column takes one LIKE term and one copy of the pattern, so a typed key adds six
    // parameters.
    static const QStringList keyColumns{"CUSCODE", "CUSNAME", "CUSMAN", "CUSPHONE", "CUSADDR", "IMCODE"};
    return PickerStatement::build(kStatement, QStringLiteral("CUSSTATE=TRUE"), keyColumns,
                                  QStringLiteral("CUSCODE"), condition, params);
}

db::Rows PartnerPicker::page(const PickerCondition& condition, int pageIndex, int pageSize)
{
    db::Params params;
    const QString sql = statement(condition, params);
    return PickerStatement::page(m_con, sql, params, pageIndex, pageSize);
}

} // namespace qv

/*
 * Builds the employee picker's statement through PickerStatement from kStatement, the condition
 * EMPSTATE=TRUE, the searchable columns and EMPCODE as key. page builds it afresh on each call and
 * fetches one page of it.
 */
#include "services/basedata/EmployeePicker.h"

#include "services/basedata/PickerStatement.h"

namespace qv {

QString EmployeePicker::statement(const PickerCondition& condition, db::Params& params)
{
    static const QStringList keyColumns{"EMPCODE", "EMPNAME", "EMPPHONE", "EMPADDR", "IMCODE"};
    return PickerStatement::build(kStatement, QStringLiteral("EMPSTATE=TRUE"), keyColumns,
                                  QStringLiteral("EMPCODE"), condition, params);
}

db::Rows EmployeePicker::page(const PickerCondition& condition, int pageIndex, int pageSize)
{
    db::Params params;
    const QString sql = statement(condition, params);
    return PickerStatement::page(m_con, sql, params, pageIndex, pageSize);
}

} // namespace qv

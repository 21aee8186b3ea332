/*
 * Finds a report's filter pair for a field by linear scan: first match, or null when absent.
 */
#include "services/reports/ReportDefinition.h"

namespace qv {

const ReportFilterSpec* ReportDefinition::filterSpec(ReportField field) const
{
    for (const ReportFilterSpec& spec : filters)
        if (spec.field == field)
            return &spec;
    return nullptr;
}

} // namespace qv

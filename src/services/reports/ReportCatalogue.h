#pragma once

#include "services/reports/ReportDefinition.h"

namespace qv {

// Every report the windows and the command line run, by name.
class ReportCatalogue
{
public:
    static const QList<ReportDefinition>& all();
    // nullptr when no report has that name (or form name).
    static const ReportDefinition* find(const QString& name);
};

} // namespace qv

#pragma once

#include "services/printing/PrintKind.h"
#include "services/printing/ReportInput.h"
#include "services/printing/engine/PreparedReport.h"

#include <QString>

namespace qv {
class Session;
}

namespace qv::print {

// One run of a stored template over the caller's data: what the template manager's preview and print,
// the command line and the label printer share.
class TemplateRun
{
public:
    // Reads the template (by trimmed name) and prepares it over `input`. Throws qv::Error: NotFound for a
    // missing template, Parse for a document the engine refuses or an expression that fails.
    static PreparedReport prepare(Session& session, const QString& templateName, const ReportInput& input);
    // The first visible template of a kind (by ORDERNO), or the one named; throws NotFound when there is
    // none.
    static QString chooseTemplate(Session& session, PrintKind kind, const QString& name = QString());
};

} // namespace qv::print

/*
 * Turns a template name into a prepared report. The stored bytes are read through the session's
 * connection, parsed into a report document and prepared over the caller's input, with any note
 * from reading placed before the warnings that preparation produced. Choosing a template either
 * checks the name given or takes the first entry the store lists for the kind.
 */
#include "services/printing/engine/TemplateRun.h"

#include "core/Error.h"
#include "services/printing/ReportFile.h"
#include "services/printing/TemplateStore.h"
#include "services/printing/engine/ReportEngine.h"
#include "services/session/Session.h"

namespace qv::print {

PreparedReport TemplateRun::prepare(Session& session, const QString& templateName, const ReportInput& input)
{
    const QByteArray bytes = TemplateStore(session.connection()).document(templateName);
    QString note;
    const ReportDocument doc = ReportFile::read(bytes, &note);
    PreparedReport report = ReportEngine::prepare(doc, input);
    if (!note.isEmpty()) // a template stored in another encoding than it declares
        report.warnings.prepend(note);
    return report;
}

QString TemplateRun::chooseTemplate(Session& session, PrintKind kind, const QString& name)
{
    TemplateStore store(session.connection());
    // A blank or whitespace-only name means no choice was made, so the list decides; a given name
    // is checked against the store and returned trimmed, so " Sales " comes back as "Sales".
    if (!name.trimmed().isEmpty()) {
        if (!store.exists(name))
            throw Error(QStringLiteral("没有名为“%1”的报表格式。").arg(name.trimmed()),
                        Error::Kind::NotFound);
        return name.trimmed();
    }
    const auto list = store.list(int(kind), false);
    if (list.isEmpty())
        throw Error(QStringLiteral("没有报表记录"), Error::Kind::NotFound);
    return list.first().name;
}

} // namespace qv::print

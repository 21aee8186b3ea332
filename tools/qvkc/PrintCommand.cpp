/*
 * Makes PDF files from bills, barcode labels and reports, and manages the print templates. All
 * three outputs follow the same path: pick a template for the print kind, build a ReportInput from
 * session data, prepare the pages through TemplateRun, and paint them with ReportPainter. The
 * template commands list templates, write one out as a .fr3 file, or store a .fr3 file as a new
 * template. Warnings from preparation are printed before each summary line.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "core/Error.h"
#include "services/printing/PrintData.h"
#include "services/printing/ReportFile.h"
#include "services/printing/TemplateStore.h"
#include "services/printing/engine/ReportPainter.h"
#include "services/printing/engine/TemplateRun.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"

#include <QFile>

namespace qv::kc {

namespace {

const QString kCommon = QStringLiteral(" [--accountset NAME] [--server HOST/PORT [--service-port N]]");

// A missing or blank --pdf is a usage error for the given group. Callers take it before opening
// the session, so this mistake fails without connecting.
QString takePdf(CommandArguments& args, const QString& group)
{
    const auto pdf = args.takeOption(QStringLiteral("pdf"));
    if (!pdf || pdf->trimmed().isEmpty())
        throw UsageError(QStringLiteral("缺少 --pdf 文件名"), group);
    return *pdf;
}

// qvkc print KIND CODE [--template NAME] --pdf OUT.pdf
int printBill(CommandContext& context)
{
    const QString group = QStringLiteral("print");
    CommandArguments& args = context.arguments();
    const QString pdf = takePdf(args, group);
    const QString templateName = args.takeOption(QStringLiteral("template")).value_or(QString());
    BaseDataSession base = BaseDataSession::open(context);
    const QStringList words = args.positionals(2, 2);
    // Only the bill codes BillKindInfo knows are accepted. Anything else gives nullopt and a usage
    // error naming RK, CK, DB and PD.
    const std::optional<BillKind> kind = BillKindInfo::fromCode(words[0]);
    if (!kind)
        throw UsageError(QStringLiteral("单据类型应为 RK、CK、DB 或 PD：%1").arg(words[0]), group);
    Session& session = *base.session;
    const print::PrintKind printKind = *print::PrintKinds::forBill(*kind);
    // When --template is absent the name is empty and chooseTemplate picks one for the kind.
    const QString name = print::TemplateRun::chooseTemplate(session, printKind, templateName);
    const print::ReportInput input = print::PrintData::forBill(session, *kind, words[1]);
    const print::PreparedReport report = print::TemplateRun::prepare(session, name, input);
    print::ReportPainter::writePdf(report, pdf, name);
    // Warnings are printed after the PDF has been written, so the file exists even when some are
    // shown.
    for (const QString& w : report.warnings)
        context.print(QStringLiteral("警告：") + w);
    context.print(QStringLiteral("%1：%2 页 → %3").arg(name).arg(report.pages.size()).arg(pdf));
    return 0;
}

// qvkc label CODE… [--template NAME] [--copies N] --pdf OUT.pdf: the label dialog's print, headless.
int printLabels(CommandContext& context)
{
    const QString group = QStringLiteral("label");
    CommandArguments& args = context.arguments();
    const QString pdf = takePdf(args, group);
    const QString templateName = args.takeOption(QStringLiteral("template")).value_or(QString());
    // One copy is the default. The trimmed value must be an integer from 1 to 1000, so "0", "1001"
    // and "two" are all rejected.
    int copies = 1;
    if (const auto c = args.takeOption(QStringLiteral("copies"))) {
        bool ok = false;
        copies = c->trimmed().toInt(&ok);
        if (!ok || copies < 1 || copies > 1000)
            throw UsageError(QStringLiteral("--copies 应为 1 到 1000 之间的整数：%1").arg(*c), group);
    }
    BaseDataSession base = BaseDataSession::open(context);
    // At least one product code is required, with no upper limit.
    const QStringList codes = args.positionals(1, -1);
    Session& session = *base.session;
    // The label count in the summary is the number of rows labelsFor returns for these codes and
    // copies, not the number of codes.
    const db::Rows labels = print::PrintData::labelsFor(session, codes, copies);
    const QString name =
        print::TemplateRun::chooseTemplate(session, print::PrintKind::btBarCodeBySn, templateName);
    const print::ReportInput input = print::PrintData::forRows(session, labels);
    const print::PreparedReport report = print::TemplateRun::prepare(session, name, input);
    print::ReportPainter::writePdf(report, pdf, name);
    for (const QString& w : report.warnings)
        context.print(QStringLiteral("警告：") + w);
    context.print(QStringLiteral("%1：%2 张标签，%3 页 → %4")
                      .arg(name)
                      .arg(labels.size())
                      .arg(report.pages.size())
                      .arg(pdf));
    return 0;
}

// qvkc report NAME [--from DATE] [--to DATE] [--state audited|unaudited|all] [--template NAME] [--pdf
} // namespace

// The rows of a report run through the first visible template of its print kind (or the one named) into a PDF.
void writeReportPdf(CommandContext& context, Session& session, const ReportDefinition& definition,
                    const ReportFilter& filter, const QString& pdf, const QString& templateName)
{
    // A report whose printKind name is not a known print kind cannot be printed, and this is an
    // Invalid error.
    const auto kind = print::PrintKinds::fromName(definition.printKind);
    if (!kind)
        throw Error(QStringLiteral("报表 %1 没有打印格式。").arg(definition.name), Error::Kind::Invalid);
    // All of the report's rows under the filter are read before any template is chosen.
    const db::Rows rows = ReportRunner(session.connection(), definition, filter).all();
    const QString name = print::TemplateRun::chooseTemplate(session, *kind, templateName);
    print::ReportInput input = print::PrintData::forRows(session, rows);
    // The filter's from and to values are passed to the template as variables.
    print::PrintData::setVariables(session, input, filter.from, filter.to);
    const print::PreparedReport prepared = print::TemplateRun::prepare(session, name, input);
    // The PDF is given the report's caption here, where bills and labels pass the template name.
    print::ReportPainter::writePdf(prepared, pdf, definition.caption);
    context.print(QStringLiteral("%1：%2 行，%3 页 → %4").arg(name).arg(rows.size()).arg(prepared.pages.size()).arg(pdf));
}

namespace {

int templateList(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString format = takeFormat(args);
    // --kind is optional. When given, it must name a print kind, and the listing keeps only
    // templates of that kind.
    const auto kindName = args.takeOption(QStringLiteral("kind"));
    BaseDataSession base = BaseDataSession::open(context);
    args.positionals(0, 0);
    std::optional<print::PrintKind> kind;
    if (kindName) {
        kind = print::PrintKinds::fromName(*kindName);
        if (!kind)
            throw UsageError(QStringLiteral("不认识的打印类型：%1").arg(*kindName),
                             QStringLiteral("template"));
    }
    RecordTable table({"kind", "order", "visible", "name"});
    for (const auto& e : print::TemplateStore(base.session->connection()).all())
        if (!kind || e.type == int(*kind))
            table.addRow({print::PrintKinds::name(print::PrintKind(e.type)), QString::number(e.orderNo),
                          e.visible ? QStringLiteral("yes") : QStringLiteral("no"), e.name});
    context.write(table.format(format));
    return 0;
}

int templateExport(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QStringList words = context.arguments().positionals(2, 2);
    QString path = words[1];
    // ".fr3" is added unless the name already ends with it in any case. "a.FR3" is kept as it is,
    // and "a" becomes "a.fr3".
    if (!path.toLower().endsWith(QStringLiteral(".fr3")))
        path += QStringLiteral(".fr3");
    const QByteArray doc = print::TemplateStore(base.session->connection()).document(words[0]);
    QFile f(path);
    // A failed open, a short write or a failed flush all report the same Io error naming the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size() || !f.flush())
        throw Error(QStringLiteral("导出失败：不能写入 %1").arg(path), Error::Kind::Io);
    context.print(QStringLiteral("已成功导出到：") + path);
    return 0;
}

int templateImport(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QStringList words = context.arguments().positionals(3, 3);
    const auto kind = print::PrintKinds::fromName(words[0]);
    if (!kind)
        throw UsageError(QStringLiteral("不认识的打印类型：%1").arg(words[0]), QStringLiteral("template"));
    QFile f(words[2]);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("导入失败：选择的格式文件已不存在，请重新选择。"), Error::Kind::Io);
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (f.size() > print::ReportFile::kMaxBytes)
        throw Error(QStringLiteral("导入失败：文件太大。"), Error::Kind::Parse);
    QString note;
    // Errors from the store get an import-failed prefix but keep their kind.
    try {
        note = print::TemplateStore(base.session->connection()).insert(words[1], int(*kind), f.readAll());
    } catch (const Error& e) {
        throw Error(QStringLiteral("导入失败：") + e.message(), e.kind());
    }
    // A non-empty note from the store is shown as a hint before the success line.
    if (!note.isEmpty())
        context.print(QStringLiteral("提示：") + note);
    context.print(QStringLiteral("导入成功：") + words[1].trimmed());
    return 0;
}

} // namespace

void addPrintCommands(CommandRegistry& registry)
{
    // print and label are top-level commands with no subcommand. The three template commands share
    // the group "template".
    registry.add({QStringLiteral("print"), QString(),
                  QStringLiteral("print RK|CK|DB|PD CODE [--template NAME] --pdf OUT.pdf") + kCommon,
                  QStringLiteral("用打印格式把一张单据输出为 PDF"), printBill});
    registry.add({QStringLiteral("label"), QString(),
                  QStringLiteral("label CODE… [--template NAME] [--copies N] --pdf OUT.pdf") + kCommon,
                  QStringLiteral("把商品的条码标签输出为 PDF"), printLabels});
    registry.add({QStringLiteral("template"), QStringLiteral("list"),
                  QStringLiteral("template list [--kind btSXCH…] [--format csv|json]") + kCommon,
                  QStringLiteral("列出打印格式"), templateList});
    registry.add({QStringLiteral("template"), QStringLiteral("export"),
                  QStringLiteral("template export NAME FILE.fr3") + kCommon,
                  QStringLiteral("把打印格式导出为 .fr3 文件"), templateExport});
    registry.add({QStringLiteral("template"), QStringLiteral("import"),
                  QStringLiteral("template import KIND NAME FILE.fr3") + kCommon,
                  QStringLiteral("导入 .fr3 文件为新的打印格式"), templateImport});
}

} // namespace qv::kc

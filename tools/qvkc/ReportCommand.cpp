/*
 * Implements report NAME|list, stock warnings and stock recalc. A report line is parsed in full
 * into ReportOptions before the report name is known. filterOf then refuses options the chosen
 * ReportDefinition does not take and builds the ReportFilter. The database session is opened only
 * after that check: BaseDataSession::take runs first and Pending::open later. The --classes option
 * is then expanded to a class subtree. The result goes either to a PDF, or through ReportRunner to
 * writeReport, which renders rows plus a totals row as CSV or JSON through RecordTable, or as xlsx
 * through SpreadsheetExport.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "core/Error.h"
#include "services/basedata/ClassTreeService.h"
#include "services/export/SpreadsheetExport.h"
#include "services/reports/ReportCatalogue.h"
#include "services/reports/ReportRunner.h"
#include "services/reports/StockViewReport.h"
#include "services/stock/StockMaintenance.h"
#include "services/stock/StockQuery.h"

#include <QFile>

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("report");
// Appended to the usage lines of the stock commands.
const QString kCommon = QStringLiteral(" [--accountset NAME] [--server HOST/PORT [--service-port N]]");
const QString kTotalsLabel = QStringLiteral("合计");

struct FieldOption
{
    const char* option;
    ReportField field;
};

// Option names mapped to report fields. ReportOptions::take, given, takes and acceptedOptions all
// walk this array in order, so an entry here is parsed, checked and listed in all four places.
const FieldOption kFieldOptions[] = {
    {"partner", ReportField::Partner},     {"employee", ReportField::Employee},
    {"money-type", ReportField::MoneyType}, {"type", ReportField::BillType},
    {"code", ReportField::Code},           {"name", ReportField::Name},
    {"spec", ReportField::Spec},           {"brand", ReportField::Brand},
    {"color", ReportField::Color},         {"barcode", ReportField::Barcode},
    {"class", ReportField::Class},         {"warehouse", ReportField::Warehouse},
    {"in-warehouse", ReportField::InWarehouse}, {"out-warehouse", ReportField::OutWarehouse},
    {"audit", ReportField::Audit},
};

// How the result is written: "csv" or "json" to stdout or a file, "xlsx" to a file only.
struct Output
{
    QString format;
    QString file; // empty: stdout
};

// The format defaults to csv. xlsx is refused unless --out names a non-blank file. The group only
// labels the usage error.
Output takeOutput(CommandArguments& args, const QString& group)
{
    Output o;
    o.format = args.takeChoice(QStringLiteral("format"),
                               {QStringLiteral("csv"), QStringLiteral("json"), QStringLiteral("xlsx")},
                               QStringLiteral("csv"));
    o.file = args.takeOption(QStringLiteral("out")).value_or(QString());
    if (o.format == QLatin1String("xlsx") && o.file.trimmed().isEmpty())
        throw UsageError(QStringLiteral("--format xlsx 需要用 --out 指定文件。"), group);
    return o;
}

// Every option of the report line, as given; checked against the report once its name is known.
struct ReportOptions
{
    std::optional<QString> from, to, state, group;
    // Each pair points into the static kFieldOptions array, so the pointers stay valid for the
    // whole run.
    QList<std::pair<const FieldOption*, QString>> fields;
    std::optional<QString> searchField, search, classes;
    bool exact = false, hideZero = false, onlyInUse = false;
    Output output;

    // Takes every report option whether or not the chosen report uses it. filterOf refuses the
    // unused ones later, rather than leaving them as unknown words.
    static ReportOptions take(CommandArguments& args)
    {
        ReportOptions o;
        o.from = args.takeOption(QStringLiteral("from"));
        o.to = args.takeOption(QStringLiteral("to"));
        o.state = args.takeOption(QStringLiteral("state"));
        o.group = args.takeOption(QStringLiteral("group"));
        for (const FieldOption& f : kFieldOptions)
            if (const std::optional<QString> v = args.takeOption(QString::fromLatin1(f.option)))
                o.fields.append({&f, *v});
        o.searchField = args.takeOption(QStringLiteral("search-field"));
        o.search = args.takeOption(QStringLiteral("search"));
        o.classes = args.takeOption(QStringLiteral("classes"));
        o.exact = args.takeFlag(QStringLiteral("exact"));
        o.hideZero = args.takeFlag(QStringLiteral("hide-zero"));
        o.onlyInUse = args.takeFlag(QStringLiteral("only-in-use"));
        o.output = takeOutput(args, kGroup);
        return o;
    }

    // The options given, by name, for the refusal of those a report does not take.
    QStringList given() const
    {
        QStringList out;
        auto add = [&](bool present, const char* name) {
            if (present)
                out << QString::fromLatin1(name);
        };
        add(bool(from), "from");
        add(bool(to), "to");
        add(bool(state), "state");
        add(bool(group), "group");
        for (const auto& [f, v] : fields)
            out << QString::fromLatin1(f->option);
        add(bool(searchField), "search-field");
        add(bool(search), "search");
        add(bool(classes), "classes");
        add(exact, "exact");
        add(hideZero, "hide-zero");
        add(onlyInUse, "only-in-use");
        return out;
    }
};

// For example, from on an undated report returns false and leads to a refusal. A field option is
// taken only when the report has a filter spec for that field.
bool takes(const ReportDefinition& r, const QString& option)
{
    if (option == QLatin1String("from") || option == QLatin1String("to"))
        return r.dated;
    if (option == QLatin1String("state"))
        return r.hasState;
    if (option == QLatin1String("group"))
        return !r.groupings.isEmpty();
    for (const FieldOption& f : kFieldOptions)
        if (option == QLatin1String(f.option))
            return r.filterSpec(f.field) != nullptr;
    // Every name not matched above falls through to stockOptions. This covers the six stock
    // options and any other name.
    return r.stockOptions; // search-field, search, classes, exact, hide-zero, only-in-use
}

// The options a report takes, as its refusals list them.
QString acceptedOptions(const ReportDefinition& r)
{
    QStringList all{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("state"), QStringLiteral("group")};
    for (const FieldOption& f : kFieldOptions)
        all << QString::fromLatin1(f.option);
    all << QStringLiteral("search-field") << QStringLiteral("search") << QStringLiteral("exact")
        << QStringLiteral("classes") << QStringLiteral("hide-zero") << QStringLiteral("only-in-use");
    QStringList out;
    for (const QString& option : all)
        if (takes(r, option))
            out << QStringLiteral("--") + option;
    out << QStringLiteral("--format") << QStringLiteral("--out");
    return out.join(' ');
}

QString reportNames()
{
    QStringList names;
    for (const ReportDefinition& r : ReportCatalogue::all())
        names << r.name;
    return names.join(QStringLiteral(", "));
}

// An absent option yields the fallback. Present text is trimmed and must match yyyy-MM-dd exactly,
// so a single-digit month or day is refused.
QDate takeDate(const std::optional<QString>& text, const QString& option, const QDate& fallback)
{
    if (!text)
        return fallback;
    const QDate day = QDate::fromString(text->trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw UsageError(QStringLiteral("选项 --%1 需要 yyyy-MM-dd 形式的日期：%2").arg(option, *text), kGroup);
    return day;
}

// Trimmed text must parse as an integer above zero. For example, " 12 " gives 12, while "0" and
// "abc" are refused.
qint64 classNumber(const QString& text, const QString& option)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id <= 0)
        throw UsageError(QStringLiteral("选项 --%1 需要类别编号（正整数）：%2").arg(option, text), kGroup);
    return id;
}

// The filter of a report line; the classes below --classes are read from the account set later.
ReportFilter filterOf(const ReportDefinition& r, const ReportOptions& o)
{
    // Options are checked in the order given lists them, so the first unsupported one names the
    // error.
    for (const QString& option : o.given())
        if (!takes(r, option))
            throw UsageError(QStringLiteral("报表 %1 不接受选项 --%2。它接受的选项：%3")
                                 .arg(r.name, option, acceptedOptions(r)),
                             kGroup);
    ReportFilter f;
    if (r.dated) {
        // Without --from or --to, the range is the current year or the current month, as the
        // report's yearRange chooses.
        const auto [first, last] = r.yearRange ? ReportFilter::yearOf(QDate::currentDate())
                                               : ReportFilter::monthOf(QDate::currentDate());
        f.from = takeDate(o.from, QStringLiteral("from"), first);
        f.to = takeDate(o.to, QStringLiteral("to"), last);
        if (f.from > f.to)
            throw UsageError(QStringLiteral("--from 不能晚于 --to。"), kGroup);
    }
    if (o.state) {
        if (*o.state == QLatin1String("audited"))
            f.state = AuditState::Audited;
        else if (*o.state == QLatin1String("unaudited"))
            f.state = AuditState::Unaudited;
        else if (*o.state == QLatin1String("all"))
            f.state = AuditState::All;
        else
            throw UsageError(QStringLiteral("选项 --state 只能是 audited|unaudited|all。"), kGroup);
    }
    if (!r.groupings.isEmpty()) {
        QStringList keys;
        for (const ReportGrouping& g : r.groupings)
            keys << g.key;
        // A missing --group falls back to the report's default grouping. That default is also
        // checked against the keys.
        f.grouping = o.group.value_or(r.defaultGrouping());
        if (!keys.contains(f.grouping))
            throw UsageError(QStringLiteral("选项 --group 只能是 %1。").arg(keys.join('|')), kGroup);
    }
    for (const auto& [field, value] : o.fields) {
        // The class text is only validated here; its parsed number is discarded, and the raw text
        // is what gets stored below.
        if (field->field == ReportField::Class)
            classNumber(value, QString::fromLatin1(field->option));
        if (field->field == ReportField::Audit) {
            // The filter pair compares the words of its box.
            if (value != QLatin1String("audited") && value != QLatin1String("unaudited"))
                throw UsageError(QStringLiteral("选项 --audit 只能是 audited|unaudited。"), kGroup);
            // The option words are translated into the text the filter compares against. Any other
            // word was refused just above.
            f.set(field->field, value == QLatin1String("audited") ? QStringLiteral("已审核") : QStringLiteral("未审核"));
            continue;
        }
        f.set(field->field, value);
    }
    // --search and --search-field must be given together; one without the other is refused.
    if (bool(o.search) != bool(o.searchField))
        throw UsageError(QStringLiteral("--search 与 --search-field 须一起给出。"), kGroup);
    if (o.exact && !o.search)
        throw UsageError(QStringLiteral("--exact 只与 --search 一起使用。"), kGroup);
    if (o.searchField) {
        QStringList known;
        for (const StockSearchField& s : StockViewReport::searchFields()) {
            // The bare name is the text after the last dot. For a column written a.b, both b and
            // a.b match, case-insensitively and after trimming. When several columns match, the
            // last one wins.
            const QString bare = s.column.section('.', -1);
            known << bare;
            if (bare.compare(o.searchField->trimmed(), Qt::CaseInsensitive) == 0 ||
                s.column.compare(o.searchField->trimmed(), Qt::CaseInsensitive) == 0)
                f.searchColumn = s.column;
        }
        // An empty searchColumn means no column matched. The error lists the bare names.
        if (f.searchColumn.isEmpty())
            throw UsageError(QStringLiteral("--search-field 只能是 %1。").arg(known.join('|')), kGroup);
        f.searchText = *o.search;
        f.exactSearch = o.exact;
    }
    f.hideZero = o.hideZero;
    f.onlyInUse = o.onlyInUse;
    return f;
}

// The text of one cell: the column's own words for a flag, dates as yyyy-MM-dd, numbers exactly.
QString cellText(const GridColumn& c, const db::Value& v)
{
    if (v.isNull())
        return {};
    if (c.kind == GridColumn::Kind::Boolean)
        return v.toBool() ? c.trueText : c.falseText;
    return v.toText();
}

// Number columns keep a Decimal for the spreadsheet. Other columns, including null values, fall
// back to cellText.
QVariant cellValue(const GridColumn& c, const db::Value& v)
{
    if (v.isNull())
        return {};
    if (c.isNumber())
        return QVariant::fromValue(v.toDecimal());
    return cellText(c, v);
}

void writeText(CommandContext& context, const Output& output, const QString& text, qsizetype rows)
{
    // With no --out, the text goes to standard output and no count is printed.
    if (output.file.isEmpty()) {
        context.write(text);
        return;
    }
    QFile file(output.file);
    // The file is truncated first. A failure to open, write or flush is raised as an Io Error with
    // the file's error message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush())
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(output.file, file.errorString()), Error::Kind::Io);
    context.print(QStringLiteral("已导出 %1 行到 %2").arg(rows).arg(output.file));
}

// Every row of the report under its column captions, then the totals over the whole result.
void writeReport(CommandContext& context, const ReportRunner& runner, const Output& output)
{
    // Columns, rows and totals are each read once from the runner, and the whole result is held in
    // memory.
    const QList<GridColumn> columns = runner.columns();
    const db::Rows rows = runner.all();
    const ReportTotals totals = runner.totals();
    QStringList captions;
    for (const GridColumn& c : columns)
        captions << c.caption;

    QList<QStringList> textRows;
    QList<QList<QVariant>> valueRows;
    for (const db::Row& row : rows) {
        QStringList text;
        QList<QVariant> values;
        for (const GridColumn& c : columns) {
            // A column whose field is missing from the row gets a null value, and so an empty
            // cell.
            const int i = row.indexOf(c.field);
            const db::Value v = i < 0 ? db::Value() : row.at(i);
            text << cellText(c, v);
            values << cellValue(c, v);
        }
        textRows << text;
        valueRows << values;
    }
    QStringList totalText;
    QList<QVariant> totalValues;
    for (const GridColumn& c : columns) {
        // A sum appears only under columns marked footerSum. The totals may still have no sum for
        // a field, which leaves the cell empty.
        const std::optional<Decimal> sum = c.footerSum ? totals.sum(c.field) : std::nullopt;
        totalText << (sum ? sum->toString() : QString());
        totalValues << (sum ? QVariant::fromValue(*sum) : QVariant());
    }
    // The totals label replaces the first cell only when the first column carries no sum. A summed
    // first column keeps its number.
    if (!columns.isEmpty() && !columns.first().footerSum) {
        totalText.first() = kTotalsLabel;
        totalValues.first() = kTotalsLabel;
    }

    if (output.format == QLatin1String("xlsx")) {
        ExportTable table{runner.report().caption, captions, valueRows};
        // The totals row is appended after the data rows. The printed count uses rows.size(), so
        // it excludes that row.
        table.rows << totalValues;
        QString problem;
        if (!SpreadsheetExport::exportXlsx(table, output.file, &problem))
            throw Error(problem, Error::Kind::Io);
        // The message shows the file name that SpreadsheetExport reports for the --out path.
        context.print(QStringLiteral("已导出 %1 行到 %2").arg(rows.size()).arg(SpreadsheetExport::xlsxFileName(output.file)));
        return;
    }
    RecordTable table(captions);
    for (const QStringList& r : textRows)
        table.addRow(r);
    // In CSV and JSON the totals are the last record. The count passed to writeText still excludes
    // it.
    table.addRow(totalText);
    writeText(context, output, table.format(output.format), rows.size());
}

// Any report option is refused here. xlsx is refused as well, although takeOutput already accepted
// it when --out was given.
int listReports(CommandContext& context, const ReportOptions& o)
{
    if (!o.given().isEmpty())
        throw UsageError(QStringLiteral("report list 只接受 --format。"), kGroup);
    if (o.output.format == QLatin1String("xlsx"))
        throw UsageError(QStringLiteral("report list 只能输出 csv 或 json。"), kGroup);
    RecordTable table({QStringLiteral("name"), QStringLiteral("caption")});
    for (const ReportDefinition& r : ReportCatalogue::all())
        table.addRow({r.name, r.caption});
    writeText(context, o.output, table.format(o.output.format), ReportCatalogue::all().size());
    return 0;
}

int report(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    // --pdf and --template are taken before ReportOptions, so given does not list them and
    // filterOf does not refuse them.
    const std::optional<QString> pdf = args.takeOption(QStringLiteral("pdf"));
    const QString templateName = args.takeOption(QStringLiteral("template")).value_or(QString());
    const ReportOptions options = ReportOptions::take(args);
    // Session options are taken before the positional word is read. The database itself is opened
    // only at pending.open() below.
    BaseDataSession::Pending pending = BaseDataSession::take(context);
    const QString name = args.positionals(1, 1).first().trimmed();
    // list is treated as the catalogue command, so no report can be reached by that name.
    if (name == QLatin1String("list"))
        return listReports(context, options);
    const ReportDefinition* definition = ReportCatalogue::find(name);
    if (!definition)
        throw UsageError(QStringLiteral("没有报表 %1。可用的报表：%2").arg(name, reportNames()), kGroup);
    ReportFilter filter = filterOf(*definition, options);

    // Opened only after the name and the filter have passed their checks, so usage errors come
    // before any database work.
    BaseDataSession base = pending.open();
    db::Connection& con = base.session->connection();
    // The id is checked for existence first, and a missing class raises a NotFound Error. The
    // filter then holds the class and all of its descendants.
    if (options.classes) {
        const qint64 id = classNumber(*options.classes, QStringLiteral("classes"));
        ClassTreeService tree(con);
        if (!tree.classExists(ClassTreeService::Tree::Product, id))
            throw Error(QStringLiteral("商品类别不存在：%1").arg(id), Error::Kind::NotFound);
        filter.classIds = tree.descendantsAndSelf(ClassTreeService::Tree::Product, id);
    }
    // A PDF request takes precedence over the --format and --out output. Those were still parsed
    // and checked by takeOutput, so xlsx without --out is refused even here.
    if (pdf) {
        writeReportPdf(context, *base.session, *definition, filter, *pdf, templateName);
        return 0;
    }
    writeReport(context, ReportRunner(con, *definition, filter), options.output);
    return 0;
}

int stockWarnings(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const Output output = takeOutput(args, QStringLiteral("stock"));
    BaseDataSession::Pending pending = BaseDataSession::take(context);
    args.positionals(0, 0);
    BaseDataSession base = pending.open();
    const ReportDefinition* warnings = ReportCatalogue::find(QStringLiteral("stock-warnings"));
    // Runs the stock-warnings catalogue entry with an empty filter. Output errors name the stock
    // group.
    writeReport(context, ReportRunner(base.session->connection(), *warnings, {}), output);
    return 0;
}

int stockRecalc(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    // Both filters are trimmed. The warehouse is passed to StockQuery::list, while the code is
    // compared exactly against each item.
    const QString warehouse = args.takeOption(QStringLiteral("warehouse")).value_or(QString()).trimmed();
    const QString code = args.takeOption(QStringLiteral("code")).value_or(QString()).trimmed();
    BaseDataSession::Pending pending = BaseDataSession::take(context);
    args.positionals(0, 0);
    BaseDataSession base = pending.open();
    db::Connection& con = base.session->connection();
    QList<StockKey> keys;
    for (const StockQuery::Item& i : StockQuery::list(con, warehouse))
        if (code.isEmpty() || i.code == code)
            keys.append({i.warehouse, i.code});
    // The recalculation is skipped when no keys matched. The message reports both the records
    // written and the keys matched, and the two can differ.
    const int written = keys.isEmpty() ? 0 : StockMaintenance(con).recalculate(keys);
    context.print(QStringLiteral("已重算 %1 条库存记录（符合条件 %2 条，没有已审核单据的记录数量不变）。")
                      .arg(written)
                      .arg(keys.size()));
    return 0;
}

} // namespace

void addReportCommands(CommandRegistry& registry)
{
    // The report command is registered with an empty subcommand, so NAME and list arrive as its
    // positional word.
    registry.add({kGroup, QString(),
                  QStringLiteral("report NAME|list [--from DATE] [--to DATE] [选项…] [--format csv|json|xlsx] "
                                 "[--out FILE] [--pdf FILE [--template NAME]] [--accountset NAME]"),
                  QStringLiteral("输出一张报表的全部行与合计；report list 列出报表"), report});
    registry.add({QStringLiteral("stock"), QStringLiteral("warnings"),
                  QStringLiteral("stock warnings [--format csv|json|xlsx] [--out FILE]") + kCommon,
                  QStringLiteral("列出超出库存上下限的库存（库存警报簿）"), stockWarnings});
    registry.add({QStringLiteral("stock"), QStringLiteral("recalc"),
                  QStringLiteral("stock recalc [--warehouse NAME] [--code CODE]") + kCommon,
                  QStringLiteral("按已审核单据重算库存数量，输出重算的记录数"), stockRecalc});
}

} // namespace qv::kc

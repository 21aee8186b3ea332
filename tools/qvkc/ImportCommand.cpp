/*
 * Provides the "import" and "export" groups. Each has products, partners and employees subcommands
 * that differ only in their ImportKind. An import reads one worksheet, decides which worksheet
 * column feeds each field, and passes table, choices and the session's number formats to
 * BaseDataImport. An export writes the kind's records to a workbook through BaseDataExport. Both
 * open a BaseDataSession first.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "UsageError.h"

#include "services/export/BaseDataExport.h"
#include "services/import/BaseDataImport.h"
#include "services/import/WorkbookReader.h"

namespace qv::kc {

namespace {

const QString kImport = QStringLiteral("import");
const QString kExport = QStringLiteral("export");

// The worksheet column of every column field: "--map FIELD=COLUMN" first; a field without one takes the
// column whose header names it ("商品编码", "编码", "货号" … BaseDataImport::matchColumns), when there is one.
QHash<QString, QString> mapping(ImportKind kind, const QStringList& maps, const SheetTable& table)
{
    QHash<QString, QString> columns;
    for (const QString& m : maps) {
        // The field name is the trimmed text before the first '='. The column is everything after
        // it, untrimmed. The map is rejected when there is no '=', when the name is empty (as in
        // "=编码"), when the field is unknown, or when the field is not fed from a column. The error
        // lists the field keys that are allowed.
        const qsizetype eq = m.indexOf(u'=');
        const QString key = eq < 0 ? m : m.left(eq).trimmed();
        const ImportField* f = BaseDataImport::field(kind, key);
        if (eq <= 0 || !f || f->source != ImportField::Source::Column) {
            QStringList keys;
            for (const ImportField& field : BaseDataImport::fields(kind))
                if (field.source == ImportField::Source::Column)
                    keys << field.key;
            throw UsageError(QStringLiteral("--map 需要 字段=列名，字段可以是：%1").arg(keys.join(u' ')), kImport);
        }
        // A repeated --map for the same field overwrites the earlier one.
        columns.insert(key, m.mid(eq + 1));
    }
    // Headers already claimed by --map are removed before automatic matching, so one column cannot
    // be matched to a second field. Because a matched field is added only when it has no explicit
    // entry, --map always wins.
    QStringList free = table.columns;
    for (const QString& c : std::as_const(columns))
        free.removeAll(c.trimmed());
    const QHash<QString, QString> matched = BaseDataImport::matchColumns(kind, free);
    for (auto it = matched.begin(); it != matched.end(); ++it)
        if (!columns.contains(it.key()))
            columns.insert(it.key(), it.value());
    return columns;
}

int runImport(CommandContext& context, ImportKind kind)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    const QString sheetName = args.takeOption(QStringLiteral("sheet")).value_or(QString());
    const QStringList maps = args.takeOptions(QStringLiteral("map"));
    // The default is 0. Only a positive id becomes the class text, so 5 gives "5)" and 0 or less
    // gives an empty text.
    const qint64 classId = takeInteger(args, QStringLiteral("class"), 0);
    const QStringList states = BaseDataImport::stateItems(kind);
    ImportChoices choices;
    // The state defaults to the first entry of the kind's state list. Sex is taken only for
    // employees, with the first entry of sexItems as its default.
    choices.state = args.takeChoice(QStringLiteral("state"), states, states.first());
    if (kind == ImportKind::Employees)
        choices.sex = args.takeChoice(QStringLiteral("sex"), BaseDataImport::sexItems(),
                                      BaseDataImport::sexItems().first());
    choices.classText = classId > 0 ? QString::number(classId) + u')' : QString();
    // Unlike the add commands, auto-code is a bare flag here, not a yes/no option.
    choices.autoCode = args.takeFlag(QStringLiteral("auto-code"));
    const QString file = args.positionals(1, 1).first();

    // The workbook is read before the mapping is built, because automatic matching needs the
    // sheet's header row.
    const SheetTable table = WorkbookReader::open(file)->read(sheetName);
    choices.columns = mapping(kind, maps, table);
    BaseDataImport::Options o;
    o.operatorName = base.operatorName;
    o.priceFormat = base.session->settings().priceSet;
    o.countFormat = base.session->settings().countSet;
    // The number of records the run reports goes into the finishing message.
    const int count = BaseDataImport(base.session->connection()).run(kind, table, choices, o);
    context.print(BaseDataImport::doneMessage(count));
    return 0;
}

int runExport(CommandContext& context, ImportKind kind)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString file = context.arguments().positionals(1, 1).first();
    const int count = BaseDataExport(base.session->connection()).writeWorkbook(kind, file);
    context.print(QStringLiteral("已导出 %1 条记录：%2").arg(count).arg(file));
    return 0;
}

const QString kCommon = QStringLiteral(" [--accountset NAME] [--operator NAME]");

// Builds the usage suffix that lists the column-fed field keys of a kind, joined with '|'.
QString mapUsage(ImportKind kind)
{
    QStringList keys;
    for (const ImportField& f : BaseDataImport::fields(kind))
        if (f.source == ImportField::Source::Column)
            keys << f.key;
    return QStringLiteral(" [--map FIELD=COLUMN …]（FIELD: %1）").arg(keys.join(u'|'));
}

} // namespace

void addImportCommands(CommandRegistry& registry)
{
    // These words are shared by the three import usage lines. Each line then adds its own state
    // and sex choices and its --map field list.
    const QString common = QStringLiteral(" FILE.xlsx|FILE.xls [--sheet NAME] --class ID [--auto-code]");
    registry.add({kImport, QStringLiteral("products"),
                  QStringLiteral("import products") + common + QStringLiteral(" [--state 启用|停用]") +
                      mapUsage(ImportKind::Products) + kCommon,
                  QStringLiteral("从Excel工作簿导入商品资料（全部导入或全不导入）"),
                  [](CommandContext& c) { return runImport(c, ImportKind::Products); }});
    registry.add({kImport, QStringLiteral("partners"),
                  QStringLiteral("import partners") + common + QStringLiteral(" [--state 启用|停用]") +
                      mapUsage(ImportKind::Partners) + kCommon,
                  QStringLiteral("从Excel工作簿导入往来单位"),
                  [](CommandContext& c) { return runImport(c, ImportKind::Partners); }});
    registry.add({kImport, QStringLiteral("employees"),
                  QStringLiteral("import employees") + common + QStringLiteral(" [--state 在职|离职] [--sex 男姓|女姓]") +
                      mapUsage(ImportKind::Employees) + kCommon,
                  QStringLiteral("从Excel工作簿导入职员资料"),
                  [](CommandContext& c) { return runImport(c, ImportKind::Employees); }});
    registry.add({kExport, QStringLiteral("products"), QStringLiteral("export products FILE.xlsx") + kCommon,
                  QStringLiteral("把全部商品资料写入Excel工作簿（可再导入）"),
                  [](CommandContext& c) { return runExport(c, ImportKind::Products); }});
    registry.add({kExport, QStringLiteral("partners"), QStringLiteral("export partners FILE.xlsx") + kCommon,
                  QStringLiteral("把全部往来单位写入Excel工作簿"),
                  [](CommandContext& c) { return runExport(c, ImportKind::Partners); }});
    registry.add({kExport, QStringLiteral("employees"), QStringLiteral("export employees FILE.xlsx") + kCommon,
                  QStringLiteral("把全部职员资料写入Excel工作簿"),
                  [](CommandContext& c) { return runExport(c, ImportKind::Employees); }});
}

} // namespace qv::kc

/*
 * Defines, for each import kind, the worksheet fields, the insert statement and the user messages,
 * and runs a worksheet import into one base-data table. A caller uses fields and matchColumns to
 * propose a column for each field, lets the user choose the class, state and sex, and passes these
 * ImportChoices to run. run checks the choices and binds each field to a worksheet column. It then
 * converts and checks every row, and only afterwards inserts all rows in a single transaction,
 * giving rows without a code the next automatic code. Problems reach the caller as ImportRefusal
 * exceptions carrying a message, a box kind and, where known, a field key.
 */
#include "services/import/BaseDataImport.h"

#include "core/Decimal.h"
#include "core/ImCode.h"
#include "core/TextUtil.h"
#include "data/Schema.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "services/basedata/ClassTreeService.h"
#include "services/session/CodeService.h"

#include <QDate>
#include <QSet>

namespace qv {

namespace {

using Source = ImportField::Source;
using Type = ImportField::Type;

// A plain worksheet-column field: optional, with no missing-choice message.
ImportField col(const char* key, const char* label, const char* control, const char* column,
                Type type = Type::Text)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(control), QString::fromUtf8(column),
            Source::Column, type, false, {}};
}

// Marks a field required. A Source other than Column means the value comes from one choice applied
// to every row, not from a worksheet cell.
ImportField required(ImportField f, const char* message, Source source = Source::Column)
{
    f.required = true;
    f.source = source;
    f.missingMessage = QString::fromUtf8(message);
    return f;
}

// The insert statement of each import: its columns in order, each fed by a field key or by "@now" (the
// audit time), "@oper" (the operator's name), "@zero" (an amount of 0) or "@imcode" (the name's quick code).
struct Statement
{
    QString table;
    // columns[i] is fed by sources[i]; run finds a field's parameter position by looking up its
    // key in sources.
    QStringList columns;
    QStringList sources;
};

const Statement& statementOf(ImportKind kind)
{
    // Function-local statics live for the whole program, so the references returned stay valid.
    static const Statement products{
        QStringLiteral("ZLSPINFO"),
        {"SPCODE", "SPNAME", "SPPINPAI", "SPCOLOR", "SPKG", "SPSN", "CLASSID", "SPDW", "SPINPRICE", "SPOUTPRICE",
         "SPNOTE", "INPUTDATE", "LASTDATE", "OPERMAN", "SPSTATE", "SPLOW", "SPHI", "IMCODE"},
        {"code", "name", "brand", "color", "model", "barcode", "class", "unit", "in-price", "out-price", "note",
         "@now", "@now", "@oper", "state", "low", "high", "@imcode"}};
    static const Statement partners{
        QStringLiteral("ZLCUSTOM"),
        {"CUSCODE", "CUSNAME", "CUSADDR", "CUSPHONE", "CUSEMAIL", "CUSURL", "CUSFAX", "CUSNOTE", "CUSBANK",
         "CUSACCNO", "CUSTAXNO", "CUSSTATE", "INPUTDATE", "LASTDATE", "OPERMAN", "YSMONEY", "YFMONEY", "CLASSID",
         "CUSMAN", "IMCODE"},
        {"code", "name", "address", "phone", "email", "url", "fax", "note", "bank", "account", "tax-no", "state",
         "@now", "@now", "@oper", "@zero", "@zero", "class", "contact", "@imcode"}};
    static const Statement employees{
        QStringLiteral("ZLEMPLOYEE"),
        {"EMPCODE", "EMPNAME", "EMPSEX", "EMPPHONE", "EMPADDR", "EMPINDATE", "EMPNOTE", "EMPSTATE", "OPERMAN",
         "INPUTDATE", "LASTDATE", "CLASSID", "IMCODE"},
        {"code", "name", "sex", "phone", "address", "date", "note", "state", "@oper", "@now", "@now", "class",
         "@imcode"}};
    // Any kind other than Products or Partners yields the employee statement.
    switch (kind) {
    case ImportKind::Products:
        return products;
    case ImportKind::Partners:
        return partners;
    case ImportKind::Employees:
        break;
    }
    return employees;
}

QString insertSql(const Statement& s)
{
    QStringList marks;
    for (qsizetype i = 0; i < s.columns.size(); ++i)
        marks << QStringLiteral("?");
    // Example: table T with columns A and B gives INSERT INTO T (A, B) VALUES (?, ?); the values
    // are bound for each row.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(s.table, s.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

ClassTreeService::Tree treeOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Products:
        return ClassTreeService::Tree::Product;
    case ImportKind::Partners:
        return ClassTreeService::Tree::Partner;
    case ImportKind::Employees:
        break;
    }
    return ClassTreeService::Tree::Employee;
}

AutoCodeKind autoCodeKindOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Products:
        return AutoCodeKind::Product;
    case ImportKind::Partners:
        return AutoCodeKind::Partner;
    case ImportKind::Employees:
        break;
    }
    return AutoCodeKind::Employee;
}

ImportRefusal failed(const QString& text)
{
    // Prefixes the common failure text kFailed and asks for an error box.
    return ImportRefusal(BaseDataImport::kFailed + text, ImportRefusal::Box::Error);
}

// A mapped worksheet column with what the row walk needs to convert its cells.
struct Binding
{
    const ImportField* field = nullptr;
    // maxLength is the column's length in the account-set schema. It stays 0 when the table or the
    // column is not found, and 0 turns the length check off.
    int column = -1; // index in the table; -1: not mapped
    int maxLength = 0;
    // The position of this field's parameter in the insert, or -1 when the statement has no source
    // for the key.
    int statementIndex = -1;
};

QDate parseDateText(const QString& text)
{
    // Only the first ten characters count, so a date followed by a time is still read. The formats
    // are tried in order and the first valid parse wins.
    const QString t = text.trimmed().left(10).trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

const QList<ImportField>& BaseDataImport::fields(ImportKind kind)
{
    // In every kind the code is the first column field; BaseDataExport orders its rows by that
    // first field.
    static const QList<ImportField> products{
        required(col("code", "商品编码", "cbbSpCode", "SPCODE"), "请选择商品编码对应的EXCEL列。"),
        required(col("name", "商品名称", "cbbSpName", "SPNAME"), "请选择商品名称对应的EXCEL列。"),
        col("brand", "品牌名称", "cbbPinPai", "SPPINPAI"),
        col("color", "颜色", "cbbColor", "SPCOLOR"),
        col("model", "规格型号", "cbbSpKg", "SPKG"),
        col("barcode", "商品条码", "cbbSpSn", "SPSN"),
        required(col("class", "所属类别", "cbbSpClass", "CLASSID"),
                 "请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。", Source::Class),
        col("unit", "计量单位", "cbbSpDw", "SPDW"),
        col("in-price", "预设入库价", "cbbSpInPrice", "SPINPRICE", Type::Price),
        col("out-price", "预设出库价", "cbbSpOutPrice", "SPOUTPRICE", Type::Price),
        col("note", "备注说明", "cbbSpNote", "SPNOTE"),
        required(col("state", "使用状态", "cbbSpState", "SPSTATE"), "请选择商品的使用状态。", Source::State),
        col("low", "库存下限", "cbbLOW", "SPLOW", Type::Quantity),
        col("high", "库存上限", "cbbHI", "SPHI", Type::Quantity),
    };
    static const QList<ImportField> partners{
        required(col("code", "编码", "cbbCode", "CUSCODE"), "请选择编码对应的EXCEL列。"),
        required(col("name", "名称", "cbbName", "CUSNAME"), "请选择名称对应的EXCEL列。"),
        col("address", "联系地址", "cbbAddr", "CUSADDR"),
        col("phone", "联系电话", "cbbPhone", "CUSPHONE"),
        col("email", "电子邮箱", "cbbEmail", "CUSEMAIL"),
        col("url", "网址", "cbbURL", "CUSURL"),
        col("fax", "传真", "cbbFax", "CUSFAX"),
        col("note", "备注", "cbbNote", "CUSNOTE"),
        col("bank", "开户行", "cbbBank", "CUSBANK"),
        col("account", "帐号", "cbbBankNo", "CUSACCNO"),
        col("tax-no", "税号", "cbbTax", "CUSTAXNO"),
        required(col("state", "使用状态", "cbbSpState", "CUSSTATE"), "请选择使用状态。", Source::State),
        required(col("class", "所属类别", "cbbSpClass", "CLASSID"),
                 "请选择本次导入的分类，如没有分类，请新建好对应的分类再导。", Source::Class),
        col("contact", "联系人", "cbbMan", "CUSMAN"),
    };
    static const QList<ImportField> employees{
        required(col("code", "工号", "cbbCode", "EMPCODE"), "请选择工号对应的EXCEL列。"),
        required(col("name", "姓名", "cbbName", "EMPNAME"), "请选择姓名对应的EXCEL列。"),
        required(col("sex", "性别", "cbbSex", "EMPSEX"), "请选择性别。", Source::Sex),
        col("phone", "联系电话", "cbbPhone", "EMPPHONE"),
        col("address", "联系地址", "cbbAddr", "EMPADDR"),
        col("date", "入职日期", "cbbDate", "EMPINDATE", Type::Date),
        col("note", "备注", "cbbNote", "EMPNOTE"),
        required(col("state", "在职状态", "cbbState", "EMPSTATE"), "请选择职员的在职状态。", Source::State),
        required(col("class", "所属类别", "cbbClass", "CLASSID"),
                 "请选择本次导入的分类，如没有选择，请新建好对应的分类再导。", Source::Class),
    };
    switch (kind) {
    case ImportKind::Products:
        return products;
    case ImportKind::Partners:
        return partners;
    case ImportKind::Employees:
        break;
    }
    return employees;
}

const ImportField* BaseDataImport::field(ImportKind kind, const QString& key)
{
    // Returns a pointer into the static list, so the pointer stays valid; an unknown key gives
    // null.
    for (const ImportField& f : fields(kind))
        if (f.key == key)
            return &f;
    return nullptr;
}

QString BaseDataImport::tableName(ImportKind kind)
{
    return statementOf(kind).table;
}

QString BaseDataImport::classTable(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Products:
        return QStringLiteral("ZlSpClass");
    case ImportKind::Partners:
        return QStringLiteral("ZlCustomClass");
    case ImportKind::Employees:
        break;
    }
    return QStringLiteral("ZlEmployeeClass");
}

QStringList BaseDataImport::stateItems(ImportKind kind)
{
    if (kind == ImportKind::Employees)
        return {QStringLiteral("在职"), QStringLiteral("离职")};
    // The first item of each list means in use; run stores only whether the chosen state equals
    // it.
    return {QStringLiteral("启用"), QStringLiteral("停用")};
}

QStringList BaseDataImport::sexItems()
{
    return {QStringLiteral("男姓"), QStringLiteral("女姓")};
}

QString BaseDataImport::duplicateMessage(ImportKind kind)
{
    const QString causes = QStringLiteral(
        "可能原因1：EXCEL文件中的%1列有重复值，请检查并修改\r\n\r\n可能原因2：EXCEL文件中的%1列与软件中已存在的%1有重复，"
        "请检查并修改\r\n\r\n");
    switch (kind) {
    case ImportKind::Products:
        return QStringLiteral("导入资料失败, 商品编码有重复值：\r\n\r\n") + causes.arg(QStringLiteral("编码"));
    case ImportKind::Partners:
        return QStringLiteral("导入资料失败, 编码有重复值：\r\n\r\n") + causes.arg(QStringLiteral("编码"));
    case ImportKind::Employees:
        break;
    }
    return QStringLiteral("导入资料失败, 工号有重复值：\r\n\r\n") + causes.arg(QStringLiteral("工号"));
}

QString BaseDataImport::codeEmptyMessage()
{
    return QStringLiteral("表格中检测到编码列有空值，不能导入。请打开EXCEL文件检查对应编码的列是否有空值，"
                          "或转换为文本类型后再尝试导入。");
}

QString BaseDataImport::nameEmptyMessage(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Products:
        return QStringLiteral("EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。");
    case ImportKind::Partners:
        return QStringLiteral("EXCEL文件中的名称列为空，不能导入。请填好EXCEL的名称列。");
    case ImportKind::Employees:
        break;
    }
    return QStringLiteral("EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。");
}

QString BaseDataImport::doneMessage(int count)
{
    return QStringLiteral("本次导入操作已完成。共计已导入 ") + QString::number(count) + QStringLiteral(" 条记录");
}

std::optional<qint64> BaseDataImport::classIdOf(const QString& classText)
{
    // Takes the text before the first ')' as the class id. "12) drinks" gives 12. ")x" gives no id
    // because ')' is at position 0, "abc)x" because the text is not a number, and "0)x" because
    // the id is not positive.
    const qsizetype close = classText.indexOf(u')');
    if (close <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 id = classText.left(close).trimmed().toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

namespace {

// The headers by which worksheets usually name each column field, most specific first.
const QHash<QString, QStringList>& headerNames(ImportKind kind)
{
    static const QHash<QString, QStringList> products{
        {"code", {"商品编码", "编码", "商品编号", "货号", "编号", "代码"}},
        {"name", {"商品名称", "品名", "名称", "商品名", "商品"}},
        {"brand", {"品牌名称", "品牌"}},
        {"color", {"颜色"}},
        {"model", {"规格型号", "规格", "型号"}},
        {"barcode", {"商品条码", "条码", "条形码"}},
        {"unit", {"计量单位", "单位"}},
        {"in-price", {"预设入库价", "进价", "采购价", "入库价", "进货价", "成本价"}},
        {"out-price", {"预设出库价", "售价", "零售价", "出库价", "销售价"}},
        {"note", {"备注说明", "备注", "说明"}},
        {"low", {"库存下限", "下限"}},
        {"high", {"库存上限", "上限"}}};
    static const QHash<QString, QStringList> partners{
        {"code", {"编码", "单位编码", "客户编码", "供应商编码", "编号"}},
        {"name", {"名称", "单位名称", "客户名称", "供应商名称", "公司名称"}},
        {"address", {"联系地址", "地址"}},
        {"phone", {"联系电话", "电话", "手机"}},
        {"email", {"电子邮箱", "邮箱", "Email", "E-mail"}},
        {"url", {"网址", "网站"}},
        {"fax", {"传真"}},
        {"note", {"备注", "备注说明", "说明"}},
        {"bank", {"开户行", "开户银行"}},
        {"account", {"帐号", "账号", "银行帐号", "银行账号"}},
        {"tax-no", {"税号", "纳税人识别号"}},
        {"contact", {"联系人"}}};
    static const QHash<QString, QStringList> employees{
        {"code", {"工号", "职员编码", "编号", "编码"}},
        {"name", {"姓名", "名称", "职员姓名"}},
        {"phone", {"联系电话", "电话", "手机"}},
        {"address", {"联系地址", "地址"}},
        {"date", {"入职日期", "日期"}},
        {"note", {"备注", "备注说明", "说明"}}};
    switch (kind) {
    case ImportKind::Products:
        return products;
    case ImportKind::Partners:
        return partners;
    case ImportKind::Employees:
        break;
    }
    return employees;
}

QString headerKey(const QString& header)
{
    // Case folding plus removing both space characters makes "E MAIL" and "Email" the same key.
    QString k = header.toCaseFolded();
    k.remove(u' ');
    k.remove(QChar(0x3000));
    return k;
}

// Text with a character beyond the Basic Multilingual Plane (an emoji), which the account sets cannot keep.
bool hasUnkeptCharacter(const QString& text)
{
    // Any surrogate unit counts, whether or not it belongs to a matched pair.
    for (const QChar c : text)
        if (c.isSurrogate())
            return true;
    return false;
}

} // namespace

QHash<QString, QString> BaseDataImport::matchColumns(ImportKind kind, const QStringList& columns)
{
    QHash<QString, QString> byKey;
    // byKey maps a folded header to the first worksheet column that folds to it; blank headers are
    // ignored.
    for (const QString& c : columns)
        if (!c.trimmed().isEmpty() && !byKey.contains(headerKey(c)))
            byKey.insert(headerKey(c), c);
    QHash<QString, QString> out;
    QSet<QString> used;
    // Exact captions first, then the usual names in order of preference, so that "编码" goes to the code
    // even when "商品编码" is elsewhere.
    const QHash<QString, QStringList>& names = headerNames(kind);
    // Each rank indexes the candidate lists. The longest list has seven entries (the caption plus
    // six names), so eight passes reach every candidate.
    for (int rank = 0; rank < 8; ++rank) {
        for (const ImportField& f : fields(kind)) {
            // Fields fed by a single choice, and fields already matched at a better rank, are
            // skipped.
            if (f.source != Source::Column || out.contains(f.key))
                continue;
            const QStringList candidates = QStringList{f.label} + names.value(f.key);
            if (rank >= candidates.size())
                continue;
            const QString column = byKey.value(headerKey(candidates[rank]));
            // A worksheet column goes to at most one field: the first field to claim it, at the
            // lowest rank, keeps it.
            if (!column.isEmpty() && !used.contains(column)) {
                out.insert(f.key, column);
                used.insert(column);
            }
        }
    }
    return out;
}

void BaseDataImport::checkChoices(ImportKind kind, const ImportChoices& choices)
{
    for (const ImportField& f : fields(kind)) {
        // With automatic codes the code column may stay unmapped, since such rows receive
        // generated codes.
        if (!f.required || (choices.autoCode && f.key == QLatin1String("code")))
            continue;
        QString chosen;
        switch (f.source) {
        case Source::Column:
            chosen = choices.columns.value(f.key);
            break;
        case Source::Class:
            chosen = choices.classText;
            break;
        case Source::State:
            chosen = choices.state;
            break;
        case Source::Sex:
            chosen = choices.sex;
            break;
        }
        // A blank or whitespace-only choice counts as missing. The refusal carries the field key
        // so that the caller can point at that choice.
        if (chosen.trimmed().isEmpty())
            throw ImportRefusal(f.missingMessage, ImportRefusal::Box::Warning, f.key);
    }
}

int BaseDataImport::run(ImportKind kind, const SheetTable& table, const ImportChoices& choices,
                        const Options& options)
{
    // Missing choices are refused before the class is looked up or any cell is read.
    checkChoices(kind, choices);
    const Statement& st = statementOf(kind);
    // def is null when the schema has no such table; then no text length is checked.
    const db::TableDef* def = db::Schema::accountSetTable(st.table);

    // The class, the state and the sex apply to every row.
    const std::optional<qint64> classId = classIdOf(choices.classText.trimmed());
    const QString classKey = QStringLiteral("class");
    if (!classId)
        throw ImportRefusal(QStringLiteral("所选分类无效，请重新选择分类。"), ImportRefusal::Box::Warning, classKey);
    {
        // A separate read-only transaction just for the class check, ended before any row is read.
        db::Transaction tra(m_con, db::Transaction::Mode::ReadOnly);
        if (!ClassTreeService::classExists(tra, treeOf(kind), *classId))
            throw ImportRefusal(QStringLiteral("所选分类已不存在，请重新选择分类。"), ImportRefusal::Box::Warning,
                                classKey);
    }
    const QString state = choices.state.trimmed();
    if (!stateItems(kind).contains(state))
        throw ImportRefusal(QStringLiteral("使用状态只能是“%1”。").arg(stateItems(kind).join(QStringLiteral("”或“"))),
                            ImportRefusal::Box::Warning, QStringLiteral("state"));
    // stateOn becomes the state column's value for every row.
    const bool stateOn = state == stateItems(kind).first();
    const QString sex = choices.sex.trimmed();
    // Only employees use the sex. For other kinds it is not a statement source, so its value is
    // never checked.
    if (kind == ImportKind::Employees && !sexItems().contains(sex))
        throw ImportRefusal(QStringLiteral("性别只能是“男姓”或“女姓”。"), ImportRefusal::Box::Warning,
                            QStringLiteral("sex"));

    // Bind every mapped column of the worksheet.
    QList<Binding> bindings;
    int codeColumn = -1;
    int nameColumn = -1;
    for (const ImportField& f : fields(kind)) {
        if (f.source != Source::Column)
            continue;
        Binding b;
        b.field = &f;
        b.statementIndex = int(st.sources.indexOf(f.key));
        const QString name = choices.columns.value(f.key).trimmed();
        if (!name.isEmpty()) {
            // A mapped header that the worksheet lacks refuses the import.
            b.column = table.columnIndex(name);
            if (b.column < 0)
                throw failed(QStringLiteral("表格中没有“%1”列。").arg(name));
        }
        // The schema column is matched by its database column name.
        if (def)
            for (const db::ColumnDef& c : def->columns)
                if (c.name == f.column)
                    b.maxLength = c.length;
        // codeColumn stays -1 when the code is unmapped, which checkChoices allows only with
        // automatic codes.
        if (f.key == QLatin1String("code"))
            codeColumn = b.column;
        if (f.key == QLatin1String("name"))
            nameColumn = b.column;
        bindings << b;
    }
    // This check comes after the bindings, so a missing column is reported even for a table with
    // no rows.
    if (table.rows.isEmpty())
        throw ImportRefusal(QStringLiteral("EXCEL表格中没有数据行，没有导入任何记录。"),
                            ImportRefusal::Box::Information);

    const QDate today = QDate::currentDate();
    // The value of one bound cell; throws for a cell that the field cannot take.
    auto valueOf = [&](const Binding& b, int row) -> db::Value {
        const ImportField& f = *b.field;
        const SheetCell empty;
        const SheetCell& cell = b.column >= 0 ? table.rows[row][b.column] : empty;
        // where names the sheet row (0 when sheetRows has no entry) and the header, for the
        // messages below.
        const QString where = QStringLiteral("第 %1 行“%2”列").arg(table.sheetRows.value(row)).arg(
            b.column >= 0 ? table.columns[b.column] : QString());
        switch (f.type) {
        case Type::Text: {
            const QString text = cell.text.trimmed();
            // The length is counted in UTF-16 units and compared with the schema column length.
            if (b.maxLength > 0 && text.size() > b.maxLength)
                throw failed(QStringLiteral("%1的内容超过 %2 个字符，不能存入“%3”。").arg(where).arg(b.maxLength).arg(f.label));
            if (hasUnkeptCharacter(text))
                throw failed(where + QStringLiteral("的文字含有数据库不能保存的字符（如表情符号），请删去后再试。"));
            return text;
        }
        case Type::Price:
        case Type::Quantity: {
            // An empty amount is stored as zero.
            if (cell.isEmpty())
                return Decimal();
            std::optional<Decimal> d;
            // Only number and text cells are parsed; any other kind falls through to the "not a
            // number" refusal.
            if (cell.kind == SheetCell::Kind::Number || cell.kind == SheetCell::Kind::Text) {
                try {
                    d = Decimal::parse(cell.text.trimmed());
                } catch (const Error& e) {
                    // Parse errors other than overflow are swallowed, which leaves d empty so that
                    // the refusal below applies.
                    if (e.kind() == Error::Kind::Overflow)
                        throw failed(QStringLiteral("%1的数值“%2”超出范围。").arg(where, cell.text.left(40)));
                }
            }
            if (!d)
                throw failed(QStringLiteral("%1的值“%2”不是数值，不能存入“%3”。").arg(where, cell.text.left(40), f.label));
            // Rounded to the configured price or quantity format.
            return d->roundToFormat(f.type == Type::Price ? options.priceFormat : options.countFormat);
        }
        case Type::Date: {
            // An empty date cell becomes today's date.
            if (cell.isEmpty())
                return today;
            QDate d;
            if (cell.kind == SheetCell::Kind::Date || cell.kind == SheetCell::Kind::Text)
                d = parseDateText(cell.text);
            else if (cell.kind == SheetCell::Kind::Number) // a date serial without a date format
                d = parseDateText(sheet::serialText(cell.text.toDouble(), sheet::DateKind::Date, false));
            if (!d.isValid())
                throw failed(QStringLiteral("%1的值“%2”不是日期，不能存入“%3”。").arg(where, cell.text.left(40), f.label));
            return d;
        }
        }
        return {};
    };

    // First the walk over every row: nothing is written until every row is known to be good.
    QHash<QString, int> codes;
    codes.reserve(table.rows.size());
    QString duplicate;
    const int total = int(table.rows.size());
    // Where a refusal about a row's cell points: "表格第 3 行“编码”列。"
    auto place = [&](int row, int column) {
        return QStringLiteral("\n位置：表格第 %1 行“%2”列。")
            .arg(table.sheetRows.value(row))
            .arg(column >= 0 ? table.columns[column] : QString());
    };
    QList<int> autoRows;            // rows whose code is taken from the automatic codes
    // Indexed by row so that the insert loop can tell an automatic row without searching autoRows.
    QList<bool> isAuto(total, false);
    // Rows are checked in sheet order; the first bad code, name or cell stops the import with
    // nothing written.
    for (int r = 0; r < total; ++r) {
        const QString code = codeColumn >= 0 ? table.rows[r][codeColumn].text.trimmed() : QString();
        if (code.isEmpty() && !choices.autoCode)
            throw ImportRefusal(codeEmptyMessage() + place(r, codeColumn), ImportRefusal::Box::Information);
        // With automatic codes on, a blank code is remembered so that the insert can give that row
        // a code last.
        if (code.isEmpty()) {
            autoRows << r;
            isAuto[r] = true;
        }
        const QString name = nameColumn >= 0 ? table.rows[r][nameColumn].text.trimmed() : QString();
        if (name.isEmpty())
            throw ImportRefusal(nameEmptyMessage(kind) + place(r, nameColumn), ImportRefusal::Box::Warning);
        for (const Binding& b : bindings)
            if (b.column >= 0)
                valueOf(b, r);
        // codes maps each code to its first row: code A1 in sheet rows 3 and 7 gives a message
        // naming rows 3 and 7. Only the first duplicate is kept and the walk goes on, so a bad
        // cell in a later row is refused before the duplicate is.
        const auto seen = code.isEmpty() ? codes.cend() : codes.constFind(code);
        if (seen != codes.cend()) {
            if (duplicate.isEmpty())
                duplicate = QStringLiteral("“%1”在表格第 %2 行和第 %3 行重复出现。")
                                .arg(code)
                                .arg(table.sheetRows.value(*seen))
                                .arg(table.sheetRows.value(r));
        } else if (!code.isEmpty()) {
            codes.insert(code, r);
        }
        // Reports every 4096 rows. The walk fills the first half of the range: row 8192 of 10000
        // reports 4096.
        if (options.progress && (r & 4095) == 0)
            options.progress(r / 2, total);
    }
    if (!duplicate.isEmpty())
        throw ImportRefusal(duplicateMessage(kind) + duplicate, ImportRefusal::Box::Error);
    // The code map is not used after the walk.
    codes.clear();

    // Then the insert of every row in one transaction.
    const QString now = TextUtil::nowText();
    const QString sql = insertSql(st);
    // current and currentCode outlive the try block so that the catch can name the failing row.
    int current = -1; // the row being inserted
    QString currentCode;
    try {
        db::Transaction tra(m_con);
        db::Statement insert(tra, sql);
        // Parameters that are the same for every row are set once; the values of each row
        // overwrite only their own positions.
        db::Params params(st.sources.size());
        for (int i = 0; i < st.sources.size(); ++i) {
            const QString& s = st.sources[i];
            if (s == QLatin1String("@now"))
                params[i] = now;
            else if (s == QLatin1String("@oper"))
                params[i] = options.operatorName;
            else if (s == QLatin1String("@zero"))
                params[i] = Decimal();
            else if (s == QLatin1String("class"))
                params[i] = *classId;
            else if (s == QLatin1String("state"))
                params[i] = stateOn;
            else if (s == QLatin1String("sex"))
                params[i] = sex;
        }
        // Every statement has a "code" and an "@imcode" source, so neither index is -1.
        const int imIndex = int(st.sources.indexOf(QStringLiteral("@imcode")));
        const int codeIndex = int(st.sources.indexOf(QStringLiteral("code")));
        // The rows with their own codes go in first, so that the automatic codes given afterwards follow
        // every code of the worksheet that looks like one.
        QList<int> order;
        order.reserve(total);
        for (int r = 0; r < total; ++r)
            if (!isAuto[r])
                order << r;
        order += autoRows;
        int done = 0;
        for (const int r : std::as_const(order)) {
            current = r;
            for (const Binding& b : bindings)
                if (b.statementIndex >= 0)
                    params[b.statementIndex] = valueOf(b, r);
            if (isAuto[r]) {
                // The automatic code is drawn inside the insert transaction, one for each
                // automatic row, in order.
                const CodeService::AutoCode next = CodeService::nextAutoCode(tra, autoCodeKindOf(kind));
                // A broken sequence or an empty code refuses the import before commit.
                if (next.broken || next.code.isEmpty())
                    throw ImportRefusal(CodeService::kBrokenSequence, ImportRefusal::Box::Warning);
                // This replaces the empty code that the blank cell put in the parameters.
                params[codeIndex] = next.code;
            }
            // For automatic rows codeColumn may be -1, so the sheet cell is read only for rows
            // that carry their own code.
            currentCode = isAuto[r] ? params[codeIndex].toText() : table.rows[r][codeColumn].text.trimmed();
            // nameColumn is mapped here because every row passed the name check during the walk.
            params[imIndex] = imCode(table.rows[r][nameColumn].text.trimmed()).trimmed();
            insert.execute(params);
            ++done;
            // Second half of the range: done 4096 of total 10000 reports 5000 + 2048 = 7048.
            if (options.progress && (done & 4095) == 0)
                options.progress(total / 2 + done / 2, total);
        }
        tra.commit();
    } catch (const ImportRefusal&) {
        // Refusals raised inside the transaction pass through unchanged instead of being reworded
        // as failures.
        throw;
    } catch (const Error& e) {
        const int sheetRow = table.sheetRows.value(current);
        // A unique violation, recognised by its kind or by its message text, becomes the duplicate
        // message naming the sheet row and the code being inserted.
        if (e.kind() == Error::Kind::UniqueViolation ||
            e.message().toLower().contains(QLatin1String("primary or unique key")))
            throw ImportRefusal(duplicateMessage(kind) +
                                    QStringLiteral("表格第 %1 行的%2“%3”在软件中已存在。")
                                        .arg(sheetRow)
                                        .arg(kind == ImportKind::Employees ? QStringLiteral("工号")
                                                                           : QStringLiteral("编码"), currentCode),
                                ImportRefusal::Box::Error);
        // current is -1 only when the failure came before the first row, for example while opening
        // the transaction or preparing the statement, so the bare message is used.
        throw failed(current >= 0 ? QStringLiteral("表格第 %1 行：%2").arg(sheetRow).arg(e.message()) : e.message());
    }
    if (options.progress)
        options.progress(total, total);
    // After the commit every row has been inserted, so the row count is the number imported.
    return total;
}

} // namespace qv

/*
 * Implements the product command group: adding a product, listing products a page at a time, and
 * changing a product's code. Each handler opens a BaseDataSession from the command context, takes
 * its options and positional words from CommandArguments, then calls ProductStore on the session's
 * connection. The account set's settings feed both the store's refusal rules and the price and
 * count formats used when listing.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "services/basedata/ProductStore.h"

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("product");

// Returns a default-constructed Decimal when the option is absent. A present value that does not
// parse, or is below zero, is refused with a UsageError naming the option and the text as given.
// For example, --in-price -1 fails the sign test, while --in-price 0 is accepted.
Decimal takeAmount(CommandArguments& args, const QString& name)
{
    const std::optional<QString> text = args.takeOption(name);
    if (!text)
        return {};
    const std::optional<Decimal> d = Decimal::tryParse(*text);
    if (!d || d->sign() < 0)
        throw UsageError(QStringLiteral("选项 --%1 需要一个不小于 0 的数值：%2").arg(name, *text), kGroup);
    return *d;
}

// Each refusal flag is on only when its setting equals exactly 1; any other value leaves it off.
// The price and count formats are passed through unchanged.
ProductStore::Options options(const Session& session)
{
    ProductStore::Options o;
    o.sameNameRefused = session.settings().sameSpName == 1;
    o.sameModelRefused = session.settings().sameSpKg == 1;
    o.priceFormat = session.settings().priceSet;
    o.countFormat = session.settings().countSet;
    return o;
}

// All options are taken before the single positional NAME is read. The code-or-auto-code check
// runs only after every other option has been parsed.
int add(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    Product p;
    const std::optional<QString> code = args.takeOption(QStringLiteral("code"));
    const bool autoCode = takeYesNo(args, QStringLiteral("auto-code"));
    p.code = code.value_or(QString());
    p.model = args.takeOption(QStringLiteral("model")).value_or(QString());
    p.unit = args.takeOption(QStringLiteral("unit")).value_or(QString());
    p.brand = args.takeOption(QStringLiteral("brand")).value_or(QString());
    p.color = args.takeOption(QStringLiteral("color")).value_or(QString());
    p.barcode = args.takeOption(QStringLiteral("barcode")).value_or(QString());
    p.note = args.takeOption(QStringLiteral("note")).value_or(QString());
    // The class defaults to -1, and only a positive id is stored. Zero or a negative value leaves
    // classId unset.
    const qint64 cls = takeInteger(args, QStringLiteral("class"), -1);
    if (cls > 0)
        p.classId = cls;
    p.inPrice = takeAmount(args, QStringLiteral("in-price"));
    p.outPrice = takeAmount(args, QStringLiteral("out-price"));
    p.high = takeAmount(args, QStringLiteral("high"));
    p.low = takeAmount(args, QStringLiteral("low"));
    p.name = args.positionals(1, 1).first();
    // The equality test refuses both bad cases at once. With --code A1 and --auto-code yes, true
    // equals true and the call throws. With neither given, false equals false and it throws as
    // well.
    if (code.has_value() == autoCode)
        throw UsageError(QStringLiteral("请指定 --code CODE 或 --auto-code yes（二者择一）。"), kGroup);
    ProductStore::Options o = options(*base.session);
    // The store is told to generate the code only when auto-code was asked for. The printed code
    // is read from the stored product, so it shows the generated one.
    o.autoCode = autoCode;
    const Product stored = ProductStore(base.session->connection()).add(p, base.operatorName, o);
    context.print(QStringLiteral("商品已保存：%1").arg(stored.code));
    return 0;
}

int list(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    // The search field defaults to SPNAME, and the page size defaults to the account set's
    // iPageSize setting.
    const ListOptions o =
        takeListOptions(args, QStringLiteral("SPNAME"), base.session->settings().iPageSize, kGroup);
    ProductFilter f;
    f.field = o.field;
    f.value = o.value;
    f.exact = o.exact;
    f.classId = o.classId;
    f.onlyInUse = takeYesNo(args, QStringLiteral("in-use-only"));
    // Accepts exactly zero positional words.
    args.positionals(0, 0);
    const QString format = o.format;
    const ProductPage rows = ProductStore(base.session->connection()).list(f, o.pageIndex, o.pageSize);
    const QString priceFormat = base.session->settings().priceSet;
    const QString countFormat = base.session->settings().countSet;
    // The column list fixes the row width. Each addRow below must supply exactly these fifteen
    // values, or RecordTable throws.
    RecordTable table({"code", "name", "model", "unit", "brand", "color", "barcode", "class", "in_price",
                       "out_price", "low", "high", "in_use", "imcode", "note"});
    for (const Product& p : rows.rows)
        table.addRow({p.code, p.name, p.model, p.unit, p.brand, p.color, p.barcode,
                      p.classId ? QString::number(*p.classId) : QString(), p.inPrice.format(priceFormat),
                      p.outPrice.format(priceFormat), p.low.format(countFormat), p.high.format(countFormat),
                      p.inUse ? QStringLiteral("true") : QStringLiteral("false"), p.imCode, p.note});
    context.write(table.format(format));
    return 0;
}

int renameCode(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QStringList words = context.arguments().positionals(2, 2);
    // Takes exactly two positional words, OLD and NEW. A false result from the store is reported
    // as an empty new code. The confirmation prints both codes trimmed.
    if (!ProductStore(base.session->connection()).renameCode(words[0], words[1], base.operatorName))
        throw UsageError(QStringLiteral("新编码不能为空。"), kGroup);
    context.print(QStringLiteral("编码修改成功：%1 -> %2").arg(words[0].trimmed(), words[1].trimmed()));
    return 0;
}

// Appended to every usage line in this group.
const QString kCommon = QStringLiteral(" [--accountset NAME] [--operator NAME]");

} // namespace

void addProductCommands(CommandRegistry& registry)
{
    registry.add(
        {kGroup, QStringLiteral("add"),
         QStringLiteral("product add NAME (--code CODE | --auto-code yes) --class ID [--model S] [--unit U] "
                        "[--brand B] [--color C] [--barcode X] [--in-price P] [--out-price P] [--low N] "
                        "[--high N] [--note T]") +
             kCommon,
         QStringLiteral("新增商品资料"), add});
    registry.add({kGroup, QStringLiteral("list"),
                  QStringLiteral("product list [--field COLUMN] [--search TEXT] [--match contains|equals] "
                                 "[--class ID] [--in-use-only yes|no] "
                                 "[--page N] [--page-size N] [--format csv|json]") +
                      kCommon,
                  QStringLiteral("列出商品资料（按编码排序，一次一页）"), list});
    registry.add({kGroup, QStringLiteral("rename-code"),
                  QStringLiteral("product rename-code OLD NEW") + kCommon,
                  QStringLiteral("修改商品编码，单据明细和库存一并修改"), renameCode});
}

} // namespace qv::kc

/*
 * Provides the "partner" command group. `add` builds a Partner from options plus one positional
 * name and stores it through PartnerStore. `list` reads one filtered, paged set of partners,
 * including the two money balances, and writes it as a csv or json table. Both open a
 * BaseDataSession from the context first.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "services/basedata/PartnerStore.h"

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("partner");
const QString kCommon = QStringLiteral(" [--accountset NAME] [--operator NAME]");

// An absent option becomes an empty string, so every unset text field is stored empty.
QString text(CommandArguments& args, const char* name)
{
    return args.takeOption(QString::fromLatin1(name)).value_or(QString());
}

int add(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    Partner p;
    const std::optional<QString> code = args.takeOption(QStringLiteral("code"));
    const bool autoCode = takeYesNo(args, QStringLiteral("auto-code"));
    p.code = code.value_or(QString());
    p.contact = text(args, "contact");
    p.phone = text(args, "phone");
    p.addr = text(args, "addr");
    p.fax = text(args, "fax");
    p.email = text(args, "email");
    p.url = text(args, "url");
    p.bank = text(args, "bank");
    p.accNo = text(args, "acc-no");
    p.taxNo = text(args, "tax-no");
    p.note = text(args, "note");
    // -1 stands for an absent option. A zero or negative --class leaves classId unset.
    const qint64 cls = takeInteger(args, QStringLiteral("class"), -1);
    if (cls > 0)
        p.classId = cls;
    // The default is in-use. Only stopped stores inUse false.
    p.inUse = args.takeChoice(QStringLiteral("state"), {QStringLiteral("in-use"), QStringLiteral("stopped")},
                              QStringLiteral("in-use")) == QLatin1String("in-use");
    p.name = args.positionals(1, 1).first();
    // Exactly one of --code and --auto-code yes is allowed. Both or neither makes has_value()
    // equal autoCode.
    if (code.has_value() == autoCode)
        throw UsageError(QStringLiteral("请指定 --code CODE 或 --auto-code yes（二者择一）。"), kGroup);
    // The message prints the code of the returned record, which matters when the code was
    // generated.
    const Partner stored = PartnerStore(base.session->connection()).add(p, base.operatorName, autoCode);
    context.print(QStringLiteral("往来单位已保存：%1").arg(stored.code));
    return 0;
}

int list(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    const ListOptions o =
        takeListOptions(args, QStringLiteral("CUSNAME"), base.session->settings().iPageSize, kGroup);
    PartnerFilter f;
    f.field = o.field;
    f.value = o.value;
    f.exact = o.exact;
    f.classId = o.classId;
    args.positionals(0, 0);
    const QString format = o.format;
    const PartnerPage rows = PartnerStore(base.session->connection()).list(f, o.pageIndex, o.pageSize);
    // Both balances are formatted with the price format setting.
    const QString moneyFormat = base.session->settings().priceSet;
    // The columns must stay in the same order as the values in addRow. ys_money and yf_money are
    // the two balances.
    RecordTable table({"code", "name", "contact", "phone", "addr", "fax", "email", "url", "bank", "acc_no",
                       "tax_no", "class", "in_use", "imcode", "ys_money", "yf_money", "note"});
    for (const Partner& p : rows.rows)
        table.addRow({p.code, p.name, p.contact, p.phone, p.addr, p.fax, p.email, p.url, p.bank, p.accNo,
                      p.taxNo, p.classId ? QString::number(*p.classId) : QString(),
                      p.inUse ? QStringLiteral("true") : QStringLiteral("false"), p.imCode,
                      p.ysMoney.format(moneyFormat), p.yfMoney.format(moneyFormat), p.note});
    context.write(table.format(format));
    return 0;
}

} // namespace

void addPartnerCommands(CommandRegistry& registry)
{
    registry.add(
        {kGroup, QStringLiteral("add"),
         QStringLiteral("partner add NAME (--code CODE | --auto-code yes) --class ID [--contact NAME] "
                        "[--phone P] [--addr A] [--fax F] [--email E] [--url U] [--bank B] "
                        "[--acc-no N] [--tax-no N] [--note T] [--state in-use|stopped]") +
             kCommon,
         QStringLiteral("新增往来单位（客户或供应商）"), add});
    registry.add({kGroup, QStringLiteral("list"),
                  QStringLiteral("partner list [--field COLUMN] [--search TEXT] [--match contains|equals] "
                                 "[--class ID] [--page N] [--page-size N] [--format csv|json]") +
                      kCommon,
                  QStringLiteral("列出往来单位（按编码排序，一次一页）"), list});
}

} // namespace qv::kc

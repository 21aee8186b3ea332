/*
 * Implements the bill commands (add from a JSON file, audit, unaudit, delete, show) and stock
 * list. Each handler first opens the account set through BaseDataSession::open, then reads its own
 * words, and passes the session's connection to BillJson and BillEditor, StockPosting, BillStore
 * or StockQuery. A bill's code prefix selects its kind through kindOfCode, while add takes the
 * kind as a separate word. Usage errors raised here name the bill group, so the listing shown with
 * them covers that group.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "UsageError.h"

#include "core/Error.h"
#include "services/bills/BillEditor.h"
#include "services/bills/BillJson.h"
#include "services/bills/BillStore.h"
#include "services/stock/StockPosting.h"
#include "services/stock/StockQuery.h"

#include <QFile>
#include <QJsonDocument>

namespace qv::kc {

namespace {

const QString kGroup = QStringLiteral("bill");
// Appended to every usage line, for the options that BaseDataSession reads.
const QString kCommon = QStringLiteral(" [--accountset NAME] [--operator NAME] [--server HOST/PORT [--service-port N]]");

BillKind kindOfCode(const QString& code)
{
    // A code whose prefix names no known kind is a usage error with exit status 2, not a lookup
    // failure.
    const std::optional<BillKind> kind = BillKindInfo::fromBillCode(code);
    if (!kind)
        throw UsageError(QStringLiteral("不认识的单据编号：%1（应以 RK. CK. DB. PD. 开头）").arg(code), kGroup);
    return *kind;
}

int add(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    // Exactly two words: the kind code and the path of the JSON file.
    const QStringList words = context.arguments().positionals(2, 2);
    const std::optional<BillKind> kind = BillKindInfo::fromCode(words[0]);
    if (!kind)
        throw UsageError(QStringLiteral("单据类型应为 RK、CK、DB 或 PD：%1").arg(words[0]), kGroup);
    QFile file(words[1]);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件 %1：%2").arg(words[1], file.errorString()), Error::Kind::Io);
    QJsonParseError problem;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &problem);
    // A parse failure leaves a document that is not an object, and the parser's message is
    // reported. A well-formed JSON array fails here as well.
    if (!doc.isObject())
        throw Error(QStringLiteral("文件不是一个 JSON 对象：%1").arg(problem.errorString()), Error::Kind::Parse);
    db::Connection& con = base.session->connection();
    const Settings& s = base.session->settings();
    // The settings' priceSet, countSet and moneySet values are handed to the JSON reader along
    // with the connection.
    const Bill bill = BillJson::fromJson(*kind, doc.object(), con, {s.priceSet, s.countSet, s.moneySet});
    // The entry form's rules and messages, then the store.
    context.print(BillEditor(con, base.operatorName).save(bill));
    return 0;
}

// Shared by audit and unaudit, with `auditing` choosing the call. A failed outcome becomes an
// Invalid error (exit status 1); a successful one prints its message followed by the code.
int post(CommandContext& context, bool auditing)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString code = context.arguments().positionals(1, 1).first().trimmed();
    StockPosting posting(base.session->connection());
    const StockPosting::Outcome o = auditing ? posting.audit(kindOfCode(code), code, base.operatorName)
                                             : posting.unaudit(kindOfCode(code), code, base.operatorName);
    if (!o.ok())
        throw Error(o.message, Error::Kind::Invalid);
    context.print(QStringLiteral("%1：%2").arg(o.message, code));
    return 0;
}

int audit(CommandContext& context)
{
    return post(context, true);
}

int unaudit(CommandContext& context)
{
    return post(context, false);
}

int remove(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString code = context.arguments().positionals(1, 1).first().trimmed();
    BillStore(base.session->connection()).remove(kindOfCode(code), code);
    // The confirmation is printed only after remove() returns.
    context.print(QStringLiteral("单据已删除：%1").arg(code));
    return 0;
}

int show(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString code = context.arguments().positionals(1, 1).first().trimmed();
    const std::optional<Bill> bill = BillStore(base.session->connection()).load(kindOfCode(code), code);
    if (!bill)
        throw Error(BillStore::kNotFound, Error::Kind::NotFound);
    // write() is used rather than print(), because Qt's indented JSON text already ends with a
    // newline.
    context.write(QString::fromUtf8(QJsonDocument(BillJson::toJson(*bill)).toJson(QJsonDocument::Indented)));
    return 0;
}

int stockList(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    const QString format = takeFormat(args);
    // An absent --warehouse is passed on as an empty name.
    const QString warehouse = args.takeOption(QStringLiteral("warehouse")).value_or(QString());
    // Takes no words. Called after both options are taken, it rejects any leftover word or unknown
    // option.
    args.positionals(0, 0);
    RecordTable table({"warehouse", "code", "name", "qty", "price"});
    for (const StockQuery::Item& i : StockQuery::list(base.session->connection(), warehouse))
        table.addRow({i.warehouse, i.code, i.name, i.qty.toString(), i.price ? i.price->toString() : QString()});
    context.write(table.format(format));
    return 0;
}

} // namespace

void addBillCommands(CommandRegistry& registry)
{
    registry.add({kGroup, QStringLiteral("add"), QStringLiteral("bill add RK|CK|DB|PD FILE.json") + kCommon,
                  QStringLiteral("从 JSON 文件新增一张单据（未审核），输出单据编号"), add});
    registry.add({kGroup, QStringLiteral("audit"), QStringLiteral("bill audit CODE") + kCommon,
                  QStringLiteral("审核单据，库存随之变动"), audit});
    registry.add({kGroup, QStringLiteral("unaudit"), QStringLiteral("bill unaudit CODE") + kCommon,
                  QStringLiteral("去审核单据，库存恢复"), unaudit});
    registry.add({kGroup, QStringLiteral("delete"), QStringLiteral("bill delete CODE") + kCommon,
                  QStringLiteral("删除未审核的单据"), remove});
    registry.add({kGroup, QStringLiteral("show"), QStringLiteral("bill show CODE") + kCommon,
                  QStringLiteral("以 JSON 显示一张单据"), show});
    // Stock list is registered under its own "stock" group, even though it is defined here.
    registry.add({QStringLiteral("stock"), QStringLiteral("list"),
                  QStringLiteral("stock list [--warehouse NAME] [--format csv|json]") + kCommon,
                  QStringLiteral("列出库存（数量与加权平均成本）"), stockList});
}

} // namespace qv::kc

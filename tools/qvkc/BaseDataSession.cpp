#include "BaseDataSession.h"

#include "UsageError.h"

#include "core/Error.h"
#include "services/LocalAccountSets.h"
#include "services/Settings.h"

namespace qv::kc {

BaseDataSession BaseDataSession::open(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString home = context.home();
    const std::optional<QString> wanted = args.takeOption(QStringLiteral("accountset"));
    BaseDataSession out;
    out.operatorName = args.takeOption(QStringLiteral("operator")).value_or(QStringLiteral("qvkc"));
    const Settings settings = Settings::load(home);
    LocalAccountSets sets(home, settings.defaultDBPassword);
    sets.ensureInstalled();
    const QList<AccountSetInfo> list = sets.list();
    const QString name = wanted.value_or(list.isEmpty() ? QString() : list.first().name);
    if (name.isEmpty())
        throw Error(QStringLiteral("当前没有账套信息，不能进入系统。"));
    out.session = std::make_unique<Session>(home);
    out.session->openLocal(name);
    out.session->initVar();
    return out;
}

QString takeFormat(CommandArguments& args)
{
    return args.takeChoice(QStringLiteral("format"), {QStringLiteral("csv"), QStringLiteral("json")},
                           QStringLiteral("csv"));
}

bool takeYesNo(CommandArguments& args, const QString& name)
{
    return args.takeChoice(name, {QStringLiteral("yes"), QStringLiteral("no")}, QStringLiteral("no")) ==
           QLatin1String("yes");
}

qint64 takeInteger(CommandArguments& args, const QString& name, qint64 fallback)
{
    const std::optional<QString> text = args.takeOption(name);
    if (!text)
        return fallback;
    bool ok = false;
    const qint64 v = text->trimmed().toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("选项 --%1 需要一个整数：%2").arg(name, *text));
    return v;
}

} // namespace qv::kc

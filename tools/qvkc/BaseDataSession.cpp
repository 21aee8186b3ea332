/*
 * Opens the account set a command works on, either through a LAN server or from the local account
 * sets, and reads the option shapes that the list commands share. take() removes --accountset,
 * --operator and the server option from the arguments, loads the settings and returns a Pending;
 * Pending::open() then connects and builds the Session, so a command can take and check its own
 * options between the two calls. Every helper here removes the options it reads, so a later
 * positionals() call sees only the words that are left.
 */
#include "BaseDataSession.h"

#include "ServerOption.h"
#include "UsageError.h"

#include "core/Error.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/session/Settings.h"

namespace qv::kc {

BaseDataSession BaseDataSession::open(CommandContext& context)
{
    // Taking and opening in one step means the command's own options are still in the arguments,
    // so any usage error in them is raised only after the account set has been opened.
    return take(context).open();
}

BaseDataSession::Pending BaseDataSession::take(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    Pending p;
    // home() throws when the program folder could not be resolved, so a session command fails here
    // before it reads any option.
    p.m_home = context.home();
    p.m_wanted = args.takeOption(QStringLiteral("accountset"));
    p.m_operator = args.takeOption(QStringLiteral("operator")).value_or(QStringLiteral("qvkc"));
    p.m_settings = Settings::load(p.m_home);
    // A null m_remote makes open() use the local account sets.
    p.m_remote = takeServerOption(args, p.m_settings);
    return p;
}

BaseDataSession BaseDataSession::Pending::open()
{
    BaseDataSession out;
    out.operatorName = m_operator;
    if (m_remote) {
        m_remote->connect();
        const QList<AccountSetInfo> list = m_remote->list();
        // Without --accountset the first listed account set is used. An empty list gives an empty
        // name, and so does an explicit "--accountset=", and both are reported as the error below.
        const QString name = m_wanted.value_or(list.isEmpty() ? QString() : list.first().name);
        if (name.isEmpty())
            throw Error(QStringLiteral("当前没有账套信息，不能进入系统。"));
        out.session = std::make_unique<Session>(m_home);
        out.session->openRemote(m_remote->accountSetParams(name), name);
        out.session->serverDir = m_remote->serverDir();
        // initVar() runs last in both branches, after the set is opened and, for a remote set,
        // after serverDir is filled in.
        out.session->initVar();
        return out;
    }
    LocalAccountSets sets(m_home, m_settings.defaultDBPassword);
    // The local sets are installed before they are listed, using the default database password
    // from the settings.
    sets.ensureInstalled();
    const QList<AccountSetInfo> list = sets.list();
    const QString name = m_wanted.value_or(list.isEmpty() ? QString() : list.first().name);
    if (name.isEmpty())
        throw Error(QStringLiteral("当前没有账套信息，不能进入系统。"));
    out.session = std::make_unique<Session>(m_home);
    out.session->openLocal(name);
    out.session->initVar();
    return out;
}

QString takeFormat(CommandArguments& args)
{
    // Any value other than csv or json throws UsageError.
    return args.takeChoice(QStringLiteral("format"), {QStringLiteral("csv"), QStringLiteral("json")},
                           QStringLiteral("csv"));
}

bool takeYesNo(CommandArguments& args, const QString& name)
{
    // An absent option gives "no", so the result is false.
    return args.takeChoice(name, {QStringLiteral("yes"), QStringLiteral("no")}, QStringLiteral("no")) ==
           QLatin1String("yes");
}

qint64 takeInteger(CommandArguments& args, const QString& name, qint64 fallback)
{
    const std::optional<QString> text = args.takeOption(name);
    if (!text)
        return fallback;
    bool ok = false;
    // The text is trimmed, so " 12 " is read as 12. A non-digit or out-of-range value fails
    // toLongLong and is reported with the raw text.
    const qint64 v = text->trimmed().toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("选项 --%1 需要一个整数：%2").arg(name, *text));
    return v;
}

ListOptions takeListOptions(CommandArguments& args, const QString& defaultField, int defaultPageSize,
                            const QString& group)
{
    ListOptions o;
    o.format = takeFormat(args);
    o.field = args.takeOption(QStringLiteral("field")).value_or(defaultField);
    o.value = args.takeOption(QStringLiteral("search")).value_or(QString());
    o.exact = args.takeChoice(QStringLiteral("match"), {QStringLiteral("contains"), QStringLiteral("equals")},
                              QStringLiteral("contains")) == QLatin1String("equals");
    // A class of 0 or below leaves classId unset.
    const qint64 cls = takeInteger(args, QStringLiteral("class"), 0);
    if (cls > 0)
        o.classId = cls;
    const qint64 page = takeInteger(args, QStringLiteral("page"), 1);
    const qint64 size = takeInteger(args, QStringLiteral("page-size"), defaultPageSize);
    if (page < 1 || size < 1)
        throw UsageError(QStringLiteral("--page 与 --page-size 从 1 开始。"), group);
    // For example, --page 3 --page-size 20 gives pageIndex 2 and pageSize 20.
    o.pageIndex = int(page - 1);
    o.pageSize = int(size);
    return o;
}

} // namespace qv::kc

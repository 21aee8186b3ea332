/*
 * Registers the qvkc "accountset" commands. Each one loads the settings from the home folder and
 * then works either on a server named with --server or on the local data folder. Remote commands
 * connect first and reach the server's account sets through serverAccountSets. Local ones build
 * LocalAccountSets with the default database password and install the template before acting.
 * Passwords come from standard input through readSecretLine, never from arguments. backup exists
 * only in remote form: it checks the name against the server's list, logs an operator in to
 * confirm the admin code, then asks the account-set service for the backup over a connection of
 * its own.
 */
#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "RecordTable.h"
#include "SecretInput.h"
#include "ServerOption.h"

#include "UsageError.h"

#include "core/Error.h"
#include "services/accountsets/AccountServiceClient.h"
#include "services/accountsets/AccountServiceHandler.h"
#include "services/accountsets/LocalAccountSets.h"
#include "services/admin/BackupService.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"

namespace qv::kc {

namespace {

// Group word under which every command here is registered, so they are called as "accountset
// create", "accountset list" and so on.
const QString kGroup = QStringLiteral("accountset");

int create(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    // The --note option is taken out before the positional name is read; without --note the set
    // gets an empty note.
    const QString note = args.takeOption(QStringLiteral("note")).value_or(QString());
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    // Empty unless --server was given; an empty result sends the command to the local data folder
    // instead of a server.
    auto remote = takeServerOption(args, settings);
    const QString name = args.positionals(1, 1).first();
    if (remote) {
        remote->connect();
        serverAccountSets(*remote, settings)->create(name, note);
        context.print(QStringLiteral("建立账套成功。"));
        return 0;
    }
    LocalAccountSets sets(home, settings.defaultDBPassword);
    // Install first: on a fresh folder the template must exist before a name can be checked against it.
    sets.ensureInstalled();
    sets.create(name, note);
    context.print(QStringLiteral("建立账套成功。"));
    return 0;
}

int list(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString format = args.takeChoice(
        QStringLiteral("format"), {QStringLiteral("csv"), QStringLiteral("json")}, QStringLiteral("csv"));
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    auto remote = takeServerOption(args, settings);
    // No positional word is allowed: list takes options only.
    args.positionals(0, 0);
    QList<AccountSetInfo> infos;
    if (remote) {
        remote->connect();
        infos = remote->list();
    } else {
        LocalAccountSets sets(home, settings.defaultDBPassword);
        sets.ensureInstalled();
        infos = sets.list();
    }
    RecordTable table({QStringLiteral("name"), QStringLiteral("created"), QStringLiteral("note")});
    // A creation date that is not valid becomes an empty cell rather than an invalid ISO string;
    // the format is csv unless --format json was chosen.
    for (const AccountSetInfo& info : infos)
        table.addRow(
            {info.name, info.created.isValid() ? info.created.toString(Qt::ISODate) : QString(), info.note});
    context.write(table.format(format));
    return 0;
}

// The password comes as the first line of standard input.
int remove(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    auto remote = takeServerOption(args, settings);
    const QString name = args.positionals(1, 1).first();
    if (remote) {
        remote->connect();
        serverAccountSets(*remote, settings)->remove(name, readSecretLine());
        context.print(QStringLiteral("账套已删除。"));
        return 0;
    }
    LocalAccountSets sets(home, settings.defaultDBPassword);
    sets.ensureInstalled();
    sets.remove(name, readSecretLine());
    context.print(QStringLiteral("账套已删除。"));
    return 0;
}

// Old password, new password and the new password again, one line each on standard input.
int passwd(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    auto remote = takeServerOption(args, settings);
    const QString name = args.positionals(1, 1).first();
    // Nothing here compares the new password with its repetition; both lines go to changePassword,
    // which receives old, new and again in that order.
    if (remote)
        remote->connect();
    const QString oldPassword = readSecretLine();
    const QString newPassword = readSecretLine();
    const QString again = readSecretLine();
    if (remote) {
        serverAccountSets(*remote, settings)->changePassword(name, oldPassword, newPassword, again);
    } else {
        LocalAccountSets sets(home, settings.defaultDBPassword);
        sets.ensureInstalled();
        sets.changePassword(name, oldPassword, newPassword, again);
    }
    context.print(QStringLiteral("该账套的新密码修改成功，请记住新密码。"));
    return 0;
}

// The LAN backup: the operator logs in (password on standard input) and, being admin, asks the
// account-set service to back the account set up on the server.
int backup(CommandContext& context)
{
    CommandArguments& args = context.arguments();
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    auto remote = takeServerOption(args, settings);
    // The operator defaults to "admin". Another name can still log in, but it is refused below
    // unless its user code is admin.
    const QString user = args.takeOption(QStringLiteral("operator")).value_or(QStringLiteral("admin"));
    // The name is trimmed because it is compared exactly with the names the server lists.
    const QString name = args.positionals(1, 1).first().trimmed();
    // Only a server-side account set can be backed up here; without --server this is a usage error
    // raised before standard input is read.
    if (!remote)
        throw UsageError(QStringLiteral("accountset backup 需要 --server HOST/PORT（本地账套在程序中备份）"));
    const QString password = readSecretLine();
    remote->connect();
    bool listed = false;
    // A name the server does not list fails with NotFound before any login is tried.
    for (const AccountSetInfo& info : remote->list())
        listed = listed || info.name == name;
    if (!listed)
        throw Error(QStringLiteral("当前选中的账套文件不存在。"), Error::Kind::NotFound);
    Session session(home);
    session.openRemote(remote->accountSetParams(name), name);
    // Logging in against the account set itself proves the operator's password. The user code
    // returned, not the typed name, decides the admin check below.
    const LoginService::Login login = LoginService(session.connection()).loginByName(user, password);
    if (!login.ok)
        throw Error(QStringLiteral("操作员或密码不正确。"), Error::Kind::Invalid);
    session.connection().close(); // the backup should not wait for this attachment
    if (login.userCode != QLatin1String("admin"))
        throw Error(BackupService::kAdminOnly, Error::Kind::Invalid);
    // The service is shown the database credentials this account set was opened with, over TLS; the
    // certificate it shows first is noted beside the settings, and must stay the same.
    const db::ConnectionParams params = remote->accountSetParams(name);
    const ServiceAccess access{params.user, params.password, settings.serviceCert.trimmed()};
    QString seen;
    // Waits up to 15 * 60 * 1000 = 900000 ms, fifteen minutes, for the service's answer; seen is
    // filled with the certificate the service presented.
    const QString answer = AccountServiceClient::backup(remote->serviceHost(), remote->servicePort(), name,
                                                        access, &seen, 15 * 60 * 1000);
    // When no certificate has been noted yet, the first one seen is stored under
    // Servercfg/ServiceCert. Later backups then hand it over as the expected certificate.
    if (access.certificate.isEmpty() && !seen.isEmpty())
        Settings::writeValue(home, QStringLiteral("Servercfg"), QStringLiteral("ServiceCert"), seen);
    // Any answer that does not begin with kBackupDone is raised as an Error carrying the service's
    // own text.
    if (!answer.startsWith(AccountServiceHandler::kBackupDone))
        throw Error(answer);
    context.print(answer);
    return 0;
}

} // namespace

void addAccountSetCommands(CommandRegistry& registry)
{
    // Suffix appended to the usage of each command that can work on a server; backup writes its
    // own, since --server is required there.
    const QString server =
        QStringLiteral(" [--server HOST/PORT [--service-port N] [--db-password-file FILE]]");
    registry.add({kGroup, QStringLiteral("create"),
                  QStringLiteral("accountset create NAME [--note TEXT]") + server,
                  QStringLiteral("建立账套（本地 data/NAME.FDB，或用 --server 在服务器上）"), create});
    registry.add({kGroup, QStringLiteral("list"),
                  QStringLiteral("accountset list [--format csv|json]") + server,
                  QStringLiteral("列出账套：名称、建立日期、备注"), list});
    registry.add({kGroup, QStringLiteral("delete"),
                  QStringLiteral("accountset delete NAME") + server + QStringLiteral("  (password on stdin)"),
                  QStringLiteral("删除账套，账套密码从标准输入读取"), remove});
    registry.add({kGroup, QStringLiteral("passwd"),
                  QStringLiteral("accountset passwd NAME") + server +
                      QStringLiteral("  (old, new, new again on stdin)"),
                  QStringLiteral("修改账套密码，三行密码从标准输入读取"), passwd});
    registry.add(
        {kGroup, QStringLiteral("backup"),
         QStringLiteral("accountset backup NAME --server HOST/PORT [--service-port N] [--operator admin]"
                        "  (operator password on stdin)"),
         QStringLiteral("请服务器的账套服务备份账套（只限 admin）"), backup});
}

} // namespace qv::kc

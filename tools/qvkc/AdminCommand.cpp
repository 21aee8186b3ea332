/*
 * Registers the qvkc maintenance commands: backup and restore of a single-machine account set,
 * clearing of tables, operator management and an SQL console. Every command first opens the
 * account set through BaseDataSession::open, then reads its own options and positionals. Each acts
 * as "admin" through OperatorStore, ModuleRights or the session's current user. backup and restore
 * refuse remote account sets through localOnly. Results are printed with RecordTable as CSV or in
 * the chosen format, and clear and sql return 1 when any table or statement failed.
 */
#include "BaseDataSession.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "Console.h"
#include "RecordTable.h"
#include "SecretInput.h"
#include "UsageError.h"

#include "core/Error.h"
#include "services/admin/BackupService.h"
#include "services/admin/DataClearing.h"
#include "services/admin/OperatorStore.h"
#include "services/admin/SqlConsole.h"
#include "services/session/ModuleRights.h"

#include <QRegularExpression>

// Maintenance commands. Whoever runs qvkc on the program folder holds the account set files anyway:
// these commands act as the built-in operator "admin" (recorded as "qvkc" unless --operator names another).

namespace qv::kc {

namespace {

// Usage suffix shared by every command here, since each opens an account set through
// BaseDataSession.
const QString kCommon = QStringLiteral(" [--accountset NAME]");

// Throws Invalid when the session's connection parameters point at a remote server; backup and
// restore call it after their arguments are parsed and before any backup work.
void localOnly(const BaseDataSession& base)
{
    if (base.session->connection().params().isRemote())
        throw Error(QStringLiteral("备份与恢复只用于单机账套；网络版请在服务器上的账套服务中备份。"),
                    Error::Kind::Invalid);
}

int backup(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const std::optional<QString> out = context.arguments().takeOption(QStringLiteral("out"));
    context.arguments().positionals(0, 0);
    localOnly(base);
    // The session's current user is set to admin before BackupService is constructed from the
    // session.
    base.session->curUserCode = QStringLiteral("admin");
    BackupService backups(*base.session);
    // With --out, commandLineBackupName turns the given path into the backup name. Without it, the
    // backup is named from the current date and time and written to the backup folder.
    const QString path = out ? backups.backupLocalAs(BackupService::commandLineBackupName(*out))
                             : backups.exitBackupLocal(QDateTime::currentDateTime());
    context.print(QStringLiteral("已成功备份当前账套：%1").arg(path));
    return 0;
}

int restore(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString file = context.arguments().positionals(1, 1).first();
    localOnly(base);
    // The operator name is put into the session's current user name before the restore; the
    // message then shows curDBName.
    base.session->curUserName = base.operatorName;
    BackupService(*base.session).restoreLocal(file);
    context.print(QStringLiteral("数据恢复成功：%1").arg(base.session->curDBName));
    return 0;
}

int clear(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QStringList words = context.arguments().positionals(1, -1);
    QSet<QString> ticked;
    // Each word is "business" (the business tables), "all" (every entry of DataClearing::tables())
    // or a table name matched regardless of case. An unknown word stops the command before
    // anything is cleared.
    for (const QString& w : words) {
        if (w == QLatin1String("business")) {
            ticked.unite(DataClearing::businessTables());
            continue;
        }
        // known starts true only for "all", so the inner loop adds every table. For any other word
        // it turns true on a matching name, e.g. "items" matching a table named Items.
        bool known = w == QLatin1String("all");
        for (const DataClearing::Table& t : DataClearing::tables())
            if (known && w == QLatin1String("all"))
                ticked.insert(t.name);
            else if (t.name.compare(w, Qt::CaseInsensitive) == 0)
                known = true, ticked.insert(t.name);
        if (!known)
            throw UsageError(QStringLiteral("没有这个可清除的表：%1").arg(w), QStringLiteral("clear"));
    }
    // ticked is a set, so a table named twice, or covered by both "business" and its own name, is
    // passed once.
    const QList<DataClearing::Status> st =
        DataClearing(base.session->connection()).clear(ticked, base.operatorName);
    RecordTable table({"table", "description", "status"});
    bool failed = false;
    // Statuses are read position by position against DataClearing::tables(). Rows with status None
    // are left out, every other row is reported as cleared or failed, and any failure makes the
    // exit code 1.
    for (int i = 0; i < st.size(); ++i) {
        const DataClearing::Table& t = DataClearing::tables().at(i);
        if (st.at(i) == DataClearing::Status::None)
            continue;
        failed = failed || st.at(i) == DataClearing::Status::Failed;
        table.addRow({t.name, t.description,
                      st.at(i) == DataClearing::Status::Cleared ? QStringLiteral("已清除")
                                                                : QStringLiteral("已失败")});
    }
    context.write(table.format(QStringLiteral("csv")));
    return failed ? 1 : 0;
}

int userList(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString format = takeFormat(context.arguments());
    context.arguments().positionals(0, 0);
    RecordTable table({"code", "name", "state", "note"});
    // OperatorStore is built with "admin" as the acting user in every operator command.
    for (const OperatorInfo& o : OperatorStore(base.session->connection(), QStringLiteral("admin")).list())
        table.addRow({o.code, o.name, o.inUse ? QStringLiteral("使用") : QStringLiteral("停用"), o.note});
    context.write(table.format(format));
    return 0;
}

int userAdd(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    CommandArguments& args = context.arguments();
    OperatorEntry e;
    e.question = args.takeOption(QStringLiteral("question")).value_or(QString());
    e.answer = args.takeOption(QStringLiteral("answer")).value_or(QString());
    e.note = args.takeOption(QStringLiteral("note")).value_or(QString());
    // The two accepted states map to the stored words 使用 and 停用; in-use is the default.
    e.state = args.takeChoice(QStringLiteral("state"), {QStringLiteral("in-use"), QStringLiteral("stopped")},
                              QStringLiteral("in-use")) == QLatin1String("in-use")
                  ? QStringLiteral("使用")
                  : QStringLiteral("停用");
    const QStringList words = args.positionals(2, 2);
    e.code = words[0];
    e.name = words[1];
    e.password = readSecretLine();
    // Only one password line is read, so the confirmation field gets the same text.
    e.passwordAgain = e.password;
    OperatorStore(base.session->connection(), QStringLiteral("admin")).add(e);
    context.print(QStringLiteral("添加操作员成功：%1").arg(e.code.trimmed()));
    return 0;
}

int userPasswd(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString code = context.arguments().positionals(1, 1).first();
    OperatorStore(base.session->connection(), QStringLiteral("admin")).setPassword(code, readSecretLine());
    context.print(QStringLiteral("密码已重设：%1").arg(code.trimmed()));
    return 0;
}

// "user rights CODE" lists; "user rights CODE NAME=STATE ..." sets, where NAME is a menu entry (mmCKJH)
// or a button under one (mmCKJH/btnDel) and STATE 0, 1 or 2.
int userRights(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    const QString format = takeFormat(context.arguments());
    const QStringList words = context.arguments().positionals(1, -1);
    OperatorStore store(base.session->connection(), QStringLiteral("admin"));
    // The operator's right nodes are loaded once; both the listing and the name lookup below use
    // this list.
    const QList<RightNode> nodes = store.rights(words[0]);
    if (words.size() == 1) {
        // Maps each node key to its English name so a button can be shown as parent/button, e.g.
        // btnDel under mmCKJH as mmCKJH/btnDel. Form nodes show their bare name.
        QHash<int, QString> names;
        for (const RightNode& n : nodes)
            names.insert(n.mainKey, n.enName);
        RecordTable table({"key", "name", "caption", "state"});
        for (const RightNode& n : nodes)
            table.addRow({QString::number(n.mainKey),
                          n.ifForm ? n.enName : names.value(n.upKey) + '/' + n.enName, n.chName,
                          QString::number(n.canPop)});
        context.write(table.format(format));
        return 0;
    }
    QList<std::pair<int, int>> states;
    for (const QString& w : words.mid(1)) {
        const int eq = w.indexOf('=');
        bool ok = false;
        // An item needs a name before "=" and a whole number from 0 to 2 after it. "mmCKJH=3" is
        // refused, and so are "=1" and "mmCKJH", because eq is not above 0 and state stays -1.
        const int state = eq > 0 ? w.mid(eq + 1).toInt(&ok) : -1;
        if (!ok || state < 0 || state > 2)
            throw UsageError(QStringLiteral("权限写作 名称=0|1|2：%1").arg(w), QStringLiteral("user"));
        const QStringList path = w.left(eq).split('/');
        int key = 0;
        // The first path part must name a form node. With a second part, the key is that of the
        // node whose upKey is the form's key and whose name matches, regardless of case. Key 0
        // means nothing matched.
        for (const RightNode& parent : nodes) {
            if (parent.enName.compare(path.first(), Qt::CaseInsensitive) != 0 || !parent.ifForm)
                continue;
            if (path.size() == 1) {
                key = parent.mainKey;
                break;
            }
            for (const RightNode& child : nodes)
                if (child.upKey == parent.mainKey &&
                    child.enName.compare(path.at(1), Qt::CaseInsensitive) == 0)
                    key = child.mainKey;
        }
        if (!key)
            throw UsageError(QStringLiteral("没有这个权限项：%1").arg(w.left(eq)), QStringLiteral("user"));
        states.append({key, state});
    }
    // Every item is checked before saveRights, so one bad item leaves the rights unchanged.
    store.saveRights(words[0], states);
    context.print(QStringLiteral("操作员权限已分配成功：%1（下次登录后生效）").arg(words[0].trimmed()));
    return 0;
}

// Statements from standard input, each ending with ";" at the end of a line. A select prints its rows as
// CSV; any other statement prints the number of rows it changed.
int sql(CommandContext& context)
{
    BaseDataSession base = BaseDataSession::open(context);
    context.arguments().positionals(0, 0);
    ModuleRights rights;
    rights.load(base.session->connection(), QStringLiteral("admin"));
    SqlConsole console(base.session->connection(), rights);
    QStringList pending;
    int failures = 0;
    // run executes everything gathered in pending as one statement and empties it; blank text is
    // skipped, so a lone ";" line or trailing blank lines do nothing.
    const auto run = [&] {
        const QString text = pending.join('\n').trimmed();
        pending.clear();
        if (text.isEmpty())
            return;
        try {
            // The first whitespace-separated word decides the kind. "select code from T" gives
            // SELECT and goes to query, which prints rows; any word other than SELECT or WITH goes
            // to update, whose count is printed.
            const QString head = text.section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toUpper();
            if (head == QLatin1String("SELECT") || head == QLatin1String("WITH")) {
                const db::Rows rows = console.query(text);
                // Column names come from the first row, so a query that returns no rows has no
                // column names.
                RecordTable table(rows.isEmpty() ? QStringList{} : rows.first().names());
                for (const db::Row& r : rows) {
                    QStringList values;
                    for (const db::Value& v : r.values())
                        values.append(v.toText());
                    table.addRow(values);
                }
                context.write(table.format(QStringLiteral("csv")));
            } else {
                context.print(QStringLiteral("更新成功。%1").arg(console.update(text)));
            }
        } catch (const Error& e) {
            ++failures;
            writeErr(QStringLiteral("执行失败：") + e.message() + '\n');
        }
    };
    while (const std::optional<QByteArray> read = readInputLine()) {
        QString line = QString::fromUtf8(*read);
        // Trailing carriage returns are dropped so CRLF input leaves no \r in the statement text.
        while (line.endsWith('\r'))
            line.chop(1);
        // A statement ends only where a trimmed line ends with ";". The semicolon is cut off and
        // everything gathered runs, e.g. "UPDATE T SET A=1" then "WHERE B=2;" run as one two-line
        // statement; a ";" inside a line does not split it.
        if (line.trimmed().endsWith(';')) {
            pending.append(line.trimmed().chopped(1));
            run();
        } else {
            pending.append(line);
        }
    }
    // Text left after the last ";" at the end of input still runs as a final statement.
    run();
    return failures ? 1 : 0;
}

} // namespace

void addAdminCommands(CommandRegistry& registry)
{
    // Commands without a subcommand pass an empty second field, while the operator commands share
    // the "user" group.
    registry.add({QStringLiteral("backup"), QString(), QStringLiteral("backup [--out FILE]") + kCommon,
                  QStringLiteral("备份单机账套（.fbz）；不给 --out 时写入备份目录"), backup});
    registry.add({QStringLiteral("restore"), QString(), QStringLiteral("restore FILE") + kCommon,
                  QStringLiteral("从 .fbz 或 .fdb 恢复单机账套（先校验，再整体替换）"), restore});
    registry.add({QStringLiteral("clear"), QString(), QStringLiteral("clear TABLE...|business|all") + kCommon,
                  QStringLiteral("清除数据表（单据连同明细，库存随单据重算）"), clear});
    registry.add({QStringLiteral("user"), QStringLiteral("list"),
                  QStringLiteral("user list [--format csv|json]") + kCommon, QStringLiteral("列出操作员"),
                  userList});
    registry.add(
        {QStringLiteral("user"), QStringLiteral("add"),
         QStringLiteral("user add CODE NAME --question Q --answer A [--state in-use|stopped] [--note T]") +
             kCommon + QStringLiteral("  (password on stdin)"),
         QStringLiteral("新增操作员（没有任何权限）"), userAdd});
    registry.add({QStringLiteral("user"), QStringLiteral("rights"),
                  QStringLiteral("user rights CODE [NAME=0|1|2 ...] [--format csv|json]") + kCommon,
                  QStringLiteral("列出或设置操作员权限；NAME 为菜单项（mmCKJH）或其按钮（mmCKJH/btnDel）"),
                  userRights});
    registry.add({QStringLiteral("user"), QStringLiteral("passwd"),
                  QStringLiteral("user passwd CODE") + kCommon + QStringLiteral("  (password on stdin)"),
                  QStringLiteral("重设操作员密码"), userPasswd});
    registry.add({QStringLiteral("sql"), QString(),
                  QStringLiteral("sql") + kCommon + QStringLiteral("  (statements on stdin)"),
                  QStringLiteral("执行标准输入中的 SQL 语句（维护用，每句以行末的 ; 结束）"), sql});
}

} // namespace qv::kc

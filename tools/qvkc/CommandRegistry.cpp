/*
 * Keeps the commands in the order they are added and dispatches a command line to them. run()
 * handles an empty line and "GROUP --help" first, then resolve() picks the command and leaves the
 * remaining words, which become the context's CommandArguments before the handler runs. Exceptions
 * become exit statuses: UsageError gives 2, with the message and usage on stderr; qv::Error and
 * other std::exception give 1, with a single line.
 */
#include "CommandRegistry.h"

#include "CommandContext.h"
#include "Console.h"
#include "UsageError.h"

#include "core/Error.h"

#include <algorithm>
#include <stdexcept>

namespace qv::kc {

namespace {

const QString kProgram = QStringLiteral("qvkc");
const QString kHelpFlag = QStringLiteral("--help");

} // namespace

void CommandRegistry::add(Command command)
{
    // Conflicts are checked only within the same group. For example, adding ("stock", "list")
    // after ("stock", "") throws.
    for (const Command& c : std::as_const(m_commands)) {
        if (c.group != command.group)
            continue;
        if (c.verb == command.verb)
            throw std::logic_error("qvkc: command registered twice: " + command.group.toStdString() + ' ' +
                                   command.verb.toStdString());
        if (c.verb.isEmpty() || command.verb.isEmpty())
            throw std::logic_error("qvkc: group mixes a verbless command with verbs: " +
                                   command.group.toStdString());
    }
    m_commands.append(std::move(command));
}

const Command* CommandRegistry::find(const QString& group, const QString& verb) const
{
    for (const Command& c : m_commands)
        if (c.group == group && c.verb == verb)
            return &c;
    return nullptr;
}

bool CommandRegistry::hasGroup(const QString& group) const
{
    return std::any_of(m_commands.cbegin(), m_commands.cend(),
                       [&](const Command& c) { return c.group == group; });
}

QStringList CommandRegistry::groups() const
{
    QStringList out;
    for (const Command& c : m_commands)
        if (!out.contains(c.group))
            out.append(c.group);
    return out;
}

QString CommandRegistry::usage(const QString& group) const
{
    QList<const Command*> shown;
    for (const Command& c : m_commands)
        if (group.isEmpty() || c.group == group)
            shown.append(&c);
    // The longest usage among the shown commands sets the column width, so the summaries line up.
    qsizetype width = 0;
    for (const Command* c : shown)
        width = std::max(width, c->usage.size());

    QString text = QStringLiteral("用法：%1 [--home 目录] 命令 [参数...]\n\n").arg(kProgram);
    for (const Command* c : shown)
        text += QStringLiteral("  %1 %2  %3\n").arg(kProgram, c->usage.leftJustified(width), c->summary);
    text += QStringLiteral(
        "\n--home 目录 可写在任何位置，指定程序文件夹（SysSet.ini 与 data/ 所在处）；\n"
        "未指定时用环境变量 QUORVANE_HOME，否则为程序所在的文件夹（不可写时为用户数据文件夹）。\n"
        "退出状态：0 成功，1 出错（原因写到标准错误），2 命令行有误。\n");
    return text;
}

const Command& CommandRegistry::resolve(const QStringList& words, QStringList& rest) const
{
    const QString& group = words.first();
    if (!hasGroup(group))
        throw UsageError(QStringLiteral("未知的命令：%1").arg(group));
    // A verbless group passes every word after the group name to its command.
    if (const Command* single = find(group, QString())) {
        rest = words.mid(1);
        return *single;
    }
    // A group with verbs needs a second word naming the verb.
    if (words.size() < 2)
        throw UsageError(QStringLiteral("缺少子命令：%1 ...").arg(group), group);
    const Command* command = find(group, words[1]);
    if (!command)
        throw UsageError(QStringLiteral("未知的子命令：%1 %2").arg(group, words[1]), group);
    rest = words.mid(2);
    return *command;
}

int CommandRegistry::run(const QStringList& words, CommandContext& context) const
{
    if (words.isEmpty()) {
        writeOut(usage());
        return 0;
    }
    // Applies only to groups with verbs. For a verbless group such as "capitals --help", the help
    // check after resolve() prints the usage instead.
    if (words.size() >= 2 && words[1] == kHelpFlag && hasGroup(words[0]) && !find(words[0], QString())) {
        writeOut(usage(words[0])); // "GROUP --help"
        return 0;
    }
    try {
        QStringList rest;
        const Command& command = resolve(words, rest);
        // A --help that comes after "--" is passed to the command as an ordinary word.
        const qsizetype end = rest.indexOf(QStringLiteral("--"));
        const qsizetype help = rest.indexOf(kHelpFlag);
        if (help >= 0 && (end < 0 || help < end)) {
            writeOut(usage(command.group));
            return 0;
        }
        context.setArguments(CommandArguments(rest, command.group));
        return command.handler(context);
    } catch (const UsageError& e) {
        // The listing covers the error's usage group, and an empty group gives the full listing.
        writeErr(kProgram + QStringLiteral("：") + e.message() + '\n' + usage(e.usageGroup()));
        return 2;
    } catch (const Error& e) {
        writeErr(kProgram + QStringLiteral("：") + oneLine(e.message()) + '\n');
        return 1;
    } catch (const std::exception& e) {
        writeErr(kProgram + QStringLiteral("：") + oneLine(QString::fromUtf8(e.what())) + '\n');
        return 1;
    }
}

} // namespace qv::kc

/*
 * Provides `help`, which writes the registry's usage text for all commands, or for the one command
 * group named.
 */
#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"
#include "UsageError.h"

namespace qv::kc {

namespace {

int help(CommandContext& context)
{
    const QStringList words = context.arguments().positionals(0, 1);
    const QString group = words.isEmpty() ? QString() : words.first();
    // A group the registry does not know is a usage error, not an empty usage text.
    if (!group.isEmpty() && !context.registry().hasGroup(group))
        throw UsageError(QStringLiteral("未知的命令：%1").arg(group));
    context.write(context.registry().usage(group));
    return 0;
}

} // namespace

void addHelpCommand(CommandRegistry& registry)
{
    registry.add({QStringLiteral("help"), QString(), QStringLiteral("help [COMMAND]"),
                  QStringLiteral("显示全部命令或一个命令的用法"), help});
}

} // namespace qv::kc

/*
 * Registers the verbless capitals command, which parses its single AMOUNT word as a Decimal and
 * prints smallToBig's rendering of it.
 */
#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"

#include "core/Decimal.h"
#include "core/SmallToBig.h"

namespace qv::kc {

namespace {

int capitals(CommandContext& context)
{
    // Exactly one word is accepted. Since no option is taken, any option is rejected.
    const QString amount = context.arguments().positionals(1, 1).first();
    context.print(smallToBig(Decimal::parse(amount)));
    return 0;
}

} // namespace

void addCapitalsCommand(CommandRegistry& registry)
{
    registry.add({QStringLiteral("capitals"), QString(), QStringLiteral("capitals AMOUNT"),
                  QStringLiteral("输出金额的中文大写（到分）"), capitals});
}

} // namespace qv::kc

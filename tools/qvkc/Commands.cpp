#include "Commands.h"

namespace qv::kc {

void addAllCommands(CommandRegistry& registry)
{
    addInitCommand(registry);
    addAccountSetCommands(registry);
    addLoginCommand(registry);
    addPinyinCommand(registry);
    addCapitalsCommand(registry);
    addHelpCommand(registry);
}

} // namespace qv::kc

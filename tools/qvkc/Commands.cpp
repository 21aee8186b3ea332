/*
 * Fills the table with every command group in a fixed order. groups() and usage() follow the order
 * in which commands were added, so this order is also the order of the usage listing.
 */
#include "Commands.h"

namespace qv::kc {

void addAllCommands(CommandRegistry& registry)
{
    addInitCommand(registry);
    addAccountSetCommands(registry);
    addLoginCommand(registry);
    addProductCommands(registry);
    addWarehouseCommands(registry);
    addLookupCommands(registry);
    addPartnerCommands(registry);
    addEmployeeCommands(registry);
    addClassCommands(registry);
    addBillCommands(registry);
    addImportCommands(registry);
    addReportCommands(registry);
    addAdminCommands(registry);
    addPrintCommands(registry);
    addServerCommands(registry);
    addPinyinCommand(registry);
    addCapitalsCommand(registry);
    addHelpCommand(registry);
}

} // namespace qv::kc

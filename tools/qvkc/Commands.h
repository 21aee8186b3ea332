#pragma once

#include <QString>

namespace qv {
class Session;
struct ReportDefinition;
struct ReportFilter;
} // namespace qv

namespace qv::kc {

class CommandContext;
// `report NAME --pdf FILE`: the report's rows printed through its print template (PrintCommand.cpp).
void writeReportPdf(CommandContext& context, Session& session, const ReportDefinition& definition,
                    const ReportFilter& filter, const QString& pdf, const QString& templateName);

class CommandRegistry;

// Each command group adds its entries to the table; a new group is one more function here and one
// more source file.
void addHelpCommand(CommandRegistry& registry);
void addPinyinCommand(CommandRegistry& registry);
void addCapitalsCommand(CommandRegistry& registry);
void addAccountSetCommands(CommandRegistry& registry);
void addInitCommand(CommandRegistry& registry);
void addLoginCommand(CommandRegistry& registry);
void addProductCommands(CommandRegistry& registry);
void addWarehouseCommands(CommandRegistry& registry);
void addLookupCommands(CommandRegistry& registry);
void addPartnerCommands(CommandRegistry& registry);
void addEmployeeCommands(CommandRegistry& registry);
void addClassCommands(CommandRegistry& registry);
void addBillCommands(CommandRegistry& registry);
void addImportCommands(CommandRegistry& registry);
void addReportCommands(CommandRegistry& registry);
void addAdminCommands(CommandRegistry& registry);
void addPrintCommands(CommandRegistry& registry);
void addServerCommands(CommandRegistry& registry);

// Every command, in the order the usage lists them.
void addAllCommands(CommandRegistry& registry);

} // namespace qv::kc

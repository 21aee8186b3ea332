#pragma once

#include "CommandContext.h"

#include "services/Session.h"

#include <memory>

namespace qv::kc {

// What the base-data commands share: the local account set they work on ("--accountset NAME", the
// first account set when absent) and the operator recorded on new rows ("--operator NAME").
struct BaseDataSession
{
    std::unique_ptr<Session> session;
    QString operatorName;

    // Takes both options from the arguments and opens the account set with the settings loaded.
    static BaseDataSession open(CommandContext& context);
};

// "--format csv|json", csv when absent.
QString takeFormat(CommandArguments& args);
// "--NAME yes|no", false when absent.
bool takeYesNo(CommandArguments& args, const QString& name);
// An integer option; `fallback` when absent. Throws UsageError for text that is no integer.
qint64 takeInteger(CommandArguments& args, const QString& name, qint64 fallback);

} // namespace qv::kc

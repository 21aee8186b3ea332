#pragma once

#include "CommandArguments.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/session/Settings.h"

#include <memory>
#include <optional>

namespace qv::kc {

// "--server HOST/PORT" switches a command to LAN mode: the account-set service on HOST (port 9290, or
// "--service-port N") tells where the account sets lie, the Firebird server listens on PORT, and the
// database user and password come from section Servercfg of SysSet.ini.
std::unique_ptr<RemoteAccountSets> takeServerOption(CommandArguments& args, const Settings& settings);

} // namespace qv::kc

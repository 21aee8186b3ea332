#pragma once

#include "CommandArguments.h"
#include "services/accountsets/RemoteAccountSets.h"
#include "services/accountsets/ServerAccountSets.h"
#include "services/session/Settings.h"

#include <memory>
#include <optional>

namespace qv::kc {

// "--server HOST/PORT" switches a command to LAN mode: the account-set service on HOST (port 9290, or
// "--service-port N") tells where the account sets lie, the Firebird server listens on PORT, and the
// database user and password come from section Servercfg of SysSet.ini, or the password from the first
// line of the file "--db-password-file FILE" names (on the server machine: the setup's root-only file).
std::unique_ptr<RemoteAccountSets> takeServerOption(CommandArguments& args, const Settings& settings);

// The first line of a password file; throws qv::Error when it cannot be read or is empty.
QString readPasswordFile(const QString& path);

// On the server machine: "--server HOST/PORT --data DIR --db-password-file FILE" name the Firebird server,
// its data folder and the file with SYSDBA's password; the account sets there, administered as SYSDBA.
std::unique_ptr<ServerAccountSets> takeServerAdminOptions(CommandArguments& args, const Settings& settings);

// The account sets of a connected server, administered through the server as its database user.
std::unique_ptr<ServerAccountSets> serverAccountSets(const RemoteAccountSets& remote, const Settings& settings);

} // namespace qv::kc

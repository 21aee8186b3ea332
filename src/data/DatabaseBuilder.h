#pragma once

#include "data/Connection.h"

namespace qv::db {

// Creates the program's databases from the schema definition.
class DatabaseBuilder
{
public:
    // A new account set: every table with its keys and indexes, the module catalogue, the built-in
    // operator "admin" (empty password) with every right, one company row and the common pick-list entries.
    // The ready print templates come on top of that (services/accountsets/AccountSetFactory).
    static void createAccountSet(const ConnectionParams& params);
    // A new registry of account sets (the cloud variant adds the owning customer).
    static void createRegistry(const ConnectionParams& params, bool cloud = false);

    // Fills a freshly created account set's built-in rows (inside one transaction).
    static void seedAccountSet(Connection& con);
    static void runDdl(Connection& con, const QStringList& statements);
};

} // namespace qv::db

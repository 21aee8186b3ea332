#pragma once

namespace qv::db {
struct ConnectionParams;
}

namespace qv {

// Makes a new account set: the schema with its first rows, then the ready print templates. Every door
// that creates an account set (the local registry, the server, the tests' template) goes through here.
class AccountSetFactory
{
public:
    static void create(const db::ConnectionParams& params);
};

} // namespace qv

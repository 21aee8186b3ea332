#pragma once

#include <QString>

namespace qv {

// Passwords, hint answers and account-set passwords are kept as salted hashes (libsodium's Argon2id
// string form), never as clear text. Values written before hashing came in are still clear text: they
// are compared as they are and replaced by a hash on their first successful use.
class PasswordHash
{
public:
    static QString hash(const QString& secret);
    static bool isHash(const QString& stored);
    // True when `secret` matches `stored` (a hash, or legacy clear text compared exactly).
    static bool verify(const QString& stored, const QString& secret);
};

} // namespace qv

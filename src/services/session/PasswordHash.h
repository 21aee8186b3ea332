#pragma once

#include <QString>

namespace qv {

// Passwords, hint answers and account-set passwords are kept as salted hashes (libsodium's Argon2id
// string form), never as clear text. Values written before hashing came in are still clear text: they
// are compared as they are and replaced by a hash on their first successful use.
class PasswordHash
{
public:
    // The work that one new hash costs. Interactive is what every stored password gets; Minimal is
    // libsodium's lowest cost and exists only so that test runs, which hash hundreds of throwaway
    // passwords, stay fast. A hash records its own cost, so verify() accepts both kinds.
    enum class Cost { Interactive, Minimal };
    // The single switch: in a test build (QV_TEST_SEAMS), the environment variable
    // QV_TEST_MINIMAL_HASH_COST set to 1 in the environment of a process (the test runner sets it for
    // every test program and the tools they start) selects Minimal; anything else, and every other
    // build, selects Interactive.
    static inline const char* const kMinimalCostVariable = "QV_TEST_MINIMAL_HASH_COST";
    static Cost cost();
    // Whether this build has the switch at all (test builds only).
    static bool hasTestSwitch();

    static QString hash(const QString& secret);
    static bool isHash(const QString& stored);
    // True when `secret` matches `stored` (a hash, or legacy clear text compared exactly).
    static bool verify(const QString& stored, const QString& secret);
};

} // namespace qv

#pragma once

#include "services/accountsets/ServerAccountSets.h"

namespace qv {

// The customers of a cloud server. Each customer is a database user of its own on the Firebird server,
// with rights only in its own account sets and, in the registry, only on the view CUSTOMERDBS that
// shows that user's account sets. The access key a customer pastes carries that user's name and
// password, so one customer's key opens nothing of another's.
//
// Key layout (Base64 of blank-separated fields): 1 "QVKEY", 2 the customer id, 3 the key version "2",
// 4 the server host, 5 the database password, 6 the database user, 7 the SHA-256 (hex) of the account-set
// service's certificate (when the service has one). Fields 4 and 5 stay where clients have always read
// them; a key without a sixth field is an old one that connects as SYSDBA.
class CloudCustomers
{
public:
    static inline const QString kView = QStringLiteral("CUSTOMERDBS");

    struct NewCustomer
    {
        qint64 id = 0;
        QString user;
        QString key; // shown once; the registry keeps only its digest
    };

    // `sets` must be on the cloud variant of the registry.
    explicit CloudCustomers(ServerAccountSets& sets);

    // Registers a customer, creates its database user with a generated password and returns the key,
    // whose fourth field is `host` (the address customers reach the server at) and whose seventh is
    // `serviceCert`, the digest the counters check the service's certificate against (may be empty).
    NewCustomer add(const QString& name, const QString& host, const QString& serviceCert = {});
    // The database user of a registered customer; throws qv::Error when there is none.
    QString userOf(qint64 customer);
    // Creates an account set for the customer and gives its user every right in it.
    void createAccountSet(qint64 customer, const QString& name, const QString& note);

    // What the registry stores of a key, and what a client looks it up by: its SHA-256 in hex.
    static QString keyDigest(const QString& storedKey);

private:
    void grantAccountSet(const QString& accountSet, const QString& user);

    ServerAccountSets& m_sets;
};

} // namespace qv

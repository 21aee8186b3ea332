#pragma once

#include "OperationLog.h"

#include "data/Connection.h"
#include "services/bills/BillKind.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>

namespace qv::reliability {

// The shared base data of a load run: every client draws its bills from these products and warehouses,
// so that the clients' postings meet on the same stock records.
struct LoadFixture
{
    static QStringList products();   // "P01" … "P08"
    static QStringList warehouses(); // three warehouses
    // Inserts the products and warehouses into a fresh account set.
    static void seed(db::Connection& con);
};

// One client of the load run: saves, edits, audits, un-audits and deletes `bills` bills of the four kinds
// on its own connection, walking a random but seeded path per bill, and writes every operation with its
// outcome to the log. A few operations are ones the program must refuse (editing or deleting an audited
// bill, auditing an audited bill): they are logged as refusals when refused with the right message, and
// as errors when they succeed or fail otherwise.
class StressClient
{
public:
    StressClient(db::Connection& con, OperationLog& log, int clientId, quint32 seed);
    void run(int bills);

private:
    QJsonObject randomBill(BillKind kind);
    void saveNew(BillKind kind);
    void edit(BillKind kind, const QString& code, bool expectRefusal);
    bool post(BillKind kind, const QString& code, bool audit, bool expectRefusal); // true: done
    void remove(BillKind kind, const QString& code, bool expectRefusal);
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }

    db::Connection& m_con;
    OperationLog& m_log;
    int m_id;
    QRandomGenerator m_random;
    QString m_lastCode;
    QString m_lastFingerprint;
};

} // namespace qv::reliability

#pragma once

#include "data/Connection.h"

#include <QStringList>

namespace qv::reliability {

// The invariants an account set keeps whatever happened to the clients that wrote it. Each check returns
// one line per finding (empty: the account set keeps the invariant).
class Consistency
{
public:
    explicit Consistency(db::Connection& con) : m_con(con) {}

    // Every stock record's quantity equals the movements of the audited bills, computed twice: by the
    // stock view's recalculation (StockMaintenance::movements) and by summing the audited lines here.
    // A product with audited movements in a warehouse but no stock record counts as a record holding 0.
    QStringList stockFindings();
    // Headers without lines and lines without a header, in the three pairs of bill tables.
    QStringList orphanFindings();
    // A bill code kept in more than one header table (within one table the key forbids it).
    QStringList duplicateCodeFindings();

    QStringList all();

private:
    db::Connection& m_con;
};

} // namespace qv::reliability
